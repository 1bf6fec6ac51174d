// vqfile: a data file as the program reads and saves it, without the program.
//
//   vqfile show FILE        reads FILE into the data set of an opened file (no device) and
//                           prints "type", "answer", then one "section<TAB>key<TAB>values"
//                           line per stored value (numeric rows by index, numbers "%.17g")
//   vqfile resave FILE OUT  reads FILE and saves it to OUT as its file view does
//
// Exit status: 0 done; 1 the file is refused (the message the open command shows goes to
// standard error) or cannot be saved; 2 a usage error.
#include <cstdio>
#include <string>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "modes/propagation/VQFocusRunFile.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "platform/win/textfile.h"
#include "resources/ids_strings.h"

namespace {

int Usage() {
  std::fputs("usage: vqfile show FILE\n       vqfile resave FILE OUT\n", stderr);
  return 2;
}

std::string ReadFailedText() {
  LoadLibrary("VQRes.dll");  // the program's message texts, when the library is beside the tool
  const std::string text = vqwin::LoadResourceString(IDS_FILE_READ_FAILED);
  return text.empty() ? "The file could not be opened or read, or it is not a data file of this program."
                      : text;
}

// Reads the file as the open command does; false (with the message shown) when it refuses it.
bool Open(const std::string& path, VQSystem& system, int& type, int& answer) {
  answer = LoadDataFile(path, system, type);
  if (answer == 5) {
    std::string label;
    system.GetErrorText(label);
    std::fprintf(stderr, "vqfile: %s: %s%s\n", path.c_str(), VQ_FOCUS_ERROR_FILE_TEXT, label.c_str());
    return false;
  }
  // Files of no type, and of a type without views, are refused like unreadable ones.
  const bool viewed = type >= VQFILE_FRD && type <= VQFILE_STD && type != VQFILE_NONE;
  if (answer != 0 || !viewed) {
    std::fprintf(stderr, "vqfile: %s: %s\n", path.c_str(), ReadFailedText().c_str());
    return false;
  }
  return true;
}

int Show(const std::string& path) {
  VQSystem system;
  int type = VQFILE_UNKNOWN, answer = 0;
  if (!Open(path, system, type, answer)) return 1;
  std::printf("type\t%d\nanswer\t%d\n", type, answer);
  for (const VQStoredValue& v : ListStoredValues(system, type))
    std::printf("%s\t%s\t%s\n", v.section.c_str(), v.key.c_str(), v.values.c_str());
  return 0;
}

int Resave(const std::string& path, const std::string& out) {
  VQSystem system;
  int type = VQFILE_UNKNOWN, answer = 0;
  if (!Open(path, system, type, answer)) return 1;
  if (type != VQFILE_FRD) {
    std::fprintf(stderr, "vqfile: saving files of type %d is not built yet\n", type);
    return 1;
  }
  // Written beside the target and renamed over it only when complete.
  const std::string temporary = out + ".vqfile-tmp";
  try {
    CStdioFile file(temporary.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
    system.WriteHeader(file);
    WriteFocusRunSections(system, file, VQPointWidths::kWhole);
    file.Close();
    CFile::Rename(temporary.c_str(), out.c_str());
  } catch (const CFileException& e) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "vqfile: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "show") return Show(argv[2]);
  if (argc == 4 && std::string(argv[1]) == "resave") return Resave(argv[2], argv[3]);
  return Usage();
}

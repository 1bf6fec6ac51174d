// The line grammar of the data files, the section table, the live library version and
// loading a file as the open command does.
#include "core/VQDataFile.h"

#include "core/VQDeviceLock.h"
#include "core/VQSystem.h"
#include "core/VQViewHooks.h"
#include "platform/win/textfile.h"

namespace {

// One row of the table that translates between section ids and bracketed section lines in both
// directions.
struct SectionName {
  int id;
  const char* line;
};

// SectionLine and SectionIdFromHeader both search this table, so a row added here is at once
// written and recognised. An id without a row reads as an empty line text and can't come back from
// a header.
constexpr SectionName kSections[] = {
    {VQSECTION_HEADER, "[HEADER]"},
    {VQSECTION_INTERNAL_FOCUS_RESULTS, "[INTERNAL FOCUS RESULTS]"},
    {VQSECTION_EXTERNAL_FOCUS_RESULTS, "[EXTERNAL FOCUS RESULTS]"},
    {VQSECTION_TRANSFORM_FOCUS_RESULTS, "[TRANSFORM FOCUS RESULTS]"},
    {VQSECTION_PROFILE_SETTINGS, "[PROFILE SETTINGS]"},
    {VQSECTION_PROFILE_DATA, "[PROFILE DATA]"},
    {VQSECTION_INTERNAL_FOCUS_POINTS, "[INTERNAL FOCUS POINTS]"},
    {VQSECTION_EXTERNAL_FOCUS_POINTS, "[EXTERNAL FOCUS POINTS]"},
    {VQSECTION_SECMOM_SETTINGS, "[SECMOM SETTINGS]"},
    {VQSECTION_SECMOM_RADIAL_EXTERNAL, "[RADIAL SECOND MOMENTS - EXTERNAL]"},
    {VQSECTION_SECMOM_RADIAL_INTERNAL, "[RADIAL SECOND MOMENTS - INTERNAL]"},
    {VQSECTION_SECMOM_DS_ABSOLUTE, "[DORNELL STREHL RATIO - ABSOLUTE]"},
    {VQSECTION_SECMOM_DS_RELATIVE, "[DORNELL STREHL RATIO - RELATIVE]"},
    {VQSECTION_SECMOM_RAW_DATA, "[SECMOM RAW DATA]"},
    {VQSECTION_SECMOM_ADJUSTED_DATA, "[SECMOM ADJUSTED DATA]"},
    {VQSECTION_SECMOM_OVERLAY_DATA, "[SECMOM OVERLAY DATA]"},
    {VQSECTION_POINTING_SETTINGS, "[POINTING SETTINGS]"},
    {VQSECTION_POINTING_DATA, "[POINTING DATA]"},
    {VQSECTION_STATISTICS_SETTINGS, "[STATISTICS SETTINGS]"},
    {VQSECTION_EXTERNAL_RESULTS, "[EXTERNAL RESULTS]"},
    {VQSECTION_INTERNAL_RESULTS, "[INTERNAL RESULTS]"},
    {VQSECTION_TRANSFORM_RESULTS, "[TRANSFORM RESULTS]"},
};

// CR and LF count as blanks here, which is why lines read from CRLF and LF files come out the
// same.
bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only A to Z are shifted; other bytes pass unchanged, so the comparison doesn't depend on the
// locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithNoCase(const std::string& s, const char* tail) {
  const std::string::size_type n = std::char_traits<char>::length(tail);
  // The size test must come first: with a path shorter than the tail, the unsigned subtraction
  // would wrap round and substr would throw.
  return s.size() >= n && SameText(s.substr(s.size() - n), tail);
}

}  // namespace

const char* SectionLine(int section) {
  for (const SectionName& s : kSections)
    if (s.id == section) return s.line;
  return "";
}

int SectionIdFromHeader(const std::string& line) {
  // The whole trimmed line has to match, so " [header]\r\n" gives 1, while "[HEADER] x" gives -1.
  const std::string trimmed = TrimDataText(line);
  for (const SectionName& s : kSections)
    if (SameText(trimmed, s.line)) return s.id;
  return VQSECTION_UNKNOWN;
}

std::string TrimDataText(const std::string& text) {
  std::string::size_type begin = 0, end = text.size();
  while (begin < end && IsTrimmed(text[begin])) ++begin;
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  // For " a b\r\n" begin stops at 1 and end at 4, which leaves "a b". A line of blanks alone makes
  // both indexes meet at the end and gives "".
  return text.substr(begin, end - begin);
}

bool IsSectionLine(const std::string& trimmed) {
  // The empty test guards front() and back(), which are undefined on an empty string.
  return !trimmed.empty() && trimmed.front() == '[' && trimmed.back() == ']';
}

bool SameText(const std::string& a, const char* b) {
  std::string::size_type i = 0;
  for (; i < a.size(); ++i) {
    // Testing b for its terminator before comparing keeps i from running past the end of b when a
    // is the longer text.
    if (b[i] == '\0' || Lower(a[i]) != Lower(b[i])) return false;
  }
  // Reaching the end of a is not enough: "Type" against "Types" stops with b[4] at 's' and must
  // answer false.
  return b[i] == '\0';
}

const std::string& VQDataFields::operator[](int n) const {
  // Static, because the operator answers a reference that has to outlive the call.
  static const std::string empty;
  return n >= 0 && n < count ? field[n] : empty;
}

// Traced on "Type\t\t 2 \r\n": the first field is "Type" and pos stays on the TAB at 4; the next
// round skips to the '2' at 7, finds no further TAB and trims the tail, so count ends at 2.
VQDataFields SplitDataLine(const std::string& line) {
  VQDataFields out;
  std::string::size_type pos = 0;
  const std::string::size_type size = line.size();
  while (out.count < VQDataFields::kMax) {
    while (pos < size && IsTrimmed(line[pos])) ++pos;  // a run of TABs separates like one
    if (pos >= size) break;
    std::string::size_type end = line.find('\t', pos);
    if (end == std::string::npos) end = size;
    std::string::size_type last = end;
    while (last > pos && IsTrimmed(line[last - 1])) --last;
    out.field[out.count++].assign(line, pos, last - pos);
    // pos is left on the TAB for the next round to skip. The loop still advances, since the
    // field's first character is never a blank and end therefore lies beyond it.
    pos = end;
  }
  return out;
}

std::string LiveLibraryVersion() {
  VQSystem* live = vqcore::LiveSystem();  // the hook is never called under the device lock
  if (!live) return std::string();
  // Held until the return, so that the device pointer is fetched and used under one lock; a device
  // may be deleted by another thread that holds it.
  VQDeviceLock lock;
  VQDevice* device = live->GetDevice();
  std::string text;
  // A failing call answers a fresh empty string, so whatever it may have left in text is dropped.
  if (!device || device->GetDllVersion(text) != 0) return std::string();
  return text;
}

int LoadDataFile(const std::string& path, VQSystem& system, int& type) {
  // Set before anything can fail, so an early return leaves a defined type.
  type = VQFILE_UNKNOWN;
  CStdioFile file;
  if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeText)) return -1;
  // Tested after opening, so a settings text that can't be opened answers -1 and not VQFILE_TEXT.
  if (EndsWithNoCase(path, ".ini") || EndsWithNoCase(path, ".txt")) {
    type = VQFILE_TEXT;
    return 0;
  }
  try {
    int read = VQFILE_UNKNOWN;
    const int status = system.ReadDataFile(file, read);
    // Taken over whatever the status is, so a file recording a focus error still reports its type.
    type = read;
    return status;
  } catch (const CFileException&) {
    type = VQFILE_UNKNOWN;
    return -1;
  }
}

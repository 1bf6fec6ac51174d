// A pointing file on arbitrary bytes, opened as the file view opens it: the data-file
// reader, then the view's own lines (count and samples), the references, the pass for every
// filter, mode and option, and the file written again. The count stays within 0..600, the
// numbers finite, and the written file holds no NaN or infinity.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/VQSystem.h"
#include "modes/pointing/VQPointingCalc.h"
#include "modes/pointing/VQPointingFile.h"
#include "platform/win/textfile.h"

namespace {

// mkstemp replaces the trailing X characters in place, so it needs a writable copy of the pattern.
// Only the name is kept: the descriptor is closed and the empty file stays for later opens.
std::string TempPath(const char* pattern) {
  std::string name = pattern;
  const int fd = mkstemp(name.data());
  if (fd < 0) std::abort();
  close(fd);
  return name;
}

// The static local creates the file once per process; each further input overwrites it.
const std::string& InputPath() {
  static const std::string path = TempPath("/tmp/fuzz-pointing-in-XXXXXX");
  return path;
}

const std::string& OutputPath() {
  static const std::string path = TempPath("/tmp/fuzz-pointing-out-XXXXXX");
  return path;
}

// Traps instead of using assert, so the check also works in builds with NDEBUG, and the fuzzer
// records the input as a crash.
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) std::abort();
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

}  // namespace

// The system and the calculation are built anew for each input, so no value from an earlier file
// can reach this one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    FILE* f = std::fopen(InputPath().c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
  }
  VQSystem system;
  VQPointingCalc calc;
  try {
    CStdioFile file(InputPath().c_str(), CFile::modeRead);
    int type = -2;
    system.ReadDataFile(file, type);
    // The data-file reader has moved the file position, and the pointing reader has to search from
    // the first line again.
    file.SeekToBegin();
    vqpointing::ReadPointingSections(file, calc);
  } catch (const CFileException&) {
    return 0;  // refused: the file mode is not opened
  }
  Check(calc.m_count >= 0 && calc.m_count <= VQPointingCalc::kSamples);
  for (const VQPointingSample& s : calc.m_samples)
    Check(std::isfinite(s.frontX) && std::isfinite(s.frontY) && std::isfinite(s.rearX) &&
          std::isfinite(s.rearY));

  system.GetPointingFilter(calc.m_filter);
  system.GetTransDistance(calc.m_transDistance);
  // Derives the cursor from the input size, so a given input repeats exactly. The remainder runs
  // from 0 to kSamples inclusive: with 600 samples, size 600 gives 600 and size 601 gives 0.
  calc.m_cursorIndex = size % (VQPointingCalc::kSamples + 1);
  for (int option : {VQPointingCalc::kAbsolute, VQPointingCalc::kRelative}) {
    calc.m_option = option;
    // Runs again after each change of option, before the passes that use the references. Two modes
    // and four filters make 8 passes per option, 16 in all.
    calc.ComputeFileReferences(system);
    for (int mode : {VQPointingCalc::kAngular, VQPointingCalc::kTranslational}) {
      calc.m_mode = mode;
      for (int filter = 0; filter < 4; ++filter) {
        calc.m_filter = filter;
        calc.ComputeFilePass();
        const double stats[] = {calc.m_minX,
                                calc.m_minY,
                                calc.m_maxX,
                                calc.m_maxY,
                                calc.m_meanX,
                                calc.m_meanY,
                                calc.m_sdevX,
                                calc.m_sdevY,
                                calc.m_fullScale,
                                calc.m_cursorReadout[0],
                                calc.m_cursorReadout[1]};
        for (double v : stats) Check(std::isfinite(v));
        Check(calc.m_sdevX >= 0 && calc.m_sdevY >= 0);
      }
    }
  }

  vqpointing::RunSettings run;
  system.GetPointingHours(run.hours);
  system.GetPointingMinutes(run.minutes);
  system.GetLiveAzimuth(&run.azimuth);
  {
    CStdioFile out(OutputPath().c_str(), CFile::modeCreate | CFile::modeWrite);
    vqpointing::WritePointingSections(out, calc, run, false);
    // Closing flushes the buffered text; ReadAll opens the file separately and could otherwise
    // miss its end.
    out.Close();
  }
  const std::string written = ReadAll(OutputPath());
  // Searches the whole text, so a label or heading containing these letters would trap as well.
  Check(written.find("nan") == std::string::npos && written.find("inf") == std::string::npos);
  return 0;
}

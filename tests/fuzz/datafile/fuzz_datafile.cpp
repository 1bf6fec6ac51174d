// The data-file reader on arbitrary bytes: it either refuses the file with a file exception
// or stores values that are finite and within their fields; what it stored can be listed
// and written again.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "modes/propagation/VQFocusRunFile.h"
#include "platform/win/textfile.h"

namespace {

const std::string& InputPath() {
  static const std::string path = [] {
    char name[] = "/tmp/fuzz-datafile-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    return std::string(name);
  }();
  return path;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckFinite(const double* v, int n) {
  for (int i = 0; i < n; ++i) Check(std::isfinite(v[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    FILE* f = std::fopen(InputPath().c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
  }
  VQSystem system;
  int type = -2;
  int answer = -1;
  try {
    CStdioFile file(InputPath().c_str(), CFile::modeRead);
    answer = system.ReadDataFile(file, type);
  } catch (const CFileException&) {
    return 0;  // refused: nothing of it is used
  }
  Check(answer == 0 || answer == 5);

  VQFocusResults r;
  system.GetFocusResults(r);
  // Every double of the record, up to the waist positions.
  CheckFinite(&r.azimuth, static_cast<int>((reinterpret_cast<const char*>(r.waistPosition) -
                                            reinterpret_cast<const char*>(&r.azimuth)) /
                                           sizeof(double)));
  VQFocusPoints p;
  system.GetFocusPoints(p);
  for (const auto& curve : p.external)
    for (float v : curve) Check(std::isfinite(v));
  float azimuth = 0, distance = 0;
  system.GetLiveAzimuth(&azimuth);
  system.GetTransDistance(distance);
  Check(std::isfinite(azimuth) && std::isfinite(distance));
  VQSecMomResult m;
  system.GetSecMomResult(m);
  for (int q = 0; q < VQSecMomResult::kQuantityCount; ++q) CheckFinite(m.Quantity(q), 4);
  Check(std::isfinite(m.linearRmsDia) && std::isfinite(m.radialRmsDia));
  double nm = 0, low = 0, high = 0;
  system.GetWavelength(nm);
  system.GetClipLevels(low, high);
  Check(std::isfinite(nm) && std::isfinite(low) && std::isfinite(high));

  for (const VQStoredValue& v : ListStoredValues(system, type)) Check(!v.section.empty() && !v.key.empty());
  if (type == VQFILE_FRD) {
    CStdioFile out("/dev/null", CFile::modeWrite);
    system.WriteHeader(out);
    WriteFocusRunSections(system, out, VQPointWidths::kWhole);
    out.Close();
  }
  return 0;
}

/*
 * Writes a pointing calculation as tab-separated text sections and reads the sample lines of such
 * text back. Writing runs straight through settings, raw samples, optional result records and
 * statistics, taking the values as the last pass left them in the calculation. Reading is a loop
 * that remembers the section of the latest header and hands the other lines to ParsePointingLine,
 * which stores just the count and the raw samples. Statistics and results are not read back, so a
 * pass has to run over the samples before they mean anything.
 */
#include "modes/pointing/VQPointingFile.h"

#include <algorithm>
#include <cfloat>

#include "core/VQDataFile.h"
#include "modes/pointing/VQPointingCalc.h"
#include "platform/win/crt.h"
#include "platform/win/textfile.h"

namespace vqpointing {

namespace {

const std::string kSampleRule(77, '-');
const std::string kStatisticsRule(32, '-');

void Line(CStdioFile& file, const std::string& text) { file.WriteString(text + "\n"); }

// Clamps while the value is still a double, because converting one outside float's range is
// undefined: 1e300 becomes FLT_MAX, -1e300 becomes -FLT_MAX.
float FieldFloat(const VQDataFields& f, int n) {
  const double v = vqwin::CrtAtof(f[n]);  // finite: saturated at the double's ends
  return static_cast<float>(std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// The statistic is passed along because it decides the decimals: three for SDev, two for the
// others. One flag covers both axes, so X and Y turn into "-" together.
void StatisticsLine(CStdioFile& file, const char* name, int statistic, double x, double y, bool present) {
  Line(file, std::string(name) + "\t" + VQPointingCalc::StatText(x, statistic, present) + "\t" +
                 VQPointingCalc::StatText(y, statistic, present));
}

}  // namespace

void WritePointingSections(CStdioFile& file, const VQPointingCalc& calc, const RunSettings& run,
                           bool withResults) {
  // Holds both loops below inside m_samples and m_results. CurrentIndex is written from this same
  // value, so it agrees with the number of sample lines.
  const int count = std::clamp(calc.m_count, 0, VQPointingCalc::kSamples);
  Line(file, vqwin::FormatC("Type\t%d", VQFILE_PTD));
  Line(file, vqwin::FormatC("Azimuth\t%3.0f", run.azimuth));
  Line(file, "");
  Line(file, SectionLine(VQSECTION_POINTING_SETTINGS));
  Line(file, std::string("Mode\t") + (calc.m_mode == VQPointingCalc::kAngular ? "Angular" : "Translational"));
  Line(file,
       std::string("Option\t") + (calc.m_option == VQPointingCalc::kRelative ? "Relative" : "Absolute"));
  Line(file, calc.m_filter == 0 ? std::string("Filter\tNone")
                                : vqwin::FormatC("Filter\t%d", VQPointingCalc::FilterPercent(calc.m_filter)));
  Line(file, vqwin::FormatC("TransDistance\t%3.2f", calc.m_transDistance));
  Line(file, vqwin::FormatC("Duration\t%d\t%d", run.hours, run.minutes));
  // Zo2 is held in metres and written in millimetres (0.25 becomes 250.000); RH1b is already in
  // millimetres and goes out unscaled.
  Line(file, vqwin::FormatC("Zo2\t%3.3f", static_cast<double>(calc.m_zo2) * 1000));
  Line(file, vqwin::FormatC("RH1b\t%3.3f", calc.m_rh1b));
  Line(file, vqwin::FormatC("CurrentIndex\t%d", count));
  Line(file, "");

  Line(file, SectionLine(VQSECTION_POINTING_DATA));
  Line(file, "Index\tFront X\tFront Y\tRear X\tRear Y");
  Line(file, kSampleRule);
  for (int i = 0; i < count; ++i) {
    const VQPointingSample& s = calc.m_samples[i];
    // Rounds to a thousandth of a count, so a sample read back can differ from the original beyond
    // that digit.
    Line(file, vqwin::FormatC("%d\t%3.3f\t%3.3f\t%3.3f\t%3.3f", i, s.frontX, s.frontY, s.rearX, s.rearY));
  }
  Line(file, "");

  if (withResults) {
    Line(file, "[POINTING RESULT DATA]");
    Line(file, "Index\tTimeStamp\t\t\tX Value (mm)\tY Value (mm)");
    Line(file, std::string("Software Revision ") + VQ_SOFTWARE_REVISION + "\thwlink Revision " +
                   LiveLibraryVersion());
    Line(file, kSampleRule);
    for (int i = 0; i < count; ++i) {
      const VQPointingResult& r = calc.m_results[i];
      // A record without computed values still gets its line, which keeps its index and time stamp
      // and leaves the lines in step with the samples.
      if (r.present) Line(file, vqwin::FormatC("%d\t%s\t%f\t\t%f", i, r.timeStamp.c_str(), r.x, r.y));
      else Line(file, vqwin::FormatC("%d\t%s\t-\t\t-", i, r.timeStamp.c_str()));
    }
    Line(file, "");
  }

  const bool present = calc.m_statsPresent != 0;
  Line(file, "[POINTING STATISTICS]");
  Line(file, "Stats\tX\tY");
  Line(file, kStatisticsRule);
  StatisticsLine(file, "Min", VQPointingCalc::kMin, calc.m_minX, calc.m_minY, present);
  StatisticsLine(file, "Max", VQPointingCalc::kMax, calc.m_maxX, calc.m_maxY, present);
  StatisticsLine(file, "Mean", VQPointingCalc::kMean, calc.m_meanX, calc.m_meanY, present);
  StatisticsLine(file, "SDev", VQPointingCalc::kSDev, calc.m_sdevX, calc.m_sdevY, present);
}

void ParsePointingLine(VQPointingCalc& calc, int section, const std::string& line) {
  const VQDataFields f = SplitDataLine(line);
  if (f.count == 0) return;
  if (section == VQSECTION_POINTING_SETTINGS) {
    if (SameText(f[0], "CurrentIndex"))
      calc.m_count = std::clamp(vqwin::CrtAtoi(f[1]), 0, VQPointingCalc::kSamples);
    return;
  }
  if (section != VQSECTION_POINTING_DATA) return;
  // The column titles and the rule do not begin with a digit, nor does a negative index.
  if (f[0].empty() || f[0][0] < '0' || f[0][0] > '9') return;
  const int index = vqwin::CrtAtoi(f[0]);
  // Index 600 would already lie past the last slot. Accepted lines do not raise m_count, which
  // comes from CurrentIndex alone; when an index appears twice, the later line wins.
  if (index < 0 || index >= VQPointingCalc::kSamples) return;
  VQPointingSample& s = calc.m_samples[index];
  s.frontX = FieldFloat(f, 1);
  s.frontY = FieldFloat(f, 2);
  s.rearX = FieldFloat(f, 3);
  s.rearY = FieldFloat(f, 4);
}

void ReadPointingSections(CStdioFile& file, VQPointingCalc& calc) {
  calc.m_count = 0;
  // Clears the samples of an earlier read, so an index that the file leaves out reads as zeros.
  calc.m_samples.fill(VQPointingSample{});
  int section = VQSECTION_NONE;
  std::string line;
  while (file.ReadString(line)) {
    const std::string trimmed = TrimDataText(line);
    if (trimmed.empty()) continue;
    if (IsSectionLine(trimmed)) {
      // The section must change at every header: result records also begin with a digit, and the
      // section id is all that keeps them from being stored as samples.
      section = SectionIdFromHeader(trimmed);
      continue;
    }
    ParsePointingLine(calc, section, trimmed);
  }
}

}  // namespace vqpointing

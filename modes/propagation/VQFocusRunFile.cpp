/*
 * Writes a focus run as tab-separated text: type, azimuth and error, then the internal, external
 * and transform results, then the internal and external points. Results and points are fetched
 * from the data set before the first write. Each section is a section line, column titles, a rule
 * and its rows, closed by an empty line.
 */
#include "modes/propagation/VQFocusRunFile.h"

#include <string>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "platform/win/crt.h"
#include "platform/win/textfile.h"

namespace {

using vqwin::FormatC;

const std::string kRule = std::string(81, '-') + "\n";

void Section(CStdioFile& file, int section, const char* columns) {
  file.WriteString(std::string(SectionLine(section)) + "\n");
  file.WriteString(columns);
  file.WriteString(kRule);
}

// One X, Y, R row: label, the three values in the format, the unit.
void Row(CStdioFile& file, const char* label, const char* format, const double v[3], const char* unit) {
  // The one value format is repeated for X, Y and R and must take a double: "%3.4f" with 0.5, 0.25
  // and 1 gives 0.5000, 0.2500 and 1.0000 between label and unit.
  const std::string f = std::string("%s\t") + format + "\t" + format + "\t" + format + "\t%s\n";
  file.WriteString(FormatC(f.c_str(), label, v[0], v[1], v[2], unit));
}

void ErrorLine(CStdioFile& file, int code) {
  // Success is settled first with a fixed line, so the range test below sees only other codes.
  if (code == VQFOCUS_SUCCESS) {
    file.WriteString("Error\t0\tSUCCESS\n");
    return;
  }
  // VQFocusErrorText gives "UNKNOWN" for every code outside the table; so does the line.
  const bool known = code >= VQFOCUS_MULTIPLE_WAISTS && code <= VQFOCUS_MAXIMUM_GAMMA_LIMIT;
  file.WriteString(FormatC("Error\t%d\t%s\n", known ? code : VQFOCUS_UNKNOWN, VQFocusErrorText(code)) + "\n");
}

// The three ratio rows stand in the R column.
void Ratios(CStdioFile& file, double astigmatism, double waistAsymmetry, double divAsymmetry) {
  // The doubled percent sign prints a single one in the Dim column; the two asymmetries are plain
  // ratios and leave that column empty.
  file.WriteString(FormatC("Astigmatism(Zoy-Zox)/Zrr\t\t\t%3.2f\t%%\n", astigmatism));
  file.WriteString(FormatC("Waist Asymmetry(2Woy/2Wox)\t\t\t%3.4f\t\n", waistAsymmetry));
  file.WriteString(FormatC("Div. Asymmetry Thetay/Thetax\t\t\t%3.4f\t\n", divAsymmetry));
}

}  // namespace

// Does not ask whether the data set has results, and answers 0 in every case.
int WriteFocusRunSections(const VQSystem& system, CStdioFile& file, VQPointWidths widths) {
  VQFocusResults r;
  VQFocusPoints p;
  system.GetFocusResults(r);
  system.GetFocusPoints(p);
  const char* results = "\tX\tY\tR\tDim\n";

  file.WriteString(FormatC("Type\t%d\n", VQFILE_FRD));
  file.WriteString(FormatC("Azimuth\t%3.0f", r.azimuth) + "\n");
  ErrorLine(file, r.error);
  file.WriteString("\n");

  Section(file, VQSECTION_INTERNAL_FOCUS_RESULTS, results);
  Row(file, "M\xB2", "%3.3f", r.m2, "-");
  Row(file, "2Wo", "%3.4f", r.int2Wo, "mm");
  Row(file, "2Wd", "%3.4f", r.int2Wd, "mm");
  Row(file, "Zo", "%3.4f", r.intZo, "mm");
  Row(file, "Zr", "%3.4f", r.intZr, "mm");
  Row(file, "Divergence", "%3.3f", r.intDivergence, "mr");
  Ratios(file, r.intAstigmatism, r.intWaistAsymmetry, r.intDivAsymmetry);
  file.WriteString("\n");

  // The external waist location is kept with the library's sign and shown negated
  // (0.0 - v, so that a zero is not written as "-0.0000").
  const double shownZo[3] = {0.0 - r.extZo[0], 0.0 - r.extZo[1], 0.0 - r.extZo[2]};
  // A stored location of 1.25 is written as -1.2500. Zo and Zr are in metres here but in
  // millimetres in the internal section.
  Section(file, VQSECTION_EXTERNAL_FOCUS_RESULTS, results);
  Row(file, "M\xB2", "%3.3f", r.m2, "-");
  Row(file, "2Wo", "%3.4f", r.ext2Wo, "mm");
  Row(file, "2We", "%3.4f", r.ext2We, "mm");
  Row(file, "Zo", "%3.4f", shownZo, "m");
  Row(file, "Zr", "%3.4f", r.extZr, "m");
  Row(file, "Divergence", "%3.3f", r.extDivergence, "mr");
  Ratios(file, r.extAstigmatism, r.extWaistAsymmetry, r.extDivAsymmetry);
  file.WriteString("\n");

  Section(file, VQSECTION_TRANSFORM_FOCUS_RESULTS, results);
  // The leading letters read downwards as EXT and then INT, marking the external and the internal
  // half of the section, so the order of these rows carries meaning.
  Row(file, "E M\xB2", "%3.3f", r.m2, "-");
  Row(file, "X 2Wo", "%3.4f", r.ext2Wo, "mm");
  Row(file, "T Zo*", "%3.4f", r.zoStar, "m");
  Row(file, "  Gamma", "%3.3f", r.gamma, "-");
  Row(file, "I M\xB2", "%3.3f", r.m2, "-");
  Row(file, "N 2Wo", "%3.4f", r.int2Wo, "mm");
  // Waist positions are integer counts, so they bypass Row, which formats doubles.
  file.WriteString(
      FormatC("T Zo\t%d\t%d\t%d\tcts\n", r.waistPosition[0], r.waistPosition[1], r.waistPosition[2]));
  Row(file, "  h1", "%3.2f", r.h1, "mm");
  file.WriteString(
      FormatC("WaistLocations\t%d\t%d\t%d\n", p.waistLocation[0], p.waistLocation[1], p.waistLocation[2]));
  file.WriteString("\n");

  Section(file, VQSECTION_INTERNAL_FOCUS_POINTS, "Index\tX Width\tY Width\tR Width\n");
  // A width of 1234 is written as 1234.0 for kDecimal and as 1234 for kWhole; the casts are there
  // because "%f" reads a double.
  for (int i = 0; i < VQFOCUS_POINTS; ++i) {
    // R is 32-bit unsigned: "%u", so that no width reads back negative.
    file.WriteString(widths == VQPointWidths::kDecimal
                         ? FormatC("%d\t%3.1f\t%3.1f\t%3.1f\n", i, static_cast<double>(p.widthX[i]),
                                   static_cast<double>(p.widthY[i]), static_cast<double>(p.widthR[i]))
                         : FormatC("%d\t%d\t%d\t%u\n", i, p.widthX[i], p.widthY[i], p.widthR[i]));
  }
  file.WriteString("\n");

  Section(file, VQSECTION_EXTERNAL_FOCUS_POINTS,
          "Index\tX Dist\tX Width\tY Dist\tY Width\tR Dist\tR Width\n");
  for (int i = 0; i < VQFOCUS_POINTS; ++i) {
    // Each axis keeps distance and width alternating in one array: point 3 has its distance at
    // index 6 (k = 0) and its width at 7 (k = 1).
    const auto at = [&](int axis, int k) { return static_cast<double>(p.external[axis][2 * i + k]); };
    file.WriteString(FormatC("%d\t%5.3f\t%5.3f\t%5.3f\t%5.3f\t%5.3f\t%5.3f\n", i, at(0, 0), at(0, 1),
                             at(1, 0), at(1, 1), at(2, 0), at(2, 1)));
  }
  file.WriteString("\n");
  return 0;
}

/*
 * Reduces a set of focus results to minimum, maximum, mean and standard deviation and writes them
 * as tab-separated text. Constant row tables name the quantities through member pointers; Report
 * walks a table, gathers one row's figures over the records and writes that line before going on
 * to the next. Waist positions in motor counts bypass the tables and use unsigned integer
 * arithmetic. Both paths divide by the record count, so the public entry point returns before
 * building a Report when there are no records.
 */
#include "modes/multifocus/VQStatsReport.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/VQDataFile.h"
#include "platform/win/crt.h"
#include "platform/win/numeric.h"
#include "platform/win/textfile.h"
#include "platform/win/timefmt.h"

namespace {

using vqwin::FormatC;

// Also selects the wording of one external label. At this minimum the divisor n - 1 is 4, so it
// cannot be zero.
constexpr int kStdDevMinimum = 5;  // records needed for a standard deviation
constexpr char kAxes[] = {'x', 'y', 'r'};
constexpr char kGammaWarning[] =
    "Gamma Transformation Factor is too large to ensure accuracy. Please review files containing Gamma "
    "Messages, to validate your results.\n";

// Exactly one of axes and single must be set: Rows and Value test axes and otherwise use single. A
// null label is allowed just in a single-value row, because a per-axis row builds a string from
// it.
struct Row {
  const char* label;                  // the axis letter follows for per-axis rows
  double (VQFocusResults::*axes)[3];  // a per-axis quantity, or
  double VQFocusResults::*single;     // one value
  const char* valueFormat;
  const char* deviationFormat;
  const char* dim;
  bool negated;  // shown with the sign of the focus-result tables
};

using R = VQFocusResults;

// Rows come out in table order. Zo is the one negated quantity here, so its minimum and maximum
// trade places when shown.
const Row kExternal[] = {
    {"M\xB2", &R::m2, nullptr, "%3.2f", "%3.3f", "-", false},
    {"2Wo", &R::ext2Wo, nullptr, "%3.3f", "%3.4f", "mm", false},
    {"2We", &R::ext2We, nullptr, "%3.3f", "%3.4f", "mm", false},
    {"Zo", &R::extZo, nullptr, "%3.3f", "%3.4f", "m", true},
    {"Zr", &R::extZr, nullptr, "%3.3f", "%3.4f", "m", false},
    {"Divergence", &R::extDivergence, nullptr, "%3.2f", "%3.3f", "mr", false},
    {"Astigmatism(Zoy-Zox)/Zrr", nullptr, &R::extAstigmatism, "%3.1f", "%3.2f", "%", false},
    {"Waist Asymmetry(2Woy/2Wox)", nullptr, &R::extWaistAsymmetry, "%3.3f", "%3.4f", "", false},
    // The label of this row depends on the record count (below).
    {nullptr, nullptr, &R::extDivAsymmetry, "%3.3f", "%3.4f", "", false},
};

// Unlike the external table, Zo and Zr are labelled mm instead of m, Zo keeps its sign, and the
// divergence asymmetry label does not depend on the record count.
const Row kInternal[] = {
    {"M\xB2", &R::m2, nullptr, "%3.2f", "%3.3f", "-", false},
    {"2Wo", &R::int2Wo, nullptr, "%3.3f", "%3.4f", "mm", false},
    {"2Wd", &R::int2Wd, nullptr, "%3.3f", "%3.4f", "mm", false},
    {"Zo", &R::intZo, nullptr, "%3.3f", "%3.4f", "mm", false},
    {"Zr", &R::intZr, nullptr, "%3.3f", "%3.4f", "mm", false},
    {"Divergence", &R::intDivergence, nullptr, "%3.2f", "%3.3f", "mr", false},
    {"Astigmatism(Zoy-Zox)/Zrr", nullptr, &R::intAstigmatism, "%3.1f", "%3.2f", "%", false},
    {"Waist Asymmetry(2Woy/2Wox)", nullptr, &R::intWaistAsymmetry, "%3.3f", "%3.4f", "", false},
    {"Divergence Asymmetry Thetay/Thetax", nullptr, &R::intDivAsymmetry, "%3.3f", "%3.4f", "", false},
};

// The transform block's Int Zo rows stand between Gamma and h1 and are counted in
// unsigned integers (below).
const Row kTransformBefore[] = {
    {"Zo*", &R::zoStar, nullptr, "%3.3f", "%3.4f", "m", false},
    {"Gamma", &R::gamma, nullptr, "%3.2f", "%3.3f", "-", false},
};
const Row kTransformAfter[] = {
    {"h1", &R::h1, nullptr, "%3.1f", "%3.2f", "mm", false},
};

// The leading tab leaves the label column without a heading. The order of the headings must match
// the cells joined by Line.
const std::string kColumns = "\tMin\tMax\tMean\tStd Dev\tDim\n";
const std::string kRule = std::string(115, '-') + "\n";

// Adding 0.0 turns a negative zero into zero: "-0.000" is no value of a result. A sum or
// spread that overflowed (values near the largest double, from a damaged file) has no value
// either and reads "-".
std::string Number(const char* format, double v) { return std::isfinite(v) ? FormatC(format, v + 0.0) : "-"; }

// An empty dim still gets its tab before it, so a row has six columns whatever its unit.
std::string Line(const std::string& label, const std::string& min, const std::string& max,
                 const std::string& mean, const std::string& deviation, const char* dim) {
  return label + "\t" + min + "\t" + max + "\t" + mean + "\t" + deviation + "\t" + dim + "\n";
}

// Holds references, so the file and the records must outlive it. The records must not be empty.
class Report {
 public:
  Report(CStdioFile& file, const std::vector<VQFocusResults>& records) : m_file(file), m_records(records) {}

  // Nothing closes a block, so further rows written afterwards still belong to the same heading.
  void Block(int section, const Row* rows, size_t count) {
    Begin(section);
    Rows(rows, count);
  }
  void Begin(int section) {
    m_file.WriteString("\n" + std::string(SectionLine(section)) + "\n");
    m_file.WriteString(kColumns);
    m_file.WriteString(kRule);
  }
  void Rows(const Row* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const Row& row = rows[i];
      if (!row.axes) {
        // The null label is resolved here, where the record count is known. The axis 0 is a
        // placeholder that Value ignores for a single value.
        Write(row, row.label ? row.label : DivAsymmetryLabel(), 0);
        continue;
      }
      // kAxes and the arrays behind row.axes have three entries, so VQAXIS_COUNT must not exceed
      // three.
      for (int a = 0; a < VQAXIS_COUNT; ++a) Write(row, std::string(row.label) + kAxes[a], a);
    }
  }
  // Waist locations in motor counts, as unsigned 32-bit integers: sums wrap, the mean is
  // the truncated quotient and the deviation the truncated root of an integer quotient.
  void IntZoRows() {
    const uint32_t n = static_cast<uint32_t>(m_records.size());
    for (int a = 0; a < VQAXIS_COUNT; ++a) {
      uint32_t lo = 0, hi = 0, sum = 0;
      for (size_t i = 0; i < m_records.size(); ++i) {
        const uint32_t v = static_cast<uint32_t>(m_records[i].waistPosition[a]);
        // The first record sets both extremes; starting from the zeros alone would pin the minimum
        // at 0.
        if (i == 0 || v < lo) lo = v;
        if (i == 0 || v > hi) hi = v;
        sum += v;
      }
      // Integer division: with no records this would be a division by zero, not a harmless NaN.
      const uint32_t mean = sum / n;
      std::string deviation = "-";
      if (n >= kStdDevMinimum) {
        uint32_t squares = 0;
        for (const VQFocusResults& r : m_records) {
          // A value below the mean wraps, yet its square is still right modulo 2^32: 7 against a
          // mean of 10 gives 4294967293, whose square wraps to 9.
          const uint32_t d = static_cast<uint32_t>(r.waistPosition[a]) - mean;
          squares += d * d;
        }
        // Counts 1 to 5 have mean 3 and squares 10; 10 / 4 is cut to 2, and its root 1.41 is shown
        // as 1.
        deviation = FormatC("%d", vq::TruncToInt32(std::sqrt(static_cast<double>(squares / (n - 1)))));
      }
      m_file.WriteString(Line(std::string("Int Zo") + kAxes[a], FormatC("%u", lo), FormatC("%u", hi),
                              FormatC("%u", mean), deviation, "cts"));
    }
  }

 private:
  const char* DivAsymmetryLabel() const {
    return m_records.size() >= kStdDevMinimum ? "Divergence Asymmetry Thetay/Thetax"
                                              : "Div. Asymmetry Thetay/Thetax";
  }

  // Resolves the member pointer for one record; axis matters just for per-axis rows.
  static double Value(const Row& row, const VQFocusResults& r, int axis) {
    return row.axes ? (r.*row.axes)[axis] : r.*row.single;
  }

  // Runs over the records once for extremes and sum, then again for the deviations, which need the
  // finished mean. A NaN in a later record fails both comparisons and leaves the extremes alone,
  // but it spoils the mean and the deviation, which Number then shows as "-".
  void Write(const Row& row, const std::string& label, int axis) {
    const size_t n = m_records.size();
    double lo = 0, hi = 0, sum = 0;
    for (size_t i = 0; i < n; ++i) {
      const double v = Value(row, m_records[i], axis);
      if (i == 0 || v < lo) lo = v;
      if (i == 0 || v > hi) hi = v;
      sum += v;
    }
    const double mean = sum / n;
    std::string deviation = "-";
    if (n >= kStdDevMinimum) {
      double squares = 0;
      for (const VQFocusResults& r : m_records) {
        const double d = Value(row, r, axis) - mean;
        squares += d * d;
      }
      // Sample deviation with divisor n - 1: the values 1 to 5 give squares 10, then 10 / 4 = 2.5
      // and a root of 1.581, where IntZoRows would show 1.
      deviation = Number(row.deviationFormat, std::sqrt(squares / (n - 1)));
    }
    // Negated, the largest record value is the smallest shown one; the spread keeps its sign.
    const double shownMin = row.negated ? -hi : lo, shownMax = row.negated ? -lo : hi;
    // Stored values 1 and 3 in a negated row show as minimum -3, maximum -1 and mean -2.
    const double shownMean = row.negated ? -mean : mean;
    m_file.WriteString(Line(label, Number(row.valueFormat, shownMin), Number(row.valueFormat, shownMax),
                            Number(row.valueFormat, shownMean), deviation, row.dim));
  }

  CStdioFile& m_file;
  const std::vector<VQFocusResults>& m_records;
};

// Takes the array by reference, so the count follows the table when rows are added and a bare
// pointer does not compile.
template <size_t N>
constexpr size_t Count(const Row (&)[N]) {
  return N;
}

}  // namespace

void VQStatsReport(CStdioFile& file, const std::vector<VQFocusResults>& records, int gamma) {
  file.WriteString("\n" + std::string(SectionLine(VQSECTION_STATISTICS_SETTINGS)) + "\n");
  file.WriteString(FormatC("No. of files\t%d\n", static_cast<int>(records.size())));
  // The count line is already written, so an empty set still reports 0 files, but without the
  // gamma warning or any block.
  if (records.empty()) return;
  if (gamma) file.WriteString(kGammaWarning);

  Report report(file, records);
  report.Block(VQSECTION_EXTERNAL_RESULTS, kExternal, Count(kExternal));
  report.Block(VQSECTION_INTERNAL_RESULTS, kInternal, Count(kInternal));
  // The transform block is one heading followed by three groups of rows; these calls must stay in
  // this order to keep the Int Zo lines between Gamma and h1.
  report.Block(VQSECTION_TRANSFORM_RESULTS, kTransformBefore, Count(kTransformBefore));
  report.IntZoRows();
  report.Rows(kTransformAfter, Count(kTransformAfter));
  file.WriteString("\n");
}

// This heading has no blank line before it, unlike those of the report.
void VQStatsWriteWizardHeader(CStdioFile& file, const std::string& libraryRevision) {
  file.WriteString(std::string(SectionLine(VQSECTION_HEADER)) + "\n");
  file.WriteString("Timestamp\t" + CTime::GetCurrentTime().Format("%m/%d/%Y %H:%M:%S") + "\n");
  file.WriteString(std::string("Software Revision ") + VQ_SOFTWARE_REVISION + "\thwlink Revision " +
                   libraryRevision + "\n");
}

void VQStatsWriteTypeLine(CStdioFile& file) { file.WriteString(FormatC("Type\t%d\n\n", VQFILE_STD)); }

// The path is appended after formatting, so a percent sign in a file name is not taken for a
// format directive.
void VQStatsWriteFileLine(CStdioFile& file, int number, const std::string& path) {
  file.WriteString(FormatC("File %d:\t", number) + path + "\n");
}

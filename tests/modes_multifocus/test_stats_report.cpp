// The statistics report and the summary's lines, written through a text-mode file and
// read back as bytes: a golden summary, the cases of few, equal and negated records, and
// the data-file reader's view of a written summary against the hand-written one.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "modes/multifocus/VQStatsReport.h"
#include "platform/win/clock.h"
#include "platform/win/crt.h"
#include "platform/win/textfile.h"
#include "tests/core/test_datafile_util.h"
#include "tests/platform_win/temp_dir.h"

namespace {

using vqtest::FixturePath;
using vqtest::PinnedClock;

// The expected text is written with bare line feeds, while the text-mode file puts a carriage
// return before each one. The input must not hold CR LF already, or the CR would be doubled.
std::string Crlf(const std::string& lf) {
  std::string out;
  for (char c : lf) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// One record as the focus-run files of a series might give it; every record of a test
// starts from it.
VQFocusResults Base() {
  // Index 0, 1 and 2 of the arrays are the x, y and r rows of the report. The external Zo values
  // cover a negative, a positive and a zero, because that row is shown with its sign reversed:
  // -0.2 reads 0.200, 0.125 reads -0.125, and 0.0 must not turn into -0.000.
  VQFocusResults r;
  const double m2[] = {1.10, 1.11, 1.25}, ext2Wo[] = {0.8, 0.75, 0.5}, ext2We[] = {2.5, 2.4, 2.45},
               extZo[] = {-0.2, 0.125, 0.0}, extZr[] = {1.3, 1.25, 1.28}, extDiv[] = {1.23, 1.34, 1.29},
               gamma[] = {1.01, 1.02, 1.03}, h1[] = {12.1, 12.2, 12.4}, zoStar[] = {0.5, 0.55, 0.52},
               int2Wo[] = {0.034, 0.0351, 0.0348}, int2Wd[] = {0.11, 0.12, 0.116},
               intZo[] = {12.75, 13.5, 13.1}, intZr[] = {0.9, 0.95, 0.92}, intDiv[] = {3.2, 3.1, 3.14};
  const int waist[] = {1601, 1710, 1680};
  for (int a = 0; a < 3; ++a) {
    r.m2[a] = m2[a], r.ext2Wo[a] = ext2Wo[a], r.ext2We[a] = ext2We[a], r.extZo[a] = extZo[a];
    r.extZr[a] = extZr[a], r.extDivergence[a] = extDiv[a], r.gamma[a] = gamma[a], r.h1[a] = h1[a];
    r.zoStar[a] = zoStar[a], r.int2Wo[a] = int2Wo[a], r.int2Wd[a] = int2Wd[a], r.intZo[a] = intZo[a];
    r.intZr[a] = intZr[a], r.intDivergence[a] = intDiv[a], r.waistPosition[a] = waist[a];
  }
  r.extAstigmatism = -3.7, r.extWaistAsymmetry = 0.983, r.extDivAsymmetry = 1.09;
  r.intAstigmatism = 5.5, r.intWaistAsymmetry = 1.017, r.intDivAsymmetry = 0.969;
  r.focalLength = 25.4, r.azimuth = 46;
  return r;
}

// Five runs whose X values (and M² of Y) spread as the examples of the summary file do:
// M²x 1.10, 1.12, 1.08, 1.05, 1.15 give 1.05, 1.15, 1.10 and 0.038; external Zo x
// -0.2 ... -0.35 shows 0.200 to 0.400, mean 0.300, deviation sqrt(0.025 / 4) = 0.0791;
// Int Zo 1601 ... 1609 give mean 1605 and the truncated root of 40 / 4, 3.
std::vector<VQFocusResults> FiveRuns() {
  const double m2x[] = {1.10, 1.12, 1.08, 1.05, 1.15}, m2y[] = {1.11, 1.13, 1.09, 1.06, 1.16},
               zox[] = {-0.2, -0.4, -0.3, -0.25, -0.35}, int2Wox[] = {0.034, 0.0345, 0.035, 0.0355, 0.036},
               h1x[] = {12.1, 12.3, 12.5, 12.7, 12.9};
  const int waistX[] = {1601, 1603, 1605, 1607, 1609};
  // The runs start out equal, so a row not varied below has the same minimum, maximum and mean and
  // a deviation of zero. In the golden text a non-zero deviation therefore points at one of the
  // fields set in the loop.
  std::vector<VQFocusResults> runs(5, Base());
  for (int i = 0; i < 5; ++i) {
    runs[i].m2[0] = m2x[i], runs[i].m2[1] = m2y[i], runs[i].extZo[0] = zox[i], runs[i].int2Wo[0] = int2Wox[i];
    runs[i].h1[0] = h1x[i], runs[i].waistPosition[0] = waistX[i];
  }
  return runs;
}

// A summary as the statistics wizard writes it, read back as bytes.
std::string WriteSummary(const TempDir& dir, const std::vector<VQFocusResults>& records, int gamma,
                         int fileLines = 5) {
  // The name is the same on every call, so a second summary in one directory replaces the first;
  // modeCreate empties the old file.
  const std::string path = dir.File("Beam.std");
  {
    CStdioFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
    VQStatsWriteWizardHeader(f, "1.00");
    VQStatsWriteTypeLine(f);
    // The File lines are counted by fileLines and not by the records: a summary of one record
    // still lists five files here, while its settings section says 1.
    for (int i = 1; i <= fileLines; ++i)
      VQStatsWriteFileLine(f, i, "/data/Series/Beam" + std::to_string(i) + ".frd");
    VQStatsReport(f, records, gamma);
    // Closed before the bytes are read back, so that buffered text has reached the disk.
    f.Close();
  }
  return TempDir::Read(path);
}

// The data lines of each report section (22 to 25) of a file's bytes, by label.
std::map<int, std::map<std::string, std::string>> ReportLines(const std::string& bytes) {
  // Within a section the label, the text before the first tab, is the key, and a repeated label
  // would overwrite the earlier line. The column line begins with a tab and so is stored under the
  // empty label; a line without a tab is its own label.
  std::map<int, std::map<std::string, std::string>> out;
  std::istringstream in(bytes);
  std::string line;
  // Until the first header is met, lines belong to no section, and the range check at the end of
  // the loop drops them.
  int section = VQSECTION_NONE;
  while (std::getline(in, line)) {
    // The bytes come from a text-mode file and getline cuts at the line feed only, so the carriage
    // return is still there.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The trimmed copy serves the tests alone. The line is stored untrimmed, because the asymmetry
    // rows end in a tab with an empty dimension cell after it.
    const std::string t = TrimDataText(line);
    if (t.empty() || t.find_first_not_of('-') == std::string::npos) continue;  // the rules
    if (IsSectionLine(t)) {
      section = SectionIdFromHeader(t);
      continue;
    }
    if (section >= VQSECTION_STATISTICS_SETTINGS && section <= VQSECTION_TRANSFORM_RESULTS)
      out[section][line.substr(0, line.find('\t'))] = line;
  }
  return out;
}

// Has to stand before kHead, which is built from it: within one source file such constants are
// initialised in the order they are written.
const std::string kRule(115, '-');
const std::string kHead = "\tMin\tMax\tMean\tStd Dev\tDim\n" + kRule + "\n";

TEST(StatsReport, GoldenSummary) {
  // Fixes the time that goes into the Timestamp line; without it the golden text would match only
  // once.
  PinnedClock clock;
  TempDir dir;
  // \xB2 is the superscript two in a single-byte code page. The escape takes in as many hex digits
  // as follow, which x, y and r are not; a letter from a to f behind it would be swallowed. The
  // deviations have one decimal more than the other cells, except for Int Zo, which is in whole
  // counts.
  const std::string want = Crlf(
      "[HEADER]\n"
      "Timestamp\t03/14/2024 15:09:26\n"
      "Software Revision 3.03\thwlink Revision 1.00\n"
      "Type\t7\n"
      "\n"
      "File 1:\t/data/Series/Beam1.frd\n"
      "File 2:\t/data/Series/Beam2.frd\n"
      "File 3:\t/data/Series/Beam3.frd\n"
      "File 4:\t/data/Series/Beam4.frd\n"
      "File 5:\t/data/Series/Beam5.frd\n"
      "\n"
      "[STATISTICS SETTINGS]\n"
      "No. of files\t5\n"
      "\n"
      "[EXTERNAL RESULTS]\n" +
      kHead +
      "M\xB2x\t1.05\t1.15\t1.10\t0.038\t-\n"
      "M\xB2y\t1.06\t1.16\t1.11\t0.038\t-\n"
      "M\xB2r\t1.25\t1.25\t1.25\t0.000\t-\n"
      "2Wox\t0.800\t0.800\t0.800\t0.0000\tmm\n"
      "2Woy\t0.750\t0.750\t0.750\t0.0000\tmm\n"
      "2Wor\t0.500\t0.500\t0.500\t0.0000\tmm\n"
      "2Wex\t2.500\t2.500\t2.500\t0.0000\tmm\n"
      "2Wey\t2.400\t2.400\t2.400\t0.0000\tmm\n"
      "2Wer\t2.450\t2.450\t2.450\t0.0000\tmm\n"
      "Zox\t0.200\t0.400\t0.300\t0.0791\tm\n"
      "Zoy\t-0.125\t-0.125\t-0.125\t0.0000\tm\n"
      "Zor\t0.000\t0.000\t0.000\t0.0000\tm\n"
      "Zrx\t1.300\t1.300\t1.300\t0.0000\tm\n"
      "Zry\t1.250\t1.250\t1.250\t0.0000\tm\n"
      "Zrr\t1.280\t1.280\t1.280\t0.0000\tm\n"
      "Divergencex\t1.23\t1.23\t1.23\t0.000\tmr\n"
      "Divergencey\t1.34\t1.34\t1.34\t0.000\tmr\n"
      "Divergencer\t1.29\t1.29\t1.29\t0.000\tmr\n"
      "Astigmatism(Zoy-Zox)/Zrr\t-3.7\t-3.7\t-3.7\t0.00\t%\n"
      "Waist Asymmetry(2Woy/2Wox)\t0.983\t0.983\t0.983\t0.0000\t\n"
      "Divergence Asymmetry Thetay/Thetax\t1.090\t1.090\t1.090\t0.0000\t\n"
      "\n"
      "[INTERNAL RESULTS]\n" +
      kHead +
      "M\xB2x\t1.05\t1.15\t1.10\t0.038\t-\n"
      "M\xB2y\t1.06\t1.16\t1.11\t0.038\t-\n"
      "M\xB2r\t1.25\t1.25\t1.25\t0.000\t-\n"
      "2Wox\t0.034\t0.036\t0.035\t0.0008\tmm\n"
      "2Woy\t0.035\t0.035\t0.035\t0.0000\tmm\n"
      "2Wor\t0.035\t0.035\t0.035\t0.0000\tmm\n"
      "2Wdx\t0.110\t0.110\t0.110\t0.0000\tmm\n"
      "2Wdy\t0.120\t0.120\t0.120\t0.0000\tmm\n"
      "2Wdr\t0.116\t0.116\t0.116\t0.0000\tmm\n"
      "Zox\t12.750\t12.750\t12.750\t0.0000\tmm\n"
      "Zoy\t13.500\t13.500\t13.500\t0.0000\tmm\n"
      "Zor\t13.100\t13.100\t13.100\t0.0000\tmm\n"
      "Zrx\t0.900\t0.900\t0.900\t0.0000\tmm\n"
      "Zry\t0.950\t0.950\t0.950\t0.0000\tmm\n"
      "Zrr\t0.920\t0.920\t0.920\t0.0000\tmm\n"
      "Divergencex\t3.20\t3.20\t3.20\t0.000\tmr\n"
      "Divergencey\t3.10\t3.10\t3.10\t0.000\tmr\n"
      "Divergencer\t3.14\t3.14\t3.14\t0.000\tmr\n"
      "Astigmatism(Zoy-Zox)/Zrr\t5.5\t5.5\t5.5\t0.00\t%\n"
      "Waist Asymmetry(2Woy/2Wox)\t1.017\t1.017\t1.017\t0.0000\t\n"
      "Divergence Asymmetry Thetay/Thetax\t0.969\t0.969\t0.969\t0.0000\t\n"
      "\n"
      "[TRANSFORM RESULTS]\n" +
      kHead +
      "Zo*x\t0.500\t0.500\t0.500\t0.0000\tm\n"
      "Zo*y\t0.550\t0.550\t0.550\t0.0000\tm\n"
      "Zo*r\t0.520\t0.520\t0.520\t0.0000\tm\n"
      "Gammax\t1.01\t1.01\t1.01\t0.000\t-\n"
      "Gammay\t1.02\t1.02\t1.02\t0.000\t-\n"
      "Gammar\t1.03\t1.03\t1.03\t0.000\t-\n"
      "Int Zox\t1601\t1609\t1605\t3\tcts\n"
      "Int Zoy\t1710\t1710\t1710\t0\tcts\n"
      "Int Zor\t1680\t1680\t1680\t0\tcts\n"
      "h1x\t12.1\t12.9\t12.5\t0.32\tmm\n"
      "h1y\t12.2\t12.2\t12.2\t0.00\tmm\n"
      "h1r\t12.4\t12.4\t12.4\t0.00\tmm\n"
      "\n");
  const std::vector<VQFocusResults> runs = FiveRuns();
  // External Zo is reported with its sign reversed, and a report that did this in the records
  // themselves would be caught by the comparison with this copy.
  const std::vector<VQFocusResults> copy = runs;
  EXPECT_EQ(want, WriteSummary(dir, runs, 0));
  // The records are left as they were.
  for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(0, std::memcmp(&copy[i], &runs[i], sizeof runs[i])) << i;
}

TEST(StatsReport, FewEqualNegatedAndGammaCases) {
  TempDir dir;
  auto n = [](int count) { return std::vector<VQFocusResults>(count, Base()); };
  std::vector<VQFocusResults> twoZo = n(2);
  // Minimum and maximum have to be taken after the sign is reversed: -0.2 and -0.4 show 0.200 to
  // 0.400. Reversing the finished extremes would put 0.400 first.
  twoZo[0].extZo[0] = -0.2, twoZo[1].extZo[0] = -0.4;
  std::vector<VQFocusResults> huge = n(5);
  // Five times DBL_MAX overflows the sum of the x row. In the y row the first record is positive
  // and the other four negative, so the sum runs over on the negative side while both extremes
  // stay exact.
  for (VQFocusResults& r : huge) r.ext2Wo[0] = DBL_MAX, r.ext2Wo[1] = -DBL_MAX;
  huge[0].ext2Wo[1] = DBL_MAX;
  std::vector<VQFocusResults> fiveEqual = n(5);
  // 0.3 has no exact binary form, so rounding could leave a variance slightly off zero; the row
  // must still show a deviation of 0.0000.
  for (VQFocusResults& r : fiveEqual) r.extZo[0] = -0.3;

  struct Case {
    const char* name;
    std::vector<VQFocusResults> records;
    int gamma;
    int section;
    std::vector<std::string> lines;  // each found in that section, by label
  };
  // The external asymmetry label depends on the number of records: it begins with Div. for one and
  // four, and with Divergence for five. The internal label is the long one even for a single
  // record. Both sides of the limit of five are covered for this reason.
  const Case cases[] = {
      {"one record",
       n(1),
       0,
       VQSECTION_EXTERNAL_RESULTS,
       {"Zox\t0.200\t0.200\t0.200\t-\tm", "2Wox\t0.800\t0.800\t0.800\t-\tmm",
        "Div. Asymmetry Thetay/Thetax\t1.090\t1.090\t1.090\t-\t"}},
      {"one record, internal label",
       n(1),
       0,
       VQSECTION_INTERNAL_RESULTS,
       {"Divergence Asymmetry Thetay/Thetax\t0.969\t0.969\t0.969\t-\t"}},
      {"one record, Int Zo", n(1), 0, VQSECTION_TRANSFORM_RESULTS, {"Int Zox\t1601\t1601\t1601\t-\tcts"}},
      {"four records",
       n(4),
       0,
       VQSECTION_EXTERNAL_RESULTS,
       {"M\xB2r\t1.25\t1.25\t1.25\t-\t-", "Div. Asymmetry Thetay/Thetax\t1.090\t1.090\t1.090\t-\t"}},
      {"external Zo of two records",
       twoZo,
       0,
       VQSECTION_EXTERNAL_RESULTS,
       {"Zox\t0.200\t0.400\t0.300\t-\tm"}},
      {"five equal records",
       fiveEqual,
       0,
       VQSECTION_EXTERNAL_RESULTS,
       {"Zox\t0.300\t0.300\t0.300\t0.0000\tm", "Zor\t0.000\t0.000\t0.000\t0.0000\tm",
        "Divergence Asymmetry Thetay/Thetax\t1.090\t1.090\t1.090\t0.0000\t"}},
      // The largest doubles a damaged file can give: the sums overflow, the cells read "-".
      {"overflowing sums",
       huge,
       0,
       VQSECTION_EXTERNAL_RESULTS,
       {"2Wox\t" + vqwin::FormatC("%3.3f\t%3.3f", DBL_MAX, DBL_MAX) + "\t-\t-\tmm",
        "2Woy\t" + vqwin::FormatC("%3.3f\t%3.3f", -DBL_MAX, DBL_MAX) + "\t-\t-\tmm"}},
      {"gamma warning",
       n(1),
       1,
       VQSECTION_STATISTICS_SETTINGS,
       {"No. of files\t1",
        "Gamma Transformation Factor is too large to ensure accuracy. Please review files "
        "containing Gamma Messages, to validate your results."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = WriteSummary(dir, c.records, c.gamma);
    // Not const, because the lookups below use operator[]. A missing section or label then gives
    // an empty string, which fails the comparison instead of ending the test.
    auto sections = ReportLines(bytes);
    for (const std::string& line : c.lines)
      EXPECT_EQ(line, sections[c.section][line.substr(0, line.find('\t'))]);

    // Every block is whole: 21, 21 and 12 rows of six cells; the standard deviation is
    // "-" below five records and never negative from five on.
    const size_t rows[] = {21, 21, 12};
    // Counts on the external, internal and transform sections having consecutive ids, in the order
    // of rows.
    for (int s = 0; s < 3; ++s) {
      const auto& block = sections[VQSECTION_EXTERNAL_RESULTS + s];
      EXPECT_EQ(rows[s] + 1, block.size()) << s;  // with the column line
      for (const auto& [label, line] : block) {
        if (label.empty()) continue;
        std::vector<std::string> cells;
        std::stringstream cut(line);
        for (std::string cell; std::getline(cut, cell, '\t');) cells.push_back(cell);
        // getline gives no cell after a trailing tab, so a row with an empty dimension would count
        // five cells; the sixth is added by hand.
        if (line.back() == '\t') cells.push_back("");
        ASSERT_EQ(6u, cells.size()) << line;
        // Cell 4 is the deviation, after label, minimum, maximum and mean.
        if (c.records.size() < 5) {
          EXPECT_EQ("-", cells[4]) << line;
        } else if (cells[4] != "-") {
          // A lone dash is allowed from five records on, since an overflowing sum gives one;
          // otherwise a dash could only be a minus sign.
          EXPECT_EQ(std::string::npos, cells[4].find('-')) << line;
        }
        // Guards the zero of external Zo, which turns into a negative zero when its sign is
        // reversed. The test data hold no true value between -0.1 and 0 that this would catch by
        // mistake.
        EXPECT_EQ(std::string::npos, line.find("-0.0")) << line;
      }
    }
    // The percent sign has to arrive as a single character right before the line end.
    EXPECT_NE(std::string::npos, bytes.find("\t%\r\n"));
    EXPECT_NE(std::string::npos, bytes.find("Waist Asymmetry(2Woy/2Wox)\t0.983\t0.983\t0.983\t"));
    // One line is taken off for the number of files; what is left is the gamma warning, present
    // only when asked for.
    EXPECT_EQ(c.gamma ? 1u : 0u, sections[VQSECTION_STATISTICS_SETTINGS].size() - 1);
  }

  // No record: the settings lines after the File lines, and nothing more.
  const std::string none = WriteSummary(dir, {}, 1, 2);
  const std::string tail =
      "File 2:\t/data/Series/Beam2.frd\r\n\r\n[STATISTICS SETTINGS]\r\nNo. of files\t0\r\n";
  // Must stop the test, because the unsigned subtraction in the next line would wrap round for a
  // shorter text and substr would throw.
  ASSERT_GE(none.size(), tail.size());
  EXPECT_EQ(tail, none.substr(none.size() - tail.size()));
}

// The hand-written summary's report lines (made from the same examples) are lines of the
// written one, in the same sections; the reader takes the written file as a summary.
TEST(StatsReport, MeetsTheReadersSummaryFile) {
  PinnedClock clock;
  TempDir dir;
  const std::string written = WriteSummary(dir, FiveRuns(), 0);
  const auto mine = ReportLines(written);
  const auto fixture = ReportLines(TempDir::Read(FixturePath("summary.std")));
  // All four sections must be found in the fixture, or the loop below would compare less than it
  // seems to, or nothing.
  ASSERT_EQ(4u, fixture.size());
  // Runs over the fixture's lines and not the written ones, so the written summary may have rows
  // that the fixture lacks, but not the reverse.
  for (const auto& [section, lines] : fixture) {
    for (const auto& [label, line] : lines) {
      SCOPED_TRACE(line);
      auto s = mine.find(section);
      // Stops before the iterator is used; end() must not be dereferenced.
      ASSERT_NE(mine.end(), s);
      auto l = s->second.find(label);
      ASSERT_NE(s->second.end(), l);
      EXPECT_EQ(line, l->second);
    }
  }

  VQSystem read;
  int type = 0;
  // The file written above is still there, as dir lives to the end of the test. Reading it back
  // shows that its header and type line are enough to make it a summary.
  EXPECT_EQ(0, LoadDataFile(dir.File("Beam.std"), read, type));
  EXPECT_EQ(VQFILE_STD, type);
}

// A focus-run file shows external Zo with the tables' sign and the reader keeps it
// negated; the report shows it as the file did.
TEST(StatsReport, ExternalZoOfAReadFocusRunFile) {
  VQSystem s;
  int type = 0;
  ASSERT_EQ(0, LoadDataFile(FixturePath("focusrun.frd"), s, type));
  ASSERT_EQ(VQFILE_FRD, type);
  VQFocusResults r;
  // The sign is reversed twice on the way: the file shows -0.250, the reader keeps 0.25, and the
  // report turns it back to -0.250.
  s.GetFocusResults(r);
  TempDir dir;
  const auto lines = ReportLines(WriteSummary(dir, {r}, 0, 1));
  // at() throws if the section or label is missing, which gtest reports as a failure of this test.
  const auto& external = lines.at(VQSECTION_EXTERNAL_RESULTS);
  EXPECT_EQ("Zox\t-0.250\t-0.250\t-0.250\t-\tm", external.at("Zox"));
  EXPECT_EQ("Zoy\t0.125\t0.125\t0.125\t-\tm", external.at("Zoy"));
  EXPECT_EQ("Int Zox\t1650\t1650\t1650\t-\tcts", lines.at(VQSECTION_TRANSFORM_RESULTS).at("Int Zox"));
}

}  // namespace

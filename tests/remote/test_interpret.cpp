// The command interpreter: the exact bytes of every word family in the data-set states that
// change them, the order in which words are tried, the commands with effects and the lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/crt.h"
#include "tests/remote/fixtures.h"
#include "tests/remote/harness.h"

namespace {

using vqtest::FakeViews;
using vqtest::Fixture;
using vqtest::FixtureState;
using vqtest::MakeFixture;
using vqtest::ScriptedServer;

// Replies end in line feed then carriage return, the reverse of the usual CR LF, so L("OK") is
// "OK\n\r". The tests compare replies byte for byte, so the order matters.
std::string L(const std::string& s) { return s + "\n\r"; }
// A lone carriage return separates the lines of some multi-line replies, such as those of pic and
// rtime.
std::string CR(const std::string& s) { return s + "\r"; }
// A float argument is widened to double before it is printed, so the rounding of the float shows:
// F(-99.99f) gives "-99.989998".
std::string F(double v) { return vqwin::FormatC("%f", v); }
const std::string kNoFocus = "NO FOCUS\n\r";

// A data set in a state, the views, a server on a scripted port.
class Interpreter {
 public:
  // The members are built in the order of their declaration: the data set, the clock, the views,
  // and last the server, whose constructor opens the port. Destruction runs the other way, so the
  // port is closed while the data set attached to the server still exists.
  explicit Interpreter(FixtureState state)
      : fixture(MakeFixture(state)), views(&fixture->sys), server(&fixture->sys) {}
  // Runs before the members are destroyed, so the stop flag is already set when ScriptedServer
  // closes the port.
  ~Interpreter() { server.io.RequestStop(); }
  std::string Ask(const std::string& command) { return server.Ask(command); }
  VQSystem& Sys() { return fixture->sys; }
  FakeDevice& Dev() { return *fixture->dev; }

  // Declared first because views and server take the address of its sys while they are built.
  // Moved below them, it would still be an unset pointer at that moment.
  std::unique_ptr<Fixture> fixture;
  vqtest::SkipListPauses pauses;  // after the fixture's own clock
  FakeViews views;
  ScriptedServer server;
};

// The default state plus focus results. Tests that need pointing samples, calibration or second
// moment data set those flags on the copy they get.
FixtureState WithResults() {
  FixtureState s;
  s.results = true;
  return s;
}

// Asks the same words of two servers, one whose data set has focus results and one without. Each
// opens its port inside its own constructor, right after registering its namespace, so both can
// live side by side.
TEST(Interpret, WordsWithAndWithoutFocusResults) {
  Interpreter with(WithResults());
  Interpreter without{FixtureState()};
  float m2 = 0.0f, wo = 0.0f, we = 0.0f;
  with.Sys().GetLiveM2(&m2);
  with.Sys().GetLiveExternalWidths(&wo, &we);
  ASSERT_GT(m2, 0.0f);  // the lens stands at the R waist: live values exist
  // The stage positions are floats printed with six decimals, so 1000.7f reads 1000.700012 and
  // -2000.2f reads -2000.199951.
  const std::string positions = L("1000.700012 -2000.199951 500.899994 300.399994");
  struct Case {
    const char* command;
    std::string withResults;
    std::string withoutResults;
  };
  // The focus check is made per reply line: plane and ptx send two lines, so without results they
  // answer NO FOCUS twice. The refusal ends in "\n\r" even where the normal line ends in a lone
  // carriage return, as with pic. The word remote looks for a calibration first, hence the same
  // answer from both servers.
  const Case cases[] = {
      {"xh", L("1.250000"), kNoFocus},
      {"xx", L("0.100000"), kNoFocus},
      {"yh", L("2.500000"), kNoFocus},
      {"yx", L("0.200000"), kNoFocus},
      {"rh", L("3.750000"), kNoFocus},
      {"rx", L("0.300000"), kNoFocus},
      {"hf", L("100.000000"), kNoFocus},
      {"hu", L("0.840000"), kNoFocus},
      {"2w", L(F(wo)), kNoFocus},
      {"az", L("33.250000"), L("33.250000")},
      {"ad", L("1.000000"), L("1.000000")},
      {"ms", L(F(m2)), kNoFocus},
      {"la", L("632.800000"), L("632.800000")},
      {"lc", L("0.160000"), L("0.160000")},
      {"uc", L("0.840000"), L("0.840000")},
      {"po", positions, positions},
      {"ve", L("1.00"), L("1.00")},
      {"id", L("Vantriq PC(tm)"), L("Vantriq PC(tm)")},
      {"xms", L("1.100000"), kNoFocus},
      {"xed", L("0.510000"), kNoFocus},
      {"xid", L("4.100000"), kNoFocus},
      {"xi2", L("0.031000"), kNoFocus},
      {"xe2", L("1.010000"), kNoFocus},
      {"xga", L("1000.000000"), kNoFocus},
      {"yms", L("1.200000"), kNoFocus},
      {"yed", L("0.520000"), kNoFocus},
      {"yid", L("4.200000"), kNoFocus},
      {"yi2", L("0.032000"), kNoFocus},
      {"ye2", L("1.020000"), kNoFocus},
      {"yga", L("1100.000000"), kNoFocus},
      {"rms", L(F(m2)), kNoFocus},  // the live M2, not the results' M2 R
      {"ri2", L("0.033000"), kNoFocus},
      {"re2", L("1.030000"), kNoFocus},
      {"red", L("0.530000"), kNoFocus},
      {"rid", L("4.300000"), kNoFocus},
      {"rga", L("1200.000000"), kNoFocus},
      {"had", L("1.000000"), kNoFocus},
      {"haz", L("12.500000"), kNoFocus},
      {"hla", L("632.800000"), kNoFocus},
      {"hlc", L("0.160000"), kNoFocus},
      {"pit", L("0.000000"), kNoFocus},
      {"pic", CR("No pointing data"), kNoFocus},
      {"pts", L("CURRENTLY NOT SUPPORTED"), kNoFocus},
      {"pid", L("CURRENTLY NOT SUPPORTED"), kNoFocus},
      {"east", L("-3.500000"), kNoFocus},
      {"iast", L("2.250000"), kNoFocus},
      {"easy", L("0.980000"), kNoFocus},
      {"iasy", L("1.050000"), kNoFocus},
      {"x2we", L("2.010000"), kNoFocus},
      {"x2wd", L("0.061000"), kNoFocus},
      {"xez0", L("0.400000"), kNoFocus},  // shown with the sign tables show
      {"xiz0", L("50.000000"), kNoFocus},
      {"xezr", L("0.700000"), kNoFocus},
      {"xizr", L("3.000000"), kNoFocus},
      {"y2we", L("2.020000"), kNoFocus},
      {"y2wd", L("0.062000"), kNoFocus},
      {"yez0", L("0.500000"), kNoFocus},
      {"yiz0", L("51.000000"), kNoFocus},
      {"yezr", L("0.800000"), kNoFocus},
      {"yizr", L("4.000000"), kNoFocus},
      {"r2we", L("2.030000"), kNoFocus},
      {"r2wd", L("0.063000"), kNoFocus},
      {"rez0", L("0.600000"), kNoFocus},
      {"riz0", L("52.000000"), kNoFocus},
      {"rezr", L("0.900000"), kNoFocus},
      {"rizr", L("5.000000"), kNoFocus},
      {"foca", L("100.000000"), L("0.000000")},
      {"focuse", L("TRUE"), L("FALSE")},
      {"plane", L("R") + L("OK"), kNoFocus + kNoFocus},
      {"ptmode", L("ABS"), kNoFocus},
      {"ptdist", L("0.000000"), kNoFocus},
      {"rtime", "", "NO FOCUS\n\r\n\r"},  // with results: below
      {"remote", L("NO CALIBRATION"), L("NO CALIBRATION")},
      {"smw", L("NO SECOND MOMENT"), kNoFocus},
      {"xip", "", kNoFocus},  // lists with results: below
      {"xep", "", kNoFocus},
      {"yip", "", kNoFocus},
      {"yep", "", kNoFocus},
      {"rip", "", kNoFocus},
      {"rep", "", kNoFocus},
      {"plane:", "", kNoFocus},
      {"ptmode:abs", "", kNoFocus},
      {"ptx", "", kNoFocus + kNoFocus},
      {"pta", "", kNoFocus + kNoFocus},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // An empty withResults means the word is not asked of this server, because its reply is too
    // long for the table or because it changes state. The table therefore cannot express a reply
    // that is really empty.
    if (!c.withResults.empty()) {
      EXPECT_EQ(c.withResults, with.Ask(c.command));
    }
    EXPECT_EQ(c.withoutResults, without.Ask(c.command));
  }
}

// A word matches as a prefix, without regard to case and after leading spaces, so the order of
// trying decides between words that share a beginning. "focuses" has to reach focuse before focus,
// or it would start a scan and answer EXCELLENT instead of TRUE. A space inside the word, as in "x
// h", breaks the match.
TEST(Interpret, MatchingOrderAndUnknownCommands) {
  Interpreter in(WithResults());
  struct Case {
    const char* command;
    std::string reply;
  };
  // Ask hands the text straight to Interpret, past the editing that ReadCommand does. That is why
  // the backspace in "\bh" is still there and comes back in the reply.
  const Case cases[] = {
      {"XH", L("1.250000")},
      {"   xh", L("1.250000")},
      {"xhello", L("1.250000")},  // what follows a word is ignored
      {"focal", L("100.000000")},
      {"focuses", L("TRUE")},
      {"x h", L("Unknown Command x h")},
      {"QQ", L("Unknown Command QQ")},
      {"%s%n%x", L("Unknown Command %s%n%x")},  // input is never a format
      {"", L("Unknown Command ")},
      {"\bh", L("Unknown Command \bh")},
      {"smwxyz", L("NO SECOND MOMENT")},
      {"ptmodes", L("ABS")},
      {"planes", L("R") + L("OK")},
      {"ptdistance", L("0.000000")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(c.reply, in.Ask(c.command));
  }
}

// With no device the words still send a complete line: ve an empty one, la the value -1, po four
// zeros. A scan that cannot run gives BOGUS, the same word as a bad run.
TEST(Interpret, WithoutADevice) {
  FixtureState state;
  state.device = false;
  Interpreter in(state);
  EXPECT_EQ(L(""), in.Ask("ve"));
  EXPECT_EQ(L("BOGUS"), in.Ask("focus"));
  EXPECT_EQ(L("FALSE"), in.Ask("focuse"));
  EXPECT_EQ(L("0.000000 0.000000 0.000000 0.000000"), in.Ask("po"));
  EXPECT_EQ(L("-1.000000"), in.Ask("la"));
}

TEST(Interpret, FocusRunsAScanAndReadsItsResults) {
  Interpreter in{FixtureState()};
  // Forgets the calls made so far, so that the counts below belong to this one scan.
  in.Dev().ClearCalls();
  EXPECT_EQ(L("EXCELLENT"), in.Ask("focus"));
  EXPECT_EQ(1, in.Dev().CountOf("RunFocus"));
  EXPECT_EQ(1, in.Dev().CountOf("GetFocusResults"));
  EXPECT_EQ(0, in.Dev().CountOf("MoveLens"));  // no lens move, unlike the focus command
  EXPECT_EQ(L("1.250000"), in.Ask("xh"));

  // A limit: new results are read, the reply says the run was not good.
  {
    // The lock lasts to the end of the block and is released before Ask, since the command makes
    // its own calls on the device.
    auto lock = in.Dev().Lock();
    in.Dev().answers["RunFocus"] = 26;
    in.Dev().results.h1[0] = 9.5;
  }
  // "focusing" does not begin with focuse, so it falls through to focus and runs a scan. BOGUS
  // does not mean that results are missing: after answer 26 focuse says TRUE, and xh gives the new
  // h1[0] of 9.5 in place of 1.25.
  EXPECT_EQ(L("BOGUS"), in.Ask("focusing"));
  EXPECT_EQ(L("TRUE"), in.Ask("focuse"));
  EXPECT_EQ(L("9.500000"), in.Ask("xh"));

  // No waists: no results.
  {
    auto lock = in.Dev().Lock();
    in.Dev().answers["RunFocus"] = 7;
  }
  EXPECT_EQ(L("BOGUS"), in.Ask("focus"));
  // Answer 7 also takes away the results of the earlier scan, so 9.5 can no longer be read as if
  // it were current.
  EXPECT_EQ(L("FALSE"), in.Ask("focuse"));

  // Refused during a pointing run.
  in.Sys().SetPointingRunning(1);
  in.Dev().ClearCalls();
  EXPECT_EQ(L("BOGUS"), in.Ask("focus"));
  // The reply is BOGUS for a failed scan too. The call count is what shows that the device was not
  // asked at all.
  EXPECT_EQ(0, in.Dev().CountOf("RunFocus"));
}

// ACK and OK follow whatever happens to the move. A client can tell a failure only by the extra
// line in front of them, or by asking for the plane afterwards.
TEST(Interpret, PlaneMovesTheLens) {
  Interpreter in(WithResults());
  EXPECT_EQ(L("ACK") + L("OK"), in.Ask("plane:x"));
  EXPECT_EQ(L("X") + L("OK"), in.Ask("plane"));
  EXPECT_EQ(L("ACK") + L("OK"), in.Ask("PLANE:Y"));
  EXPECT_EQ(L("Y") + L("OK"), in.Ask("plane"));
  EXPECT_EQ(L("NO PLANE") + L("ACK") + L("OK"), in.Ask("plane:"));
  EXPECT_EQ(L("Unknown plane q") + L("ACK") + L("OK"), in.Ask("plane:q"));
  // Spaces are skipped in front of a word but not after the colon, so a blank counts as an unknown
  // plane and differs from the missing one above.
  EXPECT_EQ(L("Unknown plane  ") + L("ACK") + L("OK"), in.Ask("plane: "));

  // The lens did not get there.
  {
    auto lock = in.Dev().Lock();
    in.Dev().answers["MoveLens"] = 2;
  }
  EXPECT_EQ(L("MOVE FAILED") + L("ACK") + L("OK"), in.Ask("plane:r"));
  // The plane changes only when the move succeeds, so it is still Y from the earlier command.
  EXPECT_EQ(L("Y") + L("OK"), in.Ask("plane"));
  {
    // Lets moves succeed again. Otherwise the next MOVE FAILED could come from the device's answer
    // and would prove nothing about the pointing run.
    auto lock = in.Dev().Lock();
    in.Dev().answers["MoveLens"] = 0;
  }
  // Refused during a pointing run.
  in.Sys().SetPointingRunning(1);
  in.Dev().ClearCalls();
  EXPECT_EQ(L("MOVE FAILED") + L("ACK") + L("OK"), in.Ask("plane:r"));
  EXPECT_EQ(0, in.Dev().CountOf("MoveLens"));
}

// A setting travels as a message to the views, which store it, and the query words then read it
// back from the data set. The replies alone would not show that a message was sent, so the
// messages are checked as well.
TEST(Interpret, PointingSettingsReachTheViews) {
  Interpreter in(WithResults());
  EXPECT_EQ(L("REL"), in.Ask("ptmode:REL"));
  int option = 0;
  in.Sys().GetPointingOption(option);
  EXPECT_EQ(2, option);
  EXPECT_EQ(L("REL"), in.Ask("ptmode"));
  // Three letters after the colon decide, and the rest is ignored. Two letters are an invalid
  // parameter, while a single one counts as no mode given.
  EXPECT_EQ(L("ABS"), in.Ask("ptmode:abs,more"));
  EXPECT_EQ(L("Error:Invalid parameter"), in.Ask("ptmode:ab"));
  EXPECT_EQ(L("Error:Invalid parameter"), in.Ask("ptmode:xyz"));
  EXPECT_EQ(L("NO ABS OR REL"), in.Ask("ptmode:a"));
  std::vector<FakeViews::Sent> sent = in.views.TakeSent();
  // Six ptmode commands were sent, but only REL and ABS changed something. The query and the three
  // refused forms send no message. The values are the option numbers, 2 for REL and 1 for ABS.
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(VQM_PARAMCHANGED, sent[0].message);
  EXPECT_EQ(15101u, sent[0].row);
  EXPECT_EQ(2.0, sent[0].value);
  EXPECT_EQ(1.0, sent[1].value);

  struct Case {
    const char* command;
    std::string reply;
    bool sent;
    float value;
  };
  // Text that does not start with a number counts as 0 and is sent, whereas a number out of range
  // is refused and sends nothing: -99.99 passes, 100 and 1e400 do not. In the last case the first
  // ten characters of 0.000000099 are 0.00000009, so the views get 9e-8 and not 9.9e-8.
  const Case cases[] = {
      {"ptdist:1.25", L("1.250000"), true, 1.25f},
      {"ptdist: -99.99", L(F(-99.99f)), true, -99.99f},
      {"ptdist:abc", L("0.000000"), true, 0.0f},
      {"ptdist:2.5xyz", L("2.500000"), true, 2.5f},
      {"ptdist:", L("NO DISTANCE"), false, 0.0f},
      {"ptdist:100", L("Error:Invalid parameter"), false, 0.0f},
      {"ptdist:1e400", L("Error:Invalid parameter"), false, 0.0f},
      {"ptdist:inf", L("0.000000"), true, 0.0f},                 // not a number: 0, as the run-time reads it
      {"ptdist:0.000000099", L("0.000000"), true, 0.00000009f},  // ten characters are read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(c.reply, in.Ask(c.command));
    sent = in.views.TakeSent();
    ASSERT_EQ(c.sent ? 1u : 0u, sent.size());
    if (c.sent) {
      EXPECT_EQ(15105u, sent[0].row);
      // The message carries a double, so it is narrowed to float before the exact comparison. For
      // the ten-character case this is the check that counts, because the reply prints 0.000000
      // either way.
      EXPECT_EQ(c.value, static_cast<float>(sent[0].value));
      EXPECT_EQ(L(F(c.value)), in.Ask("ptdist"));  // the views stored it
    }
  }

  // Without focus results the views still get the distance; the reply says NO FOCUS.
  Interpreter without{FixtureState()};
  EXPECT_EQ(kNoFocus, without.Ask("ptdist:1.5"));
  sent = without.views.TakeSent();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(1.5, sent[0].value);
  // Unlike ptdist, ptmode checks for focus results before it sends, so a refused mode leaves the
  // views untouched.
  EXPECT_EQ(kNoFocus, without.Ask("ptmode:rel"));
  EXPECT_TRUE(without.views.TakeSent().empty());
}

// The last sample line ends in "\n\r", the ones before it and the closing End of Data in a lone
// carriage return. With no samples to show, End of Data comes alone.
TEST(Interpret, PointingLists) {
  FixtureState state = WithResults();
  state.pointing = true;
  Interpreter in(state);
  EXPECT_EQ(L("0.200000"), in.Ask("pit"));
  std::string pic;
  for (int i = 0; i < 5; ++i) {
    const std::string line = vqwin::FormatC("%f %f %f %f", 100.5f + i, -200.25f - i, 50.125f + i, 25.0f * i);
    pic += i == 4 ? L(line) : CR(line);
  }
  EXPECT_EQ(pic + CR("End of Data"), in.Ask("pic"));
  std::string pia, pir;
  // pia and pir start at the third sample, so five samples give the three lines for i = 2, 3 and
  // 4. With a count of two nothing is left, which the check below relies on.
  for (int i = 2; i < 5; ++i) {
    const std::string a = vqwin::FormatC("%f %f %f %f", 0.001f * i, -0.002f * i, 0.003f * i, 0.004f * i);
    const std::string r = vqwin::FormatC("%f %f %f %f", 0.5f * i, 0.25f * i, -0.125f * i, 1.0f * i);
    pia += i == 4 ? L(a) : CR(a);
    pir += i == 4 ? L(r) : CR(r);
  }
  EXPECT_EQ(pia + CR("End of Data"), in.Ask("pia"));
  EXPECT_EQ(pir + CR("End of Data"), in.Ask("pir"));

  // Few samples; the current mode's data set; a mode without one.
  in.Sys().SetPointingSampleCount(2);
  EXPECT_EQ(CR("End of Data"), in.Ask("pia"));
  in.Sys().SetPointingSampleCount(1);
  EXPECT_EQ(L("100.500000 -200.250000 50.125000 0.000000") + CR("End of Data"), in.Ask("pic"));
  // pic reads the data set of the current mode, not the one attached to the server. This local is
  // destroyed before the interpreter, and the mode is set back to null before that happens.
  VQSystem file;
  file.SetPointingSampleCount(1);
  file.SetPointingSample(0, VQPointingSample{1.0f, 2.0f, 3.0f, 4.0f});
  in.views.SetMode(&file);
  EXPECT_EQ(L("1.000000 2.000000 3.000000 4.000000") + CR("End of Data"), in.Ask("pic"));
  in.views.SetMode(nullptr);
  EXPECT_EQ(CR("No pointing data"), in.Ask("pic"));
}

TEST(Interpret, PointingValuesOfTheLiveBeam) {
  Interpreter in(WithResults());
  in.Sys().SetTransDistance(0.5f);
  double v[4];
  // 0.5 is exact in both float and double, so the distance stored above and the one passed here
  // are the same number and the printed values can match digit for digit.
  in.server.io.ComputePointing(0.5, v[0], v[1], v[2], v[3]);
  // The results come back as two pairs: ptx sends the last two, pta the first two.
  EXPECT_EQ(CR(F(v[2])) + L(F(v[3])), in.Ask("ptx"));
  EXPECT_EQ(CR(F(v[0])) + L(F(v[1])), in.Ask("pta"));

  float m2 = 0.0f, wo = 0.0f, we = 0.0f;
  in.Sys().GetLiveM2(&m2);
  in.Sys().GetLiveExternalWidths(&wo, &we);
  const double lines[] = {m2, wo, 1000.7f, -2000.2f, 500.9f, 300.4f, v[0], v[1], v[2], v[3]};
  std::string rtime;
  // rtime sends ten lines, nine ending in a lone carriage return and the last in "\n\r". The four
  // pointing values come in the order of ComputePointing and use the same distance of 0.5.
  for (int i = 0; i < 10; ++i) rtime += i < 9 ? CR(F(lines[i])) : L(F(lines[i]));
  EXPECT_EQ(rtime, in.Ask("rtime"));
}

TEST(Interpret, RemoteReportsUntilInput) {
  FixtureState state = WithResults();
  state.calibrated = true;
  Interpreter in(state);
  // The report runs until input arrives, so the test has to feed some from inside a write. Ask
  // resets the write count first, so the line feed comes after the third line, and three lines are
  // expected. The port calls onWrite outside its lock, which lets the hook call Add.
  in.server.port->onWrite = [&](int writes) {
    if (writes == 3) in.server.port->Add("\n");
  };
  const std::string out = in.Ask("remote");
  double v[4];
  in.server.io.ComputePointing(0.0, v[0], v[1], v[2], v[3]);
  float m2 = 0.0f, wo = 0.0f, we = 0.0f;
  in.Sys().GetLiveM2(&m2);
  in.Sys().GetLiveExternalWidths(&wo, &we);
  const std::string line =
      L(vqwin::FormatC("%f\t%f\t%f\t%f\t%f\t%f\t%f", m2, wo, v[0], v[1], v[2], v[3], 400.0));
  EXPECT_EQ(line + line + line, out);

  // Calibrated without focus results.
  FixtureState calibrated;
  calibrated.calibrated = true;
  Interpreter without(calibrated);
  // The calibration is there this time, so the check that follows it, for focus results, gives the
  // answer.
  EXPECT_EQ(L("NO FOCUS"), without.Ask("remote"));
}

TEST(Interpret, SecondMomentWords) {
  FixtureState state = WithResults();
  state.secMom = true;
  Interpreter in(state);
  EXPECT_EQ(L("7"), in.Ask("smwthc"));
  EXPECT_EQ(L("1.500000"), in.Ask("smwthi"));
  EXPECT_EQ(L("2.750000"), in.Ask("smwthe"));
  // With second moment data present the bare word sends nothing, not even a line end.
  EXPECT_EQ("", in.Ask("smw"));
  std::string raw, adjusted;
  for (int i = 0; i < 500; ++i) {
    // The raw profile counts down and wraps: i = 0 gives 255, i = 255 gives 0, i = 256 gives 255
    // again, and the last, i = 499, gives 12.
    raw += L(std::to_string(255 - i % 256));
    adjusted += L(std::to_string(1000 + i));
  }
  EXPECT_EQ(raw, in.Ask("smwfmd"));
  EXPECT_EQ(adjusted, in.Ask("SMWFMA"));
}

// A paced list writes one line per write and looks for input or the stop flag between lines. The
// hooks therefore count writes to place an interruption after an exact line.
TEST(Interpret, PacedListsAndTheirStops) {
  FixtureState state = WithResults();
  Interpreter in(state);
  std::string xip, rip, xep;
  for (int i = 0; i < VQFOCUS_POINTS; ++i) {
    xip += L(vqwin::FormatC("%d %3.1f", i, static_cast<double>(i)));
    rip += L(vqwin::FormatC("%d %3.1f", i, 3.0 * i + 70000.0));
    xep += L(vqwin::FormatC("%f %f", 0.001f * i, 0.5));
  }
  EXPECT_EQ(xip, in.Ask("xip"));
  EXPECT_EQ(rip, in.Ask("rip"));
  EXPECT_EQ(xep, in.Ask("xep"));
  std::string dig1;
  for (int i = 0; i < 500; ++i) dig1 += L(std::to_string(i % 256));
  EXPECT_EQ(dig1, in.Ask("dig1"));
  EXPECT_EQ(L("NOT IN FOCAL PLANE"), in.Ask("dig2"));

  // A command that comes right after the last line is the next command, not a stop.
  in.server.port->onWrite = [&](int writes) {
    // Placed on the final write, where no further line is left to hold back. The list must leave
    // these bytes in the port, and ReadCommand then returns all three of them.
    if (writes == VQFOCUS_POINTS) in.server.port->Add("id\r");
  };
  EXPECT_EQ(xip, in.Ask("xip"));
  EXPECT_FALSE(in.server.port->Drained());
  std::string next;
  EXPECT_EQ(3, in.server.io.ReadCommand(next));
  EXPECT_EQ("id", next);

  // A lone line feed stops a list after the current line.
  in.server.port->onWrite = [&](int writes) {
    if (writes == 3) in.server.port->Add("\n");
  };
  EXPECT_EQ(L("0") + L("1") + L("2"), in.Ask("dig1"));
  // A command stops it once its carriage return has come; it is not interpreted.
  in.server.port->onWrite = [&](int writes) {
    // One letter without its carriage return does not end the list yet. The server waits for more,
    // finds the port empty, and onIdle supplies the rest, so the list stops after the two lines
    // already written.
    if (writes == 2) in.server.port->Add("i");
  };
  in.server.port->onIdle = [&] { in.server.port->Add("d\r"); };
  EXPECT_EQ(L("0 0.0") + L("1 1.0"), in.Ask("xip"));
  // Left in place, the hook would add another "d\r" at every later wait on an empty port.
  in.server.port->onIdle = nullptr;
  // The stop flag ends a list at its next line.
  in.server.port->onWrite = [&](int writes) {
    // This comes last on this server because the stop flag ends the session for good, and the
    // checks after it use a new interpreter.
    if (writes == 2) in.server.io.RequestStop();
  };
  EXPECT_EQ(L("0.000000 0.500000") + L("0.001000 0.500000"), in.Ask("xep"));

  FixtureState focal = WithResults();
  focal.profilePlane = 1;
  Interpreter plane1(focal);
  EXPECT_EQ(L("NOT IN REFERENCE PLANE"), plane1.Ask("dig1"));
  // The same samples are served under the other word: the plane of the profile decides which of
  // dig1 and dig2 answers.
  EXPECT_EQ(dig1, plane1.Ask("dig2"));
}

TEST(Interpret, UnpacedListsRunToTheirEnd) {
  FixtureState state = WithResults();
  state.pointing = true;
  Interpreter in(state);
  in.server.port->onWrite = [&](int writes) {
    if (writes == 1) in.server.port->Add("\n");
  };
  const std::string out = in.Ask("pic");
  // The line feed after the first write would stop a paced list. Here five samples and End of Data
  // still arrive, with one carriage return each, which makes six.
  EXPECT_EQ(6u, static_cast<size_t>(std::count(out.begin(), out.end(), '\r')));
}

}  // namespace

// The remote command interpreter: the command words in the order they are tried, their
// replies, and the pointing values of the live beam.
#include <cmath>
#include <cstring>

#include "core/VQDeviceLock.h"
#include "core/VQGuiCall.h"
#include "core/VQSystem.h"
#include "modes/pointing/VQPointingCalc.h"
#include "platform/win/clock.h"
#include "platform/win/crt.h"
#include "platform/win/numeric.h"
#include "remote/VQRS232CommIO.h"
#include "resources/ids_strings.h"
#include "shell/VQMessages.h"

namespace {

// A panel row's id is the number of its help string.
constexpr WPARAM kRowPointingOption = IDS_HELP_PT_OPTION;
constexpr WPARAM kRowTransDistance = IDS_HELP_PT_DISTANCE;

constexpr double kMaxDistance = 99.99;  // the pointing panel's range, metres
// Text after the tenth character of a "ptdist:" parameter is cut off before conversion, so
// "ptdist:12.3456789012" is read as 12.3456789.
constexpr size_t kDistanceChars = 10;

// clang-format off
enum class W {
  Result,  // a value of the focus results, needs focus
  Hu, TwoW, Az, Ad, Ms, La, Lc, Uc, Po, Ve, Id,
  Xip, Xep, Yip, Yep, Rms, Rip, Rep, Had, Hla, Hlc,
  Ptx, Pta, Pit, Pic, Pia, Pir, Pts, Pid,
  Foca, Focuse, Focus, Dig1, Dig2, PlaneSet, Plane, PtmodeSet, Ptmode, PtdistSet, Ptdist, Rtime, Remote, Smw,
};
// clang-format on

using ResultField = double (*)(const VQFocusResults&);

// One row of the command table. A row with W::Result must carry a field, because Interpret calls
// it without a null check. For other ids it stays null and the switch does the work.
struct Word {
  const char* text;
  W id;
  ResultField field = nullptr;
};

// The parameter has to be called r, since the table's expressions use that name. The lambda
// captures nothing, which is what lets it convert to the plain function pointer ResultField.
#define VQ_RESULT(expr) [](const VQFocusResults& r) -> double { return expr; }

// Tried in this order; the first that begins the command decides.
const Word kWords[] = {
    {"xh", W::Result, VQ_RESULT(r.h1[0])},
    {"xx", W::Result, VQ_RESULT(r.zoStar[0])},
    {"yh", W::Result, VQ_RESULT(r.h1[1])},
    {"yx", W::Result, VQ_RESULT(r.zoStar[1])},
    {"rh", W::Result, VQ_RESULT(r.h1[2])},
    {"rx", W::Result, VQ_RESULT(r.zoStar[2])},
    {"hf", W::Result, VQ_RESULT(r.focalLength)},
    {"hu", W::Hu},
    {"2w", W::TwoW},
    {"az", W::Az},
    {"ad", W::Ad},
    {"ms", W::Ms},
    {"la", W::La},
    {"lc", W::Lc},
    {"uc", W::Uc},
    {"po", W::Po},
    {"ve", W::Ve},
    {"id", W::Id},
    {"xms", W::Result, VQ_RESULT(r.m2[0])},
    {"xed", W::Result, VQ_RESULT(r.extDivergence[0])},
    {"xid", W::Result, VQ_RESULT(r.intDivergence[0])},
    {"xi2", W::Result, VQ_RESULT(r.int2Wo[0])},
    {"xe2", W::Result, VQ_RESULT(r.ext2Wo[0])},
    {"xga", W::Result, VQ_RESULT(r.gamma[0])},
    {"xip", W::Xip},
    {"xep", W::Xep},
    {"yms", W::Result, VQ_RESULT(r.m2[1])},
    {"yed", W::Result, VQ_RESULT(r.extDivergence[1])},
    {"yid", W::Result, VQ_RESULT(r.intDivergence[1])},
    {"yi2", W::Result, VQ_RESULT(r.int2Wo[1])},
    {"ye2", W::Result, VQ_RESULT(r.ext2Wo[1])},
    {"yga", W::Result, VQ_RESULT(r.gamma[1])},
    {"yip", W::Yip},
    {"yep", W::Yep},
    {"rms", W::Rms},
    {"ri2", W::Result, VQ_RESULT(r.int2Wo[2])},
    {"re2", W::Result, VQ_RESULT(r.ext2Wo[2])},
    {"red", W::Result, VQ_RESULT(r.extDivergence[2])},
    {"rid", W::Result, VQ_RESULT(r.intDivergence[2])},
    {"rga", W::Result, VQ_RESULT(r.gamma[2])},
    {"rip", W::Rip},
    {"rep", W::Rep},
    {"had", W::Had},
    {"haz", W::Result, VQ_RESULT(r.azimuth)},
    {"hla", W::Hla},
    {"hlc", W::Hlc},
    {"ptx", W::Ptx},
    {"pta", W::Pta},
    {"pit", W::Pit},
    {"pic", W::Pic},
    {"pia", W::Pia},
    {"pir", W::Pir},
    {"pts", W::Pts},
    {"pid", W::Pid},
    {"east", W::Result, VQ_RESULT(r.extAstigmatism)},
    {"iast", W::Result, VQ_RESULT(r.intAstigmatism)},
    {"easy", W::Result, VQ_RESULT(r.extWaistAsymmetry)},
    {"iasy", W::Result, VQ_RESULT(r.intWaistAsymmetry)},
    {"x2we", W::Result, VQ_RESULT(r.ext2We[0])},
    {"x2wd", W::Result, VQ_RESULT(r.int2Wd[0])},
    {"xez0", W::Result, VQ_RESULT(-r.extZo[0])},
    {"xiz0", W::Result, VQ_RESULT(r.intZo[0])},
    {"xezr", W::Result, VQ_RESULT(r.extZr[0])},
    {"xizr", W::Result, VQ_RESULT(r.intZr[0])},
    {"y2we", W::Result, VQ_RESULT(r.ext2We[1])},
    {"y2wd", W::Result, VQ_RESULT(r.int2Wd[1])},
    {"yez0", W::Result, VQ_RESULT(-r.extZo[1])},
    {"yiz0", W::Result, VQ_RESULT(r.intZo[1])},
    {"yezr", W::Result, VQ_RESULT(r.extZr[1])},
    {"yizr", W::Result, VQ_RESULT(r.intZr[1])},
    {"r2we", W::Result, VQ_RESULT(r.ext2We[2])},
    {"r2wd", W::Result, VQ_RESULT(r.int2Wd[2])},
    {"rez0", W::Result, VQ_RESULT(-r.extZo[2])},
    {"riz0", W::Result, VQ_RESULT(r.intZo[2])},
    {"rezr", W::Result, VQ_RESULT(r.extZr[2])},
    {"rizr", W::Result, VQ_RESULT(r.intZr[2])},
    {"foca", W::Foca},
    {"focuse", W::Focuse},
    {"focus", W::Focus},
    {"dig1", W::Dig1},
    {"dig2", W::Dig2},
    {"plane:", W::PlaneSet},
    {"plane", W::Plane},
    {"ptmode:", W::PtmodeSet},
    {"ptmode", W::Ptmode},
    {"ptdist:", W::PtdistSet},
    {"ptdist", W::Ptdist},
    {"rtime", W::Rtime},
    {"remote", W::Remote},
    {"smw", W::Smw},
};
// Adding or removing a row breaks the build until this count is changed too.
static_assert(sizeof(kWords) / sizeof(kWords[0]) == 90, "the protocol has 90 words");

#undef VQ_RESULT

// Compares prefixes, so whatever follows a word is ignored here: "xhello" is answered as "xh". A
// word that begins with another word must therefore stand before it in the table. "focuse"
// precedes "focus" and "plane:" precedes "plane"; the other way round, the longer one could not be
// reached. Empty text matches no row and gives null.
const Word* Match(const std::string& text) {
  for (const Word& w : kWords) {
    if (text.compare(0, std::strlen(w.text), w.text) == 0) return &w;
  }
  return nullptr;
}

// Leading blanks removed, ASCII letters in lower case.
std::string CommandText(const std::string& received) {
  // Only spaces are skipped, not tabs. A command of nothing but spaces becomes empty text, which
  // Interpret answers as unknown.
  const size_t start = received.find_first_not_of(' ');
  std::string text = start == std::string::npos ? std::string() : received.substr(start);
  // The explicit A to Z range keeps the result independent of the C locale and leaves bytes above
  // 127 as they are.
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// With "%f" a value goes out with six decimals: 12.5 becomes "12.500000".
std::string F(double v) { return vqwin::FormatC("%f", v); }
std::string D(int v) { return vqwin::FormatC("%d", v); }

// What a command needs copied besides the scalars.
enum Wants : int {
  // Bit values, so they can be combined, but ReadGuiState fills one list per call: samples win
  // over values, and values over relative values.
  kWantSamples = 1,
  kWantValues = 2,
  kWantRelValues = 4,
  kWantSecMom = 8,
};

}  // namespace

// Everything of the data sets that a command reads on the GUI thread.
struct VQRS232CommIO::GuiState {
  // The zeros here are what a command reports when ReadGuiState finds no data set to read.
  double clipLow = 0.0;
  double clipHigh = 0.0;
  double widthAdjust = 0.0;
  double wavelength = 0.0;
  float transDistance = 0.0f;
  float pointingInterval = 0.0f;
  float powerCalFactor = 0.0f;
  int pointingOption = 0;
  int pointingData = 0;
  int pointingRunning = 0;
  int profilePlane = 0;
  int powerCalibrated = 0;
  int hasSecMom = 0;
  // The current mode's pointing data (when asked for): null data set, or its lists.
  bool haveModeSet = false;
  // Number of entries in whichever list was asked for; the other list stays empty, so a reader
  // must use the one matching its request.
  int sampleCount = 0;
  std::vector<VQPointingSample> samples;
  std::vector<VQPointingValues> values;
  VQSecMomResult secMom;
};

// Collects the state in a single GUI-thread call, so the values of one command belong together.
// The lambda writes to g and uses action by reference and thus must have finished before CallOnGui
// returns. Without a data set neither the action nor the reads happen, and the defaults come back.
VQRS232CommIO::GuiState VQRS232CommIO::ReadGuiState(int wants, const std::function<void(VQSystem&)>& action) {
  GuiState g;
  VQSystem* fallback = m_live;
  vqcore::CallOnGui([&] {
    VQSystem* live = vqcore::RemoteGetSystem(0);
    if (!live) live = fallback;
    if (!live) return;
    // Runs before the reads, so the returned state already shows what the action changed in the
    // data set.
    if (action) action(*live);
    live->GetClipLevels(g.clipLow, g.clipHigh);
    live->GetWidthAdjustFactor(g.widthAdjust);
    live->GetWavelength(g.wavelength);
    live->GetTransDistance(g.transDistance);
    live->GetPointingInterval(g.pointingInterval);
    live->GetPowerCalFactor(g.powerCalFactor);
    live->GetPointingOption(g.pointingOption);
    live->GetPointingDataPresent(g.pointingData);
    g.pointingRunning = live->IsPointingRunning();
    live->GetProfilePlane(g.profilePlane);
    g.powerCalibrated = live->IsPowerCalibrated();
    g.hasSecMom = live->HasSecMomData();
    if ((wants & kWantSecMom) && g.hasSecMom == 1) live->GetSecMomResult(g.secMom);
    if (wants & (kWantSamples | kWantValues | kWantRelValues)) {
      // The lists come from the data set that RemoteGetSystem(-2) answers, while the scalars above
      // come from the live one; the two can differ. When it is null, haveModeSet stays false and
      // the lists stay empty.
      VQSystem* mode = vqcore::RemoteGetSystem(-2);
      g.haveModeSet = mode != nullptr;
      if (!mode) return;
      g.sampleCount = mode->GetPointingSampleCount();
      const int n = g.sampleCount;
      if (wants & kWantSamples) {
        g.samples.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) mode->GetPointingSample(i, g.samples[static_cast<size_t>(i)]);
      } else {
        g.values.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
          VQPointingValues& v = g.values[static_cast<size_t>(i)];
          if (wants & kWantValues) mode->GetPointingValues(i, v.angleX, v.angleY, v.transX, v.transY);
          else mode->GetPointingRelValues(i, v.angleX, v.angleY, v.transX, v.transY);
        }
      }
    }
  });
  return g;
}

// SendReply changes its argument in place, so the text is copied first. This also lets callers
// pass literals and temporaries.
void VQRS232CommIO::Reply(const std::string& text, int needsFocus, int focusValid, int crOnly) {
  std::string line = text;
  SendReply(line, needsFocus, focusValid, crOnly);
}

// Between two lines of a paced list: the pause, then any input ends the list (it is not
// interpreted). Not after the last line: there is nothing left to stop, and a read there would
// swallow the peer's next command.
bool VQRS232CommIO::ListStopped() {
  if (m_stop) return true;
  Sleep(kListPauseMs);
  if (m_stop) return true;
  // The text is tested rather than the return value: a read of only control bytes returns 0 but
  // leaves them in the text, and that input must end the list as well.
  std::string scratch;
  ReadCommand(scratch);
  return !scratch.empty() || m_stop;
}

// Runs on the session thread and sends its replies from there. The text is normalised, matched
// against the table, and the focus state is fetched once before the switch. Without an attached
// data set it returns without a reply.
int VQRS232CommIO::Interpret(const std::string& command) {
  VQSystem* live = m_live;
  if (!live) return 0;
  const std::string text = CommandText(command);
  const Word* word = Match(text);
  if (!word) {
    // Echoes the command as received, with its own case and leading blanks, not the normalised
    // text used for matching.
    Reply("Unknown Command " + command, 0, 0);
    return 0;
  }

  // These six commands send curve points. For the others a null pointer is passed, so the point
  // lists are not requested.
  const bool listsPoints = word->id == W::Xip || word->id == W::Yip || word->id == W::Rip ||
                           word->id == W::Xep || word->id == W::Yep || word->id == W::Rep;
  VQFocusResults results;
  VQFocusPoints points;
  // This one value accompanies each reply of the command, so a focus that changes while a long
  // list is being sent does not alter the later lines.
  const int focus = live->GetFocusSnapshot(results, listsPoints ? &points : nullptr);

  switch (word->id) {
    // The field is evaluated even without a focus; SendReply then replaces the number with "NO
    // FOCUS" because needsFocus is 1.
    case W::Result: Reply(F(word->field(results)), 1, focus); break;
    // Same value as "uc", but tied to a valid focus. "had", "hla" and "hlc" relate to "ad", "la"
    // and "lc" in the same way.
    case W::Hu: Reply(F(ReadGuiState(0).clipHigh), 1, focus); break;
    case W::TwoW: {
      float wo = 0.0f, we = 0.0f;
      // The call delivers two widths; only the first is sent.
      live->GetLiveExternalWidths(&wo, &we);
      Reply(F(wo), 1, focus);
      break;
    }
    case W::Az: {
      float azimuth = 0.0f;
      live->GetLiveAzimuth(&azimuth);
      Reply(F(azimuth), 0, focus);
      break;
    }
    case W::Ad: Reply(F(ReadGuiState(0).widthAdjust), 0, focus); break;
    case W::Ms:
    case W::Rms: {
      float m2 = 0.0f;
      live->GetLiveM2(&m2);
      Reply(F(m2), 1, focus);
      break;
    }
    case W::La: Reply(F(ReadGuiState(0).wavelength), 0, focus); break;
    case W::Lc: Reply(F(ReadGuiState(0).clipLow), 0, focus); break;
    case W::Uc: Reply(F(ReadGuiState(0).clipHigh), 0, focus); break;
    case W::Po: {
      float p[4] = {};
      live->GetLivePositions(&p[0], &p[1], &p[2], &p[3]);
      Reply(vqwin::FormatC("%f %f %f %f", p[0], p[1], p[2], p[3]), 0, focus);
      break;
    }
    case W::Ve: {
      std::string version;
      {
        // The lock covers just the version query and is released before the reply, so a slow
        // serial line does not hold up other users of the device. Without a device an empty line
        // is sent.
        VQDeviceLock lock;
        if (VQDevice* d = live->GetDevice()) d->GetDllVersion(version);
      }
      Reply(version, 0, focus);
      break;
    }
    case W::Id: Reply("Vantriq PC(tm)", 0, focus); break;
    case W::Xip:
    case W::Yip:
    case W::Rip: {
      // Tested here rather than left to SendReply, which would replace each line and so repeat "NO
      // FOCUS" for every point.
      if (focus != 1) {
        Reply("NO FOCUS", 0, focus);
        break;
      }
      for (int i = 0; i < VQFOCUS_POINTS; ++i) {
        const size_t n = static_cast<size_t>(i);
        // A list shorter than VQFOCUS_POINTS is filled up with zero widths, so the peer can count
        // on a fixed number of lines unless the list is stopped.
        double width = 0.0;
        if (word->id == W::Xip && n < points.widthX.size()) width = points.widthX[n];
        if (word->id == W::Yip && n < points.widthY.size()) width = points.widthY[n];
        if (word->id == W::Rip && n < points.widthR.size()) width = points.widthR[n];
        if (m_stop) break;
        Reply(vqwin::FormatC("%d %3.1f", i, width), 1, focus);
        if (i + 1 < VQFOCUS_POINTS && ListStopped()) break;
      }
      break;
    }
    case W::Xep:
    case W::Yep:
    case W::Rep: {
      if (focus != 1) {
        Reply("NO FOCUS", 0, focus);
        break;
      }
      // Axis index as in the result arrays: 0 for X, 1 for Y, 2 for R.
      const int axis = word->id == W::Xep ? 0 : (word->id == W::Yep ? 1 : 2);
      const std::vector<float>& curve = points.external[axis];
      for (int i = 0; i < VQFOCUS_POINTS; ++i) {
        // The curve is stored flat as pairs of distance and width: point 3 takes elements 6 and 7.
        // Checking n + 1 covers both elements, and a missing pair is sent as zeros.
        const size_t n = 2 * static_cast<size_t>(i);
        const double distance = n + 1 < curve.size() ? curve[n] : 0.0;
        const double width = n + 1 < curve.size() ? curve[n + 1] : 0.0;
        if (m_stop) break;
        Reply(vqwin::FormatC("%f %f", distance, width), 1, focus);
        if (i + 1 < VQFOCUS_POINTS && ListStopped()) break;
      }
      break;
    }
    case W::Had: Reply(F(ReadGuiState(0).widthAdjust), 1, focus); break;
    case W::Hla: Reply(F(ReadGuiState(0).wavelength), 1, focus); break;
    case W::Hlc: Reply(F(ReadGuiState(0).clipLow), 1, focus); break;
    case W::Ptx:
    case W::Pta: {
      const double distance = ReadGuiState(0).transDistance;
      double v[4] = {};
      ComputePointing(distance, v[0], v[1], v[2], v[3]);
      // ComputePointing delivers two angles followed by two translations, so "ptx" starts at 2 and
      // "pta" at 0. The first value ends with "\r" alone, the second with "\n\r".
      const int first = word->id == W::Ptx ? 2 : 0;
      Reply(F(v[first]), 1, focus, 1);
      Reply(F(v[first + 1]), 1, focus);
      break;
    }
    case W::Pit: {
      const GuiState g = ReadGuiState(0);
      // Without pointing data the interval is reported as zero, whatever is set.
      Reply(F(g.pointingData == 1 ? g.pointingInterval : 0.0f), 1, focus);
      break;
    }
    case W::Pic:
    case W::Pia:
    case W::Pir: {
      const int wants =
          word->id == W::Pic ? kWantSamples : (word->id == W::Pia ? kWantValues : kWantRelValues);
      const GuiState g = ReadGuiState(wants);
      if (g.pointingData == 0 || !g.haveModeSet) {
        Reply("No pointing data", 1, focus, 1);
        break;
      }
      const int count = g.sampleCount;
      // "pic" starts at the first entry, the other two at index 2. With five samples "pic" sends
      // five lines and "pia" three (indices 2, 3 and 4); with two or fewer "pia" sends just the
      // end line. There is no pause and no check for input here, so only the stop flag cuts the
      // list short.
      for (int i = word->id == W::Pic ? 0 : 2; i < count && !m_stop; ++i) {
        const size_t n = static_cast<size_t>(i);
        std::string line;
        if (word->id == W::Pic) {
          const VQPointingSample& s = g.samples[n];
          line = vqwin::FormatC("%f %f %f %f", s.frontX, s.frontY, s.rearX, s.rearY);
        } else {
          const VQPointingValues& v = g.values[n];
          line = vqwin::FormatC("%f %f %f %f", v.angleX, v.angleY, v.transX, v.transY);
        }
        // Only the last entry ends with "\n\r"; the lines before it end with "\r".
        Reply(line, 1, focus, i == count - 1 ? 0 : 1);
      }
      Reply("End of Data", 1, focus, 1);
      break;
    }
    case W::Pts:
    case W::Pid: Reply("CURRENTLY NOT SUPPORTED", 1, focus); break;
    case W::Foca: {
      double focal = 0.0;
      live->GetFocalLength(focal);
      Reply(F(focal), 0, focus);
      break;
    }
    case W::Focuse: Reply(focus == 1 ? "TRUE" : "FALSE", 0, focus); break;
    case W::Focus: {
      // Refused during a pointing run, as the program's own focus command is.
      if (ReadGuiState(0).pointingRunning) {
        Reply("BOGUS", 0, focus);
        break;
      }
      // Blocks the session thread until the run ends; no further command is read meanwhile.
      const int r = live->RunFocus();
      // A run that found its waists has new results, also when it hit a limit: read them.
      if (r == VQDEV_OK || (r >= VQDEV_FOCUSING_LIMIT && r <= VQDEV_MAXIMUM_GAMMA_LIMIT))
        live->RefreshFocusResults();
      // Only VQDEV_OK counts as success: a run that ended at a limit refreshes the results above
      // but still answers "BOGUS".
      Reply(r == VQDEV_OK ? "EXCELLENT" : "BOGUS", 0, focus);
      break;
    }
    case W::Dig1:
    case W::Dig2: {
      // "dig1" is served only in plane 0 and "dig2" only in plane 1; past these checks both send
      // the same live profile.
      const int plane = ReadGuiState(0).profilePlane;
      if (word->id == W::Dig1 && plane != 0) {
        Reply("NOT IN REFERENCE PLANE", 0, focus);
        break;
      }
      if (word->id == W::Dig2 && plane != 1) {
        Reply("NOT IN FOCAL PLANE", 0, focus);
        break;
      }
      unsigned char profile[VQSystem::kProfileSize] = {};
      // The profile is copied once before the paced sending, so all its lines belong to one
      // profile even though the list takes kListPauseMs or more per step.
      live->GetLiveProfile(profile);
      for (int i = 0; i < VQSystem::kProfileSize && !m_stop; ++i) {
        Reply(D(profile[i]), 0, focus);
        if (i + 1 < VQSystem::kProfileSize && ListStopped()) break;
      }
      break;
    }
    case W::PlaneSet: {
      if (focus != 1) {
        Reply("NO FOCUS", 0, focus);
        break;
      }
      // Index of the first character after the colon. Only that character counts: "plane:xyz"
      // moves to X, while a blank after the colon is an unknown plane.
      const size_t colon = std::strlen("plane:");
      if (text.size() <= colon) {
        Reply("NO PLANE", 1, focus);
      } else {
        const char c = text[colon];
        // Zero marks an unrecognised letter; the negative numbers are the targets handed to
        // MoveLens.
        int target = 0;
        if (c == 'x') target = -1;
        else if (c == 'y') target = -2;
        else if (c == 'r') target = -3;
        if (target == 0) {
          Reply(std::string("Unknown plane ") + c, 1, focus);
        } else {
          bool reached = false;
          // The lens is not moved during a pointing run; reached stays false and the peer gets
          // "MOVE FAILED".
          if (!ReadGuiState(0).pointingRunning) {
            live->MoveLens(target);
            // Success is judged by where the lens now stands, not by an answer of MoveLens.
            reached = target == -1   ? live->IsLensAtWaistX()
                      : target == -2 ? live->IsLensAtWaistY()
                                     : live->IsLensAtWaistR();
          }
          if (!reached) Reply("MOVE FAILED", 1, focus);
        }
      }
      // These two lines close the command after an error line too: "plane:q" gives "Unknown plane
      // q", "ACK" and "OK". Only the missing focus above leaves without them.
      Reply("ACK", 1, focus);
      Reply("OK", 1, focus);
      break;
    }
    case W::Plane: {
      const int x = live->IsLensAtWaistX();
      const int y = live->IsLensAtWaistY();
      const int r = live->IsLensAtWaistR();
      // If the lens counts as being at several waists, X is reported before Y and Y before R.
      Reply(x ? "X" : (y ? "Y" : (r ? "R" : "Unknown Plane")), 1, focus);
      Reply("OK", 1, focus);
      break;
    }
    case W::PtmodeSet: {
      if (focus != 1) {
        Reply("NO FOCUS", 0, focus);
        break;
      }
      // "ptmode:" has seven characters, so fewer than two parameter characters count as a missing
      // parameter. "ptmode:a" ends here, while "ptmode:ab" goes on and is rejected as invalid.
      if (text.size() < 9) {
        Reply("NO ABS OR REL", 0, focus);
        break;
      }
      // Only three characters are compared, so "ptmode:absolute" selects ABS.
      const std::string parameter = text.substr(7, 3);
      const int option = parameter == "abs" ? 1 : (parameter == "rel" ? 2 : 0);
      if (option == 0) {
        Reply("Error:Invalid parameter", 0, focus);
        break;
      }
      // Setting the option and telling the views happen in the same GUI-thread call, so no other
      // GUI work comes between them. The returned state is not needed.
      ReadGuiState(0, [&](VQSystem& s) {
        s.SetPointingOption(option);
        vqcore::RemoteSendToViews(VQM_PARAMCHANGED, kRowPointingOption, option);
      });
      Reply(option == 1 ? "ABS" : "REL", 0, focus);
      break;
    }
    case W::Ptmode: {
      const int option = ReadGuiState(0).pointingOption;
      // Any other option value produces no reply line at all.
      if (option == 1 || option == 2) Reply(option == 1 ? "ABS" : "REL", 1, focus);
      break;
    }
    case W::PtdistSet: {
      // The word matched with its colon, so the start position is at most the text's length:
      // substr cannot throw and gives an empty string when nothing follows.
      const std::string parameter = text.substr(std::strlen("ptdist:"), kDistanceChars);
      if (parameter.empty()) {
        Reply("NO DISTANCE", 1, focus);
        break;
      }
      const double value = vqwin::CrtAtof(parameter);
      // The finiteness test is needed for NaN, which compares false with any limit and would pass
      // the range check. Negative distances down to -99.99 are accepted.
      if (!std::isfinite(value) || std::fabs(value) > kMaxDistance) {
        Reply("Error:Invalid parameter", 1, focus);
        break;
      }
      float distance = static_cast<float>(value);
      ReadGuiState(0, [&](VQSystem&) {
        // The message carries the address of a local variable, so a receiver must read the value
        // while the send lasts and must not keep the pointer.
        vqcore::RemoteSendToViews(VQM_PARAMCHANGED, kRowTransDistance, reinterpret_cast<LPARAM>(&distance));
      });
      Reply(F(distance), 1, focus);
      break;
    }
    case W::Ptdist: Reply(F(ReadGuiState(0).transDistance), 1, focus); break;
    case W::Rtime: {
      if (focus == 0) {
        Reply("NO FOCUS\n\r", 0, focus);
        break;
      }
      const double distance = ReadGuiState(0).transDistance;
      float m2 = 0.0f, wo = 0.0f, we = 0.0f, p[4] = {};
      live->GetLiveM2(&m2);
      live->GetLiveExternalWidths(&wo, &we);
      live->GetLivePositions(&p[0], &p[1], &p[2], &p[3]);
      double angles[4] = {}, translations[4] = {};
      // The two calls each read the live positions afresh. The angles sent come from the first,
      // the translations (elements 2 and 3) from the second, so they may stem from different
      // readings.
      ComputePointing(distance, angles[0], angles[1], angles[2], angles[3]);
      ComputePointing(distance, translations[0], translations[1], translations[2], translations[3]);
      const double lines[] = {
          m2, wo, p[0], p[1], p[2], p[3], angles[0], angles[1], translations[2], translations[3]};
      for (size_t i = 0; i < 10; ++i) Reply(F(lines[i]), 1, focus, i < 9 ? 1 : 0);
      break;
    }
    case W::Remote: {
      // Calibration is checked before focus, so a peer lacking both is told "NO CALIBRATION".
      GuiState g = ReadGuiState(0);
      if (!g.powerCalibrated) {
        Reply("NO CALIBRATION", 0, focus);
        break;
      }
      if (focus != 1) {
        Reply("NO FOCUS", 0, focus);
        break;
      }
      // Streams lines until the stop flag is set or the peer sends anything; that input only ends
      // the stream and is not interpreted. The first pass uses the state read for the checks,
      // later passes read it again so that a changed distance or calibration factor takes effect.
      // The focus is not checked again.
      for (bool first = true; !m_stop; first = false) {
        if (!first) g = ReadGuiState(0);
        float m2 = 0.0f, wo = 0.0f, we = 0.0f, counts = 0.0f;
        live->GetLiveM2(&m2);
        live->GetLiveExternalWidths(&wo, &we);
        double v[4] = {};
        ComputePointing(g.transDistance, v[0], v[1], v[2], v[3]);
        live->GetLivePower(&counts);
        const float power = counts * g.powerCalFactor;
        Reply(vqwin::FormatC("%f\t%f\t%f\t%f\t%f\t%f\t%f", m2, wo, v[0], v[1], v[2], v[3], power), 0, focus);
        std::string scratch;
        ReadCommand(scratch);
        if (!scratch.empty()) break;
      }
      break;
    }
    case W::Smw: {
      const GuiState g = ReadGuiState(kWantSecMom);
      if (g.hasSecMom != 1) {
        Reply("NO SECOND MOMENT", 1, focus);
        break;
      }
      const VQSecMomResult& s = g.secMom;
      // The table matched only "smw"; the first six characters select the value. An unrecognised
      // ending gets no reply.
      if (text.compare(0, 6, "smwthc") == 0) {
        Reply(D(s.width), 1, focus);
      } else if (text.compare(0, 6, "smwthi") == 0) {
        Reply(F(s.keConvFactor[VQSecMomResult::kInternal]), 1, focus);
      } else if (text.compare(0, 6, "smwthe") == 0) {
        Reply(F(s.keConvFactor[VQSecMomResult::kExternal]), 1, focus);
      } else if (text.compare(0, 6, "smwfmd") == 0 || text.compare(0, 6, "smwfma") == 0) {
        // The sixth character tells the two profile commands apart: 'd' sends the raw profile, 'a'
        // the adjusted one.
        const std::vector<int>& profile = text[5] == 'd' ? s.raw : s.adjusted;
        for (size_t i = 0; i < profile.size() && !m_stop; ++i) {
          Reply(D(profile[i]), 0, focus);
          if (i + 1 < profile.size() && ListStopped()) break;
        }
      }
      break;
    }
  }
  return 0;
}

void VQRS232CommIO::ComputePointing(double distance, double& angleX, double& angleY, double& transX,
                                    double& transY) {
  // Cleared first, so a caller gets zeros when no data set is attached.
  angleX = angleY = transX = transY = 0.0;
  VQSystem* live = m_live;
  if (!live) return;
  double focal = 0.0;
  float zo = 0.0f, zr = 0.0f;
  VQPointingSample now;
  live->GetFocalLength(focal);
  live->GetInternalZoZrR(zo, zr);
  live->GetLivePositions(&now.frontX, &now.frontY, &now.rearX, &now.rearY);
  // Lengths are scaled by 0.001 for the formula, which works in metres. This product is kept in
  // single precision and widened only at the call.
  const float zo2 = zo * 0.001f;
  const double f = focal * 0.001;
  // Positions from the sensor centres (no references), as the pointing run takes them.
  static const float kNoReferences[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  double rx = 0.0, ry = 0.0, fx = 0.0, fy = 0.0;
  VQPointingCalc::SampleMetres(now, kNoReferences, rx, ry, fx, fy);
  // The returned bits for undefined axes are dropped here, so the caller gets the numbers without
  // that information.
  PointingMath(zo2, f, distance, rx, ry, fx, fy, angleX, angleY, transX, transY);
  // Back from radians and metres to mrad and mm: 0.0005 rad becomes 0.5.
  angleX *= 1000.0;
  angleY *= 1000.0;
  transX *= 1000.0;
  transY *= 1000.0;
}

int VQRS232CommIO::PointingMath(double zo2, double f, double distance, double rx, double ry, double fx,
                                double fy, double& angleX, double& angleY, double& transX, double& transY) {
  double h1 = 0.0;
  // h1 is fetched here instead of being passed in, so even a caller that supplies all the other
  // inputs depends on the attached data set. Without one, h1 enters the formula as zero.
  if (m_live) m_live->GetRH1b(h1);
  return VQPointingCalc::TwoPlaneFormula(zo2, f, distance, h1, rx, ry, fx, fy, angleX, angleY, transX,
                                         transY);
}

// Data sets in the states the remote protocol answers differently for, on a scripted device,
// and a view manager stand-in for the server's calls to the views.
#pragma once

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "core/VQRemoteSession.h"
#include "core/VQSystem.h"
#include "resources/ids_strings.h"
#include "shell/VQMessages.h"
#include "tests/core/test_system_fakes.h"

namespace vqtest {

struct FixtureState {
  bool device = true;
  bool results = false;     // a focus run with results, the lens at the R waist
  bool pointing = false;    // five pointing samples with their values
  bool secMom = false;      // second-moment results
  bool calibrated = false;  // power calibration, factor 0.5
  int profilePlane = 0;
  bool pointingRunning = false;
  bool liveReadings = true;  // the data-grabber thread fills the live readings
};

// The scripted values.
inline VQFocusResults FixtureResults() {
  VQFocusResults r;
  r.azimuth = 12.5;
  r.focalLength = 100.0;
  for (int a = 0; a < 3; ++a) {
    r.m2[a] = 1.1 + 0.1 * a;
    r.ext2Wo[a] = 1.01 + 0.01 * a;
    r.ext2We[a] = 2.01 + 0.01 * a;
    r.extZo[a] = -(0.4 + 0.1 * a);
    r.extZr[a] = 0.7 + 0.1 * a;
    r.extDivergence[a] = 0.51 + 0.01 * a;
    r.gamma[a] = 1000.0 + 100.0 * a;
    r.h1[a] = 1.25 + 1.25 * a;
    r.zoStar[a] = 0.1 + 0.1 * a;
    r.int2Wo[a] = 0.031 + 0.001 * a;
    r.int2Wd[a] = 0.061 + 0.001 * a;
    r.intZo[a] = 50.0 + a;
    r.intZr[a] = 3.0 + a;
    r.intDivergence[a] = 4.1 + 0.1 * a;
  }
  r.extDivAsymmetry = 1.02;
  r.extAstigmatism = -3.5;
  r.extWaistAsymmetry = 0.98;
  r.intAstigmatism = 2.25;
  r.intWaistAsymmetry = 1.05;
  r.intDivAsymmetry = 1.07;
  return r;
}

constexpr float kFixturePositions[4] = {1000.7f, -2000.2f, 500.9f, 300.4f};
constexpr float kFixtureScaled[4] = {0.5f, 0.52f, 0.7f, 0.72f};

class Fixture {
 public:
  explicit Fixture(FixtureState state = FixtureState()) : m_state(state) {
    if (!state.device) return;
    dev = new FakeDevice(&sys);
    dev->azimuth = 33.25f;
    for (int i = 0; i < 4; ++i) dev->positions[i] = kFixturePositions[i];
    for (int i = 0; i < 4; ++i) dev->scaled[i] = kFixtureScaled[i];
    dev->power = 800.0f;
    for (int i = 0; i < VQSystem::kProfileSize; ++i) dev->profile[i] = static_cast<unsigned char>(i % 256);
    dev->results = FixtureResults();
    dev->points.waistLocation[0] = 700;
    dev->points.waistLocation[1] = 1800;
    dev->points.waistLocation[2] = 2500;
    for (int i = 0; i < VQFOCUS_POINTS; ++i) {
      dev->points.widthX[i] = static_cast<uint16_t>(i);
      dev->points.widthY[i] = static_cast<uint16_t>(2 * i);
      dev->points.widthR[i] = static_cast<uint32_t>(3 * i + 70000);
      for (int a = 0; a < 3; ++a) {
        dev->points.external[a][2 * i] = 0.001f * i;
        dev->points.external[a][2 * i + 1] = 0.5f + 0.25f * a;
      }
    }
    for (int i = 0; i < VQSecMomResult::kAdjustedSize; ++i) dev->secMom.adjusted[i] = 1000 + i;
    dev->secMom.width = 7;
    dev->secMom.keConvFactor[VQSecMomResult::kInternal] = 1.5;
    dev->secMom.keConvFactor[VQSecMomResult::kExternal] = 2.75;
    sys.AttachDevice(dev);

    float step = 2.0f;
    sys.SetWavelength(632.8, &step, 0);
    if (state.profilePlane != 0) sys.SelectProfilePlane(state.profilePlane);
    if (state.results) {
      sys.RunFocus();
      sys.RefreshFocusResults();
      sys.MoveLens(-3);
    }
    if (state.secMom) {
      unsigned char raw[VQSystem::kProfileSize];
      for (int i = 0; i < VQSystem::kProfileSize; ++i) raw[i] = static_cast<unsigned char>(255 - i % 256);
      sys.SetSecMomProfile(raw);
      sys.AcquireSecondMoments();
    }
    if (state.calibrated) {
      sys.SetPowerCalibrated(1);
      sys.SetPowerCalFactor(0.5f);
    }
    if (state.liveReadings) {
      sys.StartDataGrabber();
      WaitUntil([&] {
        float a = 0.0f;
        sys.GetLiveAzimuth(&a);
        return a == 33.25f;
      });
      float s[4];
      sys.GetLiveScaledPositions(&s[0], &s[1], &s[2], &s[3]);  // the live beam values, as a view tick does
    }
  }
  // Applies what needs no device too.
  void Finish() {
    if (m_state.pointing) {
      sys.SetPointingSampleCount(5);
      for (int i = 0; i < 5; ++i) {
        sys.SetPointingSample(i, VQPointingSample{100.5f + i, -200.25f - i, 50.125f + i, 25.0f * i});
        sys.SetPointingValues(i, 0.001f * i, -0.002f * i, 0.003f * i, 0.004f * i);
        sys.SetPointingRelValues(i, 0.5f * i, 0.25f * i, -0.125f * i, 1.0f * i);
      }
      sys.SetPointingDataPresent(1);
      sys.SetPointingInterval(0.2f);
    }
    if (m_state.pointingRunning) sys.SetPointingRunning(1);
  }

  QuickSleeps quick;  // grabber passes come quickly
  VQSystem sys;
  FakeDevice* dev = nullptr;  // owned by sys

 private:
  FixtureState m_state;
};

inline std::unique_ptr<Fixture> MakeFixture(FixtureState state) {
  auto f = std::make_unique<Fixture>(state);
  f->Finish();
  return f;
}

// The view manager as far as the server reaches it: the live data set, the current mode's
// (the live one unless set), and views that keep what they were sent; the pointing views'
// answer to a translation distance (they store it) is played here.
class FakeViews {
 public:
  struct Sent {
    UINT message;
    WPARAM row;
    double value;  // the int, or the float the pointer shows
  };

  explicit FakeViews(VQSystem* live, VQSystem* mode = nullptr) : m_live(live), m_mode(mode ? mode : live) {
    vqcore::RemoteHost host;
    host.getSystem = [this](int which) -> VQSystem* {
      std::lock_guard<std::mutex> lock(m_mutex);
      return which == 0 ? m_live : (which == -2 ? m_mode : nullptr);
    };
    host.sendToViews = [this](UINT message, WPARAM row, LPARAM value) {
      double v = static_cast<double>(value);
      if (row == IDS_HELP_PT_DISTANCE) {
        const float distance = *reinterpret_cast<const float*>(value);
        v = distance;
        m_live->SetTransDistance(distance);
      }
      std::lock_guard<std::mutex> lock(m_mutex);
      m_sent.push_back(Sent{message, row, v});
    };
    m_previous = vqcore::SetRemoteHost(host);
  }
  ~FakeViews() { vqcore::SetRemoteHost(m_previous); }

  void SetMode(VQSystem* mode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mode = mode;
  }
  std::vector<Sent> TakeSent() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Sent> s;
    s.swap(m_sent);
    return s;
  }

 private:
  std::mutex m_mutex;
  VQSystem* m_live;
  VQSystem* m_mode;
  std::vector<Sent> m_sent;
  vqcore::RemoteHost m_previous;
};

}  // namespace vqtest

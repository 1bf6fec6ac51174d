// The focus data of a data set used from two threads: the focus operations do their device
// work outside the focus-data lock, so readers get the stored data while a scan or a lens
// move runs; stores and copies are whole (no copy mixes two runs). Run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "core/VQSystem.h"
#include "tests/core/test_system_fakes.h"

namespace {

class FocusLock : public ::testing::Test {
 protected:
  FocusLock() : dev(new FakeDevice(&sys)) {
    sys.AttachDevice(dev);
    dev->points.waistLocation[0] = 700;
    dev->points.waistLocation[1] = 1800;
    dev->points.waistLocation[2] = 2500;
    dev->results.ext2Wo[0] = 1.2;
    dev->results.h1[2] = 4.5;
  }

  // Everything a view or the remote server reads of the focus data and what the focus
  // operations set.
  void ReadEverything() {
    VQFocusResults r;
    VQFocusPoints p;
    sys.GetFocusResults(r);
    sys.GetFocusPoints(p);
    if (sys.GetFocusSnapshot(r, &p)) {
      EXPECT_EQ(r.error, p.error);
    }
    double a = 0, b = 0;
    int i = 0, j = 0;
    float f = 0, g = 0, h = 0;
    sys.GetPropFullScales(a, b);
    sys.GetPropScaleLimits(a, b);
    sys.GetPropManualScale(i, j);
    sys.GetPropCursor(i, j);
    sys.GetFocalLength(a);
    sys.GetRH1b(a);
    sys.GetInternalZoZrR(f, g);
    sys.GetExternalZo(f, g, h);
    sys.GetAzimuth(f);
    sys.GetFocusScanRange(f, g);
    i = sys.HasResults() + sys.HasFocusPoints() + sys.IsLensAtWaistX() + sys.IsLensAtWaistY() +
        sys.IsLensAtWaistR() + sys.IsXWaistAtRWaist() + sys.IsYWaistAtRWaist();
    i += sys.IsPowerCalibrated() + sys.IsAlignLive() + sys.IsProfileLive() + sys.IsPowerDensityLive() +
         sys.HasPointingData() + sys.HasSecMomData();
    sys.GetPowerCalFactor(f);
    sys.GetPowerCalPower(f);
    sys.GetPowerCalUnit(i);
    sys.GetClipLevels(a, b);
    sys.GetWidthAdjustFactor(a);
    unsigned char type = 0;
    sys.GetKEConversion(type, a);
    std::string text;
    sys.GetInfoText(13, text);
    sys.GetInfoText(15, text);
    float s[4];
    sys.GetLiveScaledPositions(&s[0], &s[1], &s[2], &s[3]);
    sys.GetLiveM2(&f);
  }

  VQSystem sys;
  FakeDevice* dev;  // owned by sys
};

TEST_F(FocusLock, ReadersAreNotHeldByTheDeviceWork) {
  struct Case {
    const char* name;
    const char* deviceCall;  // the call during which the readers run
    std::function<void(VQSystem&)> operation;
  };
  const Case cases[] = {
      {"RunFocus", "RunFocus", [](VQSystem& s) { s.RunFocus(); }},
      {"RunFocus reads the points", "GetFocusData", [](VQSystem& s) { s.RunFocus(); }},
      {"RefitFocus", "GetFocusResults", [](VQSystem& s) { s.RefitFocus(); }},
      {"RefreshFocusResults", "GetFocusResults", [](VQSystem& s) { s.RefreshFocusResults(); }},
      {"MoveLens", "MoveLens", [](VQSystem& s) { s.MoveLens(-3); }},
      {"ResetResults", "SetClipLevels", [](VQSystem& s) { s.ResetResults(); }},
  };
  sys.RunFocus();  // results to refresh and a waist to move to
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mutex m;
    std::condition_variable cv;
    bool inCall = false, release = false;
    {
      auto lock = dev->Lock();
      dev->onCall = [&](const std::string& op) {
        if (op != c.deviceCall) return;
        std::unique_lock<std::mutex> l(m);
        inCall = true;
        cv.notify_all();
        cv.wait_for(l, std::chrono::seconds(5), [&] { return release; });
      };
    }
    std::thread worker([&] { c.operation(sys); });
    {
      std::unique_lock<std::mutex> l(m);
      ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(5), [&] { return inCall; }));
    }
    // The readers answer while the device call is still in progress.
    auto readers = std::async(std::launch::async, [&] { ReadEverything(); });
    EXPECT_EQ(std::future_status::ready, readers.wait_for(std::chrono::seconds(5)));
    {
      std::lock_guard<std::mutex> l(m);
      release = true;
    }
    cv.notify_all();
    worker.join();
    readers.wait();
    auto lock = dev->Lock();
    dev->onCall = nullptr;
  }
}

TEST_F(FocusLock, OperationsOnAWorkerWhileTheViewsRead) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) {
      {
        auto lock = dev->Lock();
        dev->answers["RunFocus"] = i % 3 == 0 ? 7 : (i % 3 == 1 ? 26 : 0);
        dev->results.ext2Wo[0] = 1.0 + i;
      }
      sys.RunFocus();
      sys.RefreshFocusResults();
      sys.MoveLens(i % 2 ? -3 : -1);
      if (i % 5 == 0) sys.RefitFocus();
      if (i % 7 == 0) sys.ResetResults();
    }
    done = true;
  });
  int reads = 0;
  while (!done) {
    ReadEverything();
    sys.SetPropCursor(1, 1);
    sys.SetPropFullScales(2.0, 3.0);
    ++reads;
  }
  worker.join();
  EXPECT_GT(reads, 0);
}

}  // namespace

// The data-grabber thread against a scripted device: readings flow to the front buffer,
// a lost line ends the thread, drops the device and posts command 16000 once, a failed
// profile read keeps the last good profile, and destruction joins the thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "core/VQSystem.h"
#include "tests/core/test_system_fakes.h"

namespace {

class Grabber : public ::testing::Test {
 protected:
  Grabber() : sys(new VQSystem), dev(new FakeDevice(sys.get())), deleted(dev->DeletedFlag()) {
    sys->AttachDevice(dev);
  }

  void Set(float azimuth, unsigned char profileByte) {
    auto lock = dev->Lock();
    dev->azimuth = azimuth;
    std::memset(dev->profile, profileByte, sizeof dev->profile);
  }
  bool FrontAzimuthIs(float azimuth) {
    float a = -1;
    sys->GetLiveAzimuth(&a);
    return a == azimuth;
  }

  RecordingSink sink;
  QuickSleeps quick;
  std::unique_ptr<VQSystem> sys;
  FakeDevice* dev;  // owned by sys; gone once *deleted is 1
  std::shared_ptr<std::atomic<int>> deleted;
};

TEST_F(Grabber, ReadingsFollowTheDevice) {
  {
    auto lock = dev->Lock();
    const float positions[4] = {10, -20, 30, -40};
    const float scaled[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    std::copy(positions, positions + 4, dev->positions);
    std::copy(scaled, scaled + 4, dev->scaled);
    dev->power = 1234;
  }
  Set(12.5f, 77);
  float a = -1;
  sys->GetLiveAzimuth(&a);
  EXPECT_EQ(0.0f, a);  // before the first exchange the front buffer holds zeros
  sys->StartDataGrabber();
  ASSERT_TRUE(WaitUntil([&] { return FrontAzimuthIs(12.5f); }));
  float p[4], s[4], power = 0;
  unsigned char profile[500];
  EXPECT_EQ(0, sys->GetLivePositions(&p[0], &p[1], &p[2], &p[3]));
  EXPECT_EQ(0, sys->GetLiveScaledPositions(&s[0], &s[1], &s[2], &s[3]));
  EXPECT_EQ(0, sys->GetLivePower(&power));
  EXPECT_EQ(0, sys->GetLiveProfile(profile));
  EXPECT_EQ(-40.0f, p[3]);
  EXPECT_EQ(0.3f, s[2]);
  EXPECT_EQ(1234.0f, power);
  EXPECT_EQ(77, profile[499]);

  Set(-3.0f, 5);
  ASSERT_TRUE(WaitUntil([&] { return FrontAzimuthIs(-3.0f); }));
  sys->GetLiveProfile(profile);
  EXPECT_EQ(5, profile[0]);
  // Other answers than a lost line are ignored; the thread keeps running.
  {
    auto lock = dev->Lock();
    dev->answers["GetAzimuth"] = 2;
    dev->azimuth = 8.0f;
  }
  ASSERT_TRUE(WaitUntil([&] { return FrontAzimuthIs(8.0f); }));

  sys.reset();  // joins the thread after its current pass
  EXPECT_EQ(1, deleted->load());
  EXPECT_TRUE(sink.Posts().empty());
}

TEST_F(Grabber, FailedProfileReadKeepsTheLastGoodProfile) {
  Set(1.0f, 40);
  sys->StartDataGrabber();
  ASSERT_TRUE(WaitUntil([&] { return FrontAzimuthIs(1.0f); }));
  {
    auto lock = dev->Lock();
    dev->answers["GetProfile"] = 2;
  }
  // Two more passes: each of the two buffers has been filled once since the failure.
  for (float azimuth : {2.0f, 3.0f, 4.0f}) {
    Set(azimuth, 99);
    ASSERT_TRUE(WaitUntil([&] { return FrontAzimuthIs(azimuth); }));
    unsigned char profile[500];
    sys->GetLiveProfile(profile);
    ASSERT_EQ(40, profile[250]) << azimuth;
  }
}

TEST_F(Grabber, LostLineEndsTheThreadDropsTheDeviceAndPostsOnce) {
  Set(1.0f, 0);
  sys->StartDataGrabber();
  ASSERT_TRUE(WaitUntil([&] { return FrontAzimuthIs(1.0f); }));
  {
    // The line goes at the positions read of a pass whose azimuth was already read.
    auto lock = dev->Lock();
    dev->azimuth = 2.0f;
    dev->answers["GetPositions"] = 24;
  }
  ASSERT_TRUE(WaitUntil([&] { return deleted->load() == 1 && !sink.Posts().empty(); }));
  EXPECT_EQ(nullptr, sys->GetDevice());
  EXPECT_TRUE(FrontAzimuthIs(1.0f));  // no exchange after the failed pass
  const auto posts = sink.Posts();
  ASSERT_EQ(1u, posts.size());
  EXPECT_EQ(reinterpret_cast<HWND>(0x1234), posts[0].window);
  EXPECT_EQ(WM_COMMAND, posts[0].message);
  EXPECT_EQ(16000u, posts[0].wParam);
  EXPECT_EQ(0, posts[0].lParam);

  // From now on the data set takes its no-device paths.
  EXPECT_EQ(5, sys->RunFocus());
  EXPECT_EQ(5, sys->RefitFocus());
  EXPECT_EQ(2, sys->RefreshFocusResults());
  EXPECT_EQ(2, sys->AcquireSecondMoments());
  float step = 2.0f;
  EXPECT_EQ(2, sys->SetWavelength(632.8, &step, 0));
  sys->SetGain(3);
  int gain = 0;
  sys->GetGain(gain);
  EXPECT_EQ(1, gain);
  float a = -1;
  EXPECT_EQ(0, sys->GetLiveAzimuth(&a));  // the views keep the last reading
  EXPECT_EQ(1.0f, a);

  sys.reset();  // the thread has ended already: nothing to wait for
  EXPECT_EQ(1u, sink.Posts().size());
}

TEST_F(Grabber, DroppedLineOnEveryFirstReadEndsTheThread) {
  for (const char* op : {"GetAzimuth", "GetScaledPositions"}) {
    SCOPED_TRACE(op);
    auto s = std::make_unique<VQSystem>();
    auto* d = new FakeDevice(s.get());
    auto gone = d->DeletedFlag();
    d->answers[op] = 22;
    s->AttachDevice(d);
    const size_t before = sink.Posts().size();
    s->StartDataGrabber();
    ASSERT_TRUE(WaitUntil([&] { return gone->load() == 1 && sink.Posts().size() == before + 1; }));
    EXPECT_EQ(nullptr, s->GetDevice());
  }
}

TEST_F(Grabber, DestroyingWhileTheDeviceIsLostDoesNotHang) {
  // The line drops in the very pass during which the data set is destroyed.
  {
    auto lock = dev->Lock();
    dev->onCall = [this](const std::string& op) {
      if (op == "GetPower") dev->answers["GetAzimuth"] = 22;
    };
  }
  sys->StartDataGrabber();
  sys.reset();
  EXPECT_EQ(1, deleted->load());
  EXPECT_LE(sink.Posts().size(), 1u);
}

}  // namespace

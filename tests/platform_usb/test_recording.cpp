// The recording, fault-injecting wrapper: its log lines, its counters and its fault script.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/usb/recording.h"

namespace {

// Answers vendor IN requests with bytes 0x11, 0x22, ...; counts what reaches it.
class Inner : public vqusb::Driver {
 public:
  // Counts Ioctl calls only; opens and closes are not included.
  int calls = 0;
  bool Open() override { return true; }
  void Close() override {}
  bool Ioctl(DWORD code, const void*, DWORD, void* out, DWORD outLen, DWORD* returned) override {
    ++calls;
    // Returns before the output is touched, so *returned keeps its old value for this code.
    if (code == vqusb::kIoctlStopIsoStream) return true;
    uint8_t* o = static_cast<uint8_t*>(out);
    // A read of 13680 bytes gives 13680 - 114 = 13566. The buffer must hold at least one packet of
    // 114, or the unsigned difference wraps around.
    DWORD n = code == vqusb::kIoctlReadIsoBuffer ? outLen - 114 : outLen;  // one packet short
    // The test of o lets calls without an output buffer pass. The pattern is cut to one byte: the
    // 15th is 0xFF, the 16th 0x110 and so 0x10.
    for (DWORD i = 0; i < n && o; ++i) o[i] = static_cast<uint8_t>(0x11 * (i + 1));
    *returned = n;
    return true;
  }
};

// Sends a request straight to a driver, with no handle between. The returned length is not asked
// for.
bool Vendor(vqusb::Driver& d, uint8_t dir, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
            DWORD len) {
  vqusb::VendorRequest r;
  r.direction = dir;
  r.request = request;
  r.value = value;
  r.index = index;
  return vqusb::SendVendorRequest(d, r, data, len, nullptr);
}

TEST(Recording, OneLinePerCallInEveryForm) {
  auto inner = std::make_shared<Inner>();
  vqusb::RecordingDriver rec(inner);
  uint8_t data[16] = {0xAD};
  DWORD got = 0;

  ASSERT_TRUE(rec.Open());
  Vendor(rec, vqusb::kDirectionIn, 0xB9, 0, 0, data, 2);
  // The IN request before this one wrote 0x11 into data[0], so the byte to send is set again.
  data[0] = 0xAD;
  Vendor(rec, vqusb::kDirectionOut, 0xA3, 0xA020, 0x00AD, data, 1);
  // The 18 bytes asked for are cut to the 16 of the buffer, which is why the line says "len=16 ->
  // 16".
  rec.Ioctl(vqusb::kIoctlGetDeviceDescriptor, nullptr, 0, data, 18 > sizeof data ? sizeof data : 18, &got);
  uint32_t pipe = 2;
  rec.Ioctl(vqusb::kIoctlResetPipe, &pipe, 4, nullptr, 0, &got);
  uint8_t iso[20];
  // The block holds the defaults of IsoControl, and these are the numbers in the "isostart" line.
  vqusb::EncodeIsoControl(vqusb::IsoControl{}, iso);
  rec.Ioctl(vqusb::kIoctlStartIsoStream, iso, 20, nullptr, 0, &got);
  // 120 packets of 114 bytes make 13680.
  std::vector<uint8_t> buffer(13680);
  rec.Ioctl(vqusb::kIoctlReadIsoBuffer, iso, 20, buffer.data(), 13680, &got);
  rec.Ioctl(vqusb::kIoctlStopIsoStream, nullptr, 0, nullptr, 0, &got);
  // A code the recorder has no form for is logged as a plain number with both lengths.
  rec.Ioctl(0x222000, nullptr, 0, nullptr, 0, &got);
  rec.Close();

  // "->" is followed by what came back, the bytes or their count, and "<-" by the bytes sent.
  std::vector<std::string> expected = {
      "open",
      "vendor IN B9 v=0000 i=0000 len=2 -> 1122",
      "vendor OUT A3 v=A020 i=00AD len=1 <- AD",
      "descriptor len=16 -> 16",
      "resetpipe 2",
      "isostart pipe=2 size=102 count=120 frames=10 buffers=4",
      "isoread len=13680 -> 13566",
      "isostop",
      "ioctl 0x00222000 in=0 out=0",
      "close",
  };
  EXPECT_EQ(rec.Lines(), expected);
  // With false the answer is left out, so request sequences can be compared whatever the device
  // replied.
  EXPECT_EQ(rec.Lines(false)[1], "vendor IN B9 v=0000 i=0000 len=2");
  EXPECT_EQ(rec.Opens(), 1);
  EXPECT_EQ(rec.Closes(), 1);
  EXPECT_EQ(rec.OpenNow(), 0);

  auto calls = rec.Calls();
  ASSERT_TRUE(calls[2].vendor);
  // Calls are numbered from 0 with the open included: open, IN, OUT. Entry 2 is therefore the OUT
  // request.
  EXPECT_EQ(calls[2].request.value, 0xA020);
  EXPECT_EQ(calls[2].data, std::vector<uint8_t>{0xAD});
}

TEST(Recording, ScriptFailsTheChosenCallsWithoutPassingThemOn) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to a plain function pointer.
    void (*script)(vqusb::RecordingDriver&);
    std::vector<bool> okB9;  // answers of five B9 requests with one B2 between the 2nd and the 3rd
  };
  const Case cases[] = {
      {"2nd call",
       [](vqusb::RecordingDriver& r) { r.FailNth(vqusb::CallMatch::AnyCall(), 2); },
       {true, false, true, true, true}},
      {"3rd B9 on",
       [](vqusb::RecordingDriver& r) { r.FailFrom(vqusb::CallMatch::Request(0xB9), 3); },
       {true, true, false, false, false}},
      {"every B9 IN",
       [](vqusb::RecordingDriver& r) { r.FailAll(vqusb::CallMatch::Request(0xB9, 1)); },
       {false, false, false, false, false}},
      {"B9 OUT only",
       [](vqusb::RecordingDriver& r) { r.FailAll(vqusb::CallMatch::Request(0xB9, 0)); },
       {true, true, true, true, true}},
      {"every ioctl",
       [](vqusb::RecordingDriver& r) { r.FailAll(vqusb::CallMatch::Code(vqusb::kIoctlVendorRequest)); },
       {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    auto inner = std::make_shared<Inner>();
    vqusb::RecordingDriver rec(inner);
    c.script(rec);
    std::vector<bool> ok;
    uint8_t data[2];
    int failed = 0;
    for (int i = 0; i < 5; ++i) {
      // This request falls between the second and the third B9. "3rd B9 on" must not count it,
      // while AnyCall does.
      if (i == 2) Vendor(rec, 1, 0xB2, 200, 1, data, 2);
      // Clears the error, so that one left by an earlier failure cannot satisfy the check below.
      SetLastError(0);
      bool answer = Vendor(rec, 1, 0xB9, 0, 0, data, 2);
      if (!answer) {
        ++failed;
        EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE) << c.name;
      }
      ok.push_back(answer);
    }
    // the 2nd call of "2nd call" is the second B9; the B2 is the third call
    EXPECT_EQ(ok, c.okB9) << c.name;
    // No open was recorded here, so entry 2 is the B2 request. Only the "every ioctl" script fails
    // it.
    int b2Failed = rec.Calls()[2].ok ? 0 : 1;
    // Six requests are made and an injected failure does not reach the inner driver. For "3rd B9
    // on" that leaves 6 - 3 - 0 = 3, for "every ioctl" 6 - 5 - 1 = 0.
    EXPECT_EQ(inner->calls, 6 - failed - b2Failed) << c.name;
  }
}

TEST(Recording, VanishedDeviceFailsEveryLaterOpenAndCall) {
  auto inner = std::make_shared<Inner>();
  vqusb::RecordingDriver rec(inner);
  // Counts opens only and replaces the usual error code with the one given.
  rec.FailFrom(vqusb::CallMatch::Opens(), 3, ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(rec.Open());
  EXPECT_TRUE(rec.Open());
  EXPECT_FALSE(rec.Open());
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(rec.Open());
  // Opens counts the successful ones; the failed ones have their own counter.
  EXPECT_EQ(rec.Opens(), 2);
  EXPECT_EQ(rec.FailedOpens(), 2);
  EXPECT_EQ(rec.Lines().back(), "open FAIL injected");

  rec.ClearFaults();
  EXPECT_TRUE(rec.Open());
  // Acts at once and on every kind of call, with its own error code, whereas the script above
  // concerned opens only.
  rec.Vanish();
  uint8_t data[2];
  EXPECT_FALSE(Vendor(rec, 1, 0xB9, 0, 0, data, 2));
  EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_FALSE(rec.Open());
  EXPECT_EQ(inner->calls, 0);
  // The failed open after it added the last line, so the request is the one before.
  EXPECT_EQ(rec.Lines()[rec.Lines().size() - 2], "vendor IN B9 v=0000 i=0000 len=2 FAIL injected");
}

}  // namespace

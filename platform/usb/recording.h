// A driver that wraps another one, records every call and fails calls on a script.
//
// Tests put it in front of a backend (SetDriver(recorder)) to see the exact requests a
// command sends, to count opens and closes (leak checks) and to inject failures: the
// n-th call of a kind, every call with a given request, every open from the n-th on
// (the device vanished). A failed call is not passed on to the wrapped driver.
//
// Text form of a call (one line, used by golden traces):
//   open | open FAIL | close
//   vendor IN B9 v=0000 i=0000 len=2 -> C800        (the bytes answered, hex)
//   vendor OUT A3 v=A020 i=00AD len=1 <- AD         (the bytes sent, hex)
//   descriptor len=18 -> 18
//   resetpipe 2
//   isostart pipe=2 size=102 count=120 frames=10 buffers=4
//   isostop
//   isoread len=13680 -> 13680
//   ioctl 0x00222000 in=0 out=0                      (a code the driver does not publish)
// A failed call ends in " FAIL" (" FAIL injected" when the script failed it) instead of
// its answer; Lines(false) leaves the data bytes out.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/usb/driver.h"

namespace vqusb {

struct CallRecord {
  enum class Kind { Open, Close, Ioctl };
  Kind kind = Kind::Ioctl;
  DWORD code = 0;         // control code (Ioctl)
  bool vendor = false;    // a vendor request whose block could be read
  VendorRequest request;  // valid when vendor
  DWORD inLen = 0;
  DWORD outLen = 0;           // for a vendor request: the data length
  std::vector<uint8_t> in;    // the input block (Ioctl)
  std::vector<uint8_t> data;  // vendor OUT: bytes sent; vendor IN: bytes answered
  bool ok = false;
  bool injected = false;  // failed by the script
  DWORD returned = 0;
};

// Which calls a fault rule counts and fails.
struct CallMatch {
  enum class Kind { Any, Open, Ioctl, Code, Request };
  Kind kind = Kind::Any;
  DWORD code = 0;
  uint8_t request = 0;
  int direction = -1;  // -1 either, else kDirectionIn / kDirectionOut

  static CallMatch AnyCall() { return {}; }
  static CallMatch Opens() { return {Kind::Open, 0, 0, -1}; }
  static CallMatch AnyIoctl() { return {Kind::Ioctl, 0, 0, -1}; }
  static CallMatch Code(DWORD c) { return {Kind::Code, c, 0, -1}; }
  static CallMatch Request(uint8_t r, int dir = -1) { return {Kind::Request, kIoctlVendorRequest, r, dir}; }

  bool Matches(const CallRecord& call) const;
};

class RecordingDriver : public Driver {
 public:
  explicit RecordingDriver(std::shared_ptr<Driver> inner);

  bool Open() override;
  void Close() override;
  bool Ioctl(DWORD code, const void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned) override;

  // Fault script. n counts, from 1, the calls that match from the moment the rule is added.
  // A failed call sets the given last error. Every rule stays until ClearFaults.
  void FailNth(const CallMatch& match, int n, DWORD error = ERROR_GEN_FAILURE);   // only the n-th
  void FailFrom(const CallMatch& match, int n, DWORD error = ERROR_GEN_FAILURE);  // the n-th and all later
  void FailAll(const CallMatch& match, DWORD error = ERROR_GEN_FAILURE) { FailFrom(match, 1, error); }
  // The device drops off the bus now: every later open and every later call fail.
  void Vanish();
  void ClearFaults();

  std::vector<CallRecord> Calls() const;
  std::vector<std::string> Lines(bool withData = true) const;
  std::string Log(bool withData = true) const;  // Lines joined with '\n'
  void ClearLog();                              // the counters stay

  int Opens() const;  // successful opens
  int FailedOpens() const;
  int Closes() const;
  int OpenNow() const { return Opens() - Closes(); }

  const std::shared_ptr<Driver>& Inner() const { return inner_; }

 private:
  struct Rule {
    CallMatch match;
    int n = 1;
    bool andLater = false;
    DWORD error = ERROR_GEN_FAILURE;
    int seen = 0;
  };
  // Counts the call against every rule; true (and the error) when one fails it.
  bool Script(const CallRecord& call, DWORD* error);
  void Append(CallRecord call);

  std::shared_ptr<Driver> inner_;
  mutable std::mutex mutex_;
  std::vector<Rule> rules_;
  std::vector<CallRecord> calls_;
  int opens_ = 0;
  int failedOpens_ = 0;
  int closes_ = 0;
};

std::string FormatCall(const CallRecord& call, bool withData = true);

}  // namespace vqusb

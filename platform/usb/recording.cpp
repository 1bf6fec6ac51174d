/*
 * Sits between a caller and a wrapped Driver. Open and Ioctl build a CallRecord, ask Script
 * whether a fault rule fails the call, forward it to inner_ if none does, and pass the finished
 * record to Append; Close does the same without asking Script. Rules, records and counters share
 * one mutex, which is released before inner_ is called, so a slow transfer does not block the
 * accessors. Records are therefore stored in the order calls finish, not the order they start.
 * Lines and Log turn them into text through FormatCall.
 */
#include "platform/usb/recording.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace vqusb {
namespace {

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  return s;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  // Text beyond 159 characters is cut off, so FormatCall appends the data bytes, whose length
  // varies, through Hex instead of through here.
  char buffer[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace

bool CallMatch::Matches(const CallRecord& call) const {
  switch (kind) {
    // A close has no result that could be failed, so even the widest match leaves it out.
    case Kind::Any: return call.kind != CallRecord::Kind::Close;
    case Kind::Open: return call.kind == CallRecord::Kind::Open;
    case Kind::Ioctl: return call.kind == CallRecord::Kind::Ioctl;
    case Kind::Code: return call.kind == CallRecord::Kind::Ioctl && call.code == code;
    case Kind::Request:
      // A request block that could not be parsed has vendor false and matches only the Any, Ioctl
      // and Code kinds.
      return call.kind == CallRecord::Kind::Ioctl && call.vendor && call.request.request == request &&
             (direction < 0 || call.request.direction == direction);
  }
  return false;
}

RecordingDriver::RecordingDriver(std::shared_ptr<Driver> inner) : inner_(std::move(inner)) {}

bool RecordingDriver::Script(const CallRecord& call, DWORD* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  bool fail = false;
  // The loop goes on after a hit so that every matching rule keeps its own count; the error comes
  // from the rule added first. With FailNth(2) and FailFrom(3) on the same match, call 1 passes,
  // call 2 fails by the first rule and calls 3 onwards by the second.
  for (Rule& rule : rules_) {
    if (!rule.match.Matches(call)) continue;
    ++rule.seen;
    // seen was raised first, so n = 1 hits the next matching call. With n = 0 a FailNth rule never
    // fires, while a FailFrom rule fires on every match.
    if (rule.seen == rule.n || (rule.andLater && rule.seen > rule.n)) {
      if (!fail) *error = rule.error;
      fail = true;
    }
  }
  return fail;
}

void RecordingDriver::Append(CallRecord call) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (call.kind == CallRecord::Kind::Open) {
    // An injected failure leaves ok false and so counts as a failed open.
    if (call.ok) ++opens_;
    else ++failedOpens_;
  } else if (call.kind == CallRecord::Kind::Close) {
    ++closes_;
  }
  calls_.push_back(std::move(call));
}

bool RecordingDriver::Open() {
  CallRecord call;
  call.kind = CallRecord::Kind::Open;
  DWORD error = 0;
  if (Script(call, &error)) {
    call.injected = true;
    Append(call);
    SetLastError(error);
    return false;
  }
  call.ok = inner_->Open();
  // Saved before Append, whose locking and allocation may change the last error, and put back for
  // the caller afterwards.
  DWORD e = GetLastError();
  Append(call);
  SetLastError(e);
  return call.ok;
}

void RecordingDriver::Close() {
  CallRecord call;
  call.kind = CallRecord::Kind::Close;
  call.ok = true;
  inner_->Close();
  Append(call);
}

bool RecordingDriver::Ioctl(DWORD code, const void* in, DWORD inLen, void* out, DWORD outLen,
                            DWORD* returned) {
  CallRecord call;
  call.kind = CallRecord::Kind::Ioctl;
  call.code = code;
  call.inLen = inLen;
  call.outLen = outLen;
  if (in && inLen) {
    const uint8_t* b = static_cast<const uint8_t*>(in);
    // Only the first 64 bytes are kept; inLen still records the full length.
    call.in.assign(b, b + std::min<DWORD>(inLen, 64));
  }
  if (code == kIoctlVendorRequest) call.vendor = ParseVendorRequest(in, inLen, &call.request);
  bool outgoing = call.vendor && call.request.direction == kDirectionOut;
  // For an outgoing request the out buffer holds the bytes to send. They are copied before Script
  // runs, so an injected failure also shows what would have been sent.
  if (outgoing && out && outLen) {
    const uint8_t* b = static_cast<const uint8_t*>(out);
    call.data.assign(b, b + std::min<DWORD>(outLen, 4096));
  }
  DWORD error = 0;
  if (Script(call, &error)) {
    call.injected = true;
    if (returned) *returned = 0;
    Append(call);
    SetLastError(error);
    return false;
  }
  // A local count lets the record hold the length even when the caller passes a null returned.
  DWORD count = 0;
  call.ok = inner_->Ioctl(code, in, inLen, out, outLen, &count);
  DWORD e = GetLastError();
  call.returned = count;
  if (returned) *returned = count;
  if (call.vendor && !outgoing && call.ok && out) {
    const uint8_t* b = static_cast<const uint8_t*>(out);
    // Bounded by outLen so that a larger reported count cannot read past the caller's buffer.
    call.data.assign(b, b + std::min(count, outLen));
  }
  Append(call);
  SetLastError(e);
  return call.ok;
}

void RecordingDriver::FailNth(const CallMatch& match, int n, DWORD error) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.push_back(Rule{match, n, false, error, 0});
}

void RecordingDriver::FailFrom(const CallMatch& match, int n, DWORD error) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.push_back(Rule{match, n, true, error, 0});
}

void RecordingDriver::Vanish() {
  // Closes still reach inner_ and are counted, so OpenNow can return to zero after the device has
  // gone.
  FailFrom(CallMatch::Opens(), 1, ERROR_FILE_NOT_FOUND);
  FailFrom(CallMatch::AnyIoctl(), 1, ERROR_DEVICE_NOT_CONNECTED);
}

void RecordingDriver::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The counts go with the rules, so a rule added again starts from zero.
  rules_.clear();
}

std::vector<CallRecord> RecordingDriver::Calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::vector<std::string> RecordingDriver::Lines(bool withData) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> lines;
  lines.reserve(calls_.size());
  for (const CallRecord& call : calls_) lines.push_back(FormatCall(call, withData));
  return lines;
}

std::string RecordingDriver::Log(bool withData) const {
  std::string text;
  // Takes no lock here because Lines locks the mutex itself, and a std::mutex must not be locked
  // twice by one thread.
  for (const std::string& line : Lines(withData)) {
    text += line;
    text += '\n';
  }
  return text;
}

void RecordingDriver::ClearLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

int RecordingDriver::Opens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opens_;
}

int RecordingDriver::FailedOpens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failedOpens_;
}

int RecordingDriver::Closes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closes_;
}

std::string FormatCall(const CallRecord& call, bool withData) {
  std::string s;
  switch (call.kind) {
    case CallRecord::Kind::Open: s = "open"; break;
    case CallRecord::Kind::Close: return "close";
    case CallRecord::Kind::Ioctl:
      if (call.vendor) {
        const VendorRequest& r = call.request;
        bool in = r.direction == kDirectionIn;
        s = Printf("vendor %s %02X v=%04X i=%04X len=%u", in ? "IN" : "OUT", r.request, r.value, r.index,
                   static_cast<unsigned>(call.outLen));
        // Printed only for unusual values, which keeps ordinary vendor lines short.
        if (r.requestType != kRequestTypeVendor || r.recipient != kRecipientDevice)
          s += Printf(" type=%u recipient=%u", r.requestType, r.recipient);
        // A failed IN request has no answer to show, but a failed OUT request still lists its
        // bytes, as in "vendor OUT A3 v=A020 i=00AD len=1 <- AD FAIL injected".
        if (call.ok || !in) {
          if (!in && withData) s += " <- " + Hex(call.data);
          if (in && withData) s += " -> " + Hex(call.data);
        }
      } else if (call.code == kIoctlGetDeviceDescriptor) {
        s = Printf("descriptor len=%u", static_cast<unsigned>(call.outLen));
        if (call.ok) s += Printf(" -> %u", static_cast<unsigned>(call.returned));
      } else if (call.code == kIoctlResetPipe) {
        // GetU32 needs four bytes; a shorter block is shown by its length instead.
        if (call.in.size() >= 4) s = Printf("resetpipe %u", static_cast<unsigned>(GetU32(call.in.data())));
        else s = Printf("resetpipe in=%u", static_cast<unsigned>(call.inLen));
      } else if (call.code == kIoctlStartIsoStream || call.code == kIoctlReadIsoBuffer) {
        IsoControl c;
        // Parses the stored copy, so it sees at most the first 64 bytes of the block.
        bool parsed = ParseIsoControl(call.in.data(), static_cast<DWORD>(call.in.size()), &c);
        if (call.code == kIoctlStartIsoStream) {
          s = parsed ? Printf("isostart pipe=%u size=%u count=%u frames=%u buffers=%u", c.pipe, c.packetSize,
                              c.packetCount, c.framesPerBuffer, c.bufferCount)
                     : Printf("isostart in=%u", static_cast<unsigned>(call.inLen));
        } else {
          s = Printf("isoread len=%u", static_cast<unsigned>(call.outLen));
          if (!parsed) s += Printf(" in=%u", static_cast<unsigned>(call.inLen));
          if (call.ok) s += Printf(" -> %u", static_cast<unsigned>(call.returned));
        }
      } else if (call.code == kIoctlStopIsoStream) {
        s = "isostop";
      } else {
        s = Printf("ioctl 0x%08X in=%u out=%u", static_cast<unsigned>(call.code),
                   static_cast<unsigned>(call.inLen), static_cast<unsigned>(call.outLen));
      }
      break;
  }
  if (!call.ok) s += call.injected ? " FAIL injected" : " FAIL";
  return s;
}

}  // namespace vqusb

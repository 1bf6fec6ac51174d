// A scripted device for the data-set tests: the test sets the answers and readings, the
// device records every call. Safe to use from the data-grabber thread and the test thread
// at once (one mutex guards everything).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <chrono>
#include <thread>

#include "core/VQDevice.h"
#include "core/VQSystem.h"
#include "platform/win/clock.h"
#include "platform/win/messaging.h"

class FakeDevice final : public VQDevice {
 public:
  explicit FakeDevice(VQSystem* owner, bool open = true)
      : VQDevice(owner), m_deleted(std::make_shared<std::atomic<int>>(0)) {
    SetOpen(open ? 1 : 0);
    std::memset(profile, 0, sizeof profile);
  }
  ~FakeDevice() override { m_deleted->store(1); }

  // Set from the test; read by the device's operations. Guard with Lock() while the
  // data-grabber thread may run.
  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_mutex); }
  std::map<std::string, int> answers;  // by operation name; 0 when absent
  float azimuth = 0.0f;
  float positions[4] = {};
  float scaled[4] = {};
  float power = 0.0f;
  unsigned char profile[kProfileSize];
  float focalLength = 0.0f;
  float stepOut = 2.0f;    // what SetWavelength writes back into the step
  VQFocusPoints points;    // handed out by GetFocusData
  VQFocusResults results;  // handed out by GetFocusResults (error untouched)
  VQSecMomResult secMom;   // handed out by GetSecondMoments
  // Called with the operation name before it answers (under the device's mutex).
  std::function<void(const std::string&)> onCall;

  std::vector<std::string> Calls() {
    auto lock = Lock();
    return m_calls;
  }
  void ClearCalls() {
    auto lock = Lock();
    m_calls.clear();
  }
  int CountOf(const std::string& op) {
    auto lock = Lock();
    return static_cast<int>(std::count_if(m_calls.begin(), m_calls.end(), [&](const std::string& c) {
      return c.compare(0, op.size(), op) == 0 && (c.size() == op.size() || c[op.size()] == '(');
    }));
  }
  // Becomes 1 when the device is deleted; stays valid after that.
  std::shared_ptr<std::atomic<int>> DeletedFlag() const { return m_deleted; }

  int GetDllVersion(std::string& text) override {
    auto l = Call("GetDllVersion");
    text = "1.00";
    return Answer("GetDllVersion");
  }
  int GetAzimuth(float* a) override {
    auto l = Call("GetAzimuth");
    const int r = Answer("GetAzimuth");
    if (r != 22) *a = azimuth;
    return r;
  }
  int GetPositions(float* fx, float* fy, float* rx, float* ry) override {
    auto l = Call("GetPositions");
    const int r = Answer("GetPositions");
    if (r == 0) *fx = positions[0], *fy = positions[1], *rx = positions[2], *ry = positions[3];
    return r;
  }
  int GetScaledPositions(float* s0, float* s1, float* s2, float* s3) override {
    auto l = Call("GetScaledPositions");
    const int r = Answer("GetScaledPositions");
    if (r == 0) *s0 = scaled[0], *s1 = scaled[1], *s2 = scaled[2], *s3 = scaled[3];
    return r;
  }
  int GetProfile(unsigned char p[kProfileSize]) override {
    auto l = Call("GetProfile");
    const int r = Answer("GetProfile");
    if (r == 0) std::memcpy(p, profile, kProfileSize);
    return r;
  }
  int GetPower(float* c) override {
    auto l = Call("GetPower");
    *c = power;
    return Answer("GetPower");
  }
  int GetFocalLength(float* f) override {
    auto l = Call("GetFocalLength");
    *f = focalLength;
    return Answer("GetFocalLength");
  }
  int GetLensPosition(int* p) override {
    auto l = Call("GetLensPosition");
    *p = 0;
    return Answer("GetLensPosition");
  }
  int SelectDetectorSlot(char e) override { return Record("SelectDetectorSlot", e); }
  int SelectLensSlot(char s) override { return Record("SelectLensSlot", s); }
  int RunFocus() override { return Record("RunFocus"); }
  int RunCurveFit() override { return Record("RunCurveFit"); }
  int GetFocusData(VQFocusPoints* p) override {
    auto l = Call("GetFocusData");
    // The device fills what the library gives; base position and error stay the owner's.
    const int base = p->basePosition;
    const int error = p->error;
    *p = points;
    p->basePosition = base;
    p->error = error;
    return Answer("GetFocusData");
  }
  int GetFocusResults(VQFocusResults* r) override {
    auto l = Call("GetFocusResults");
    const int error = r->error;
    *r = results;
    r->error = error;
    return Answer("GetFocusResults");
  }
  int SetClipLevels(float lo, float hi) override { return Record("SetClipLevels", lo, hi); }
  int SetDetectorPower(unsigned char on) override { return Record("SetDetectorPower", on); }
  int SetKEConversion(unsigned char t, double f) override { return Record("SetKEConversion", t, f); }
  int SetWidthAdjustFactor(double f) override { return Record("SetWidthAdjustFactor", f); }
  int SetSpecialWeights(int on) override { return Record("SetSpecialWeights", on); }
  int MoveLens(int p) override { return Record("MoveLens", p); }
  int TogglePinhole(int c) override { return Record("TogglePinhole", c); }
  int SetWidth(int w, int p) override { return Record("SetWidth", w, p); }
  int SetDelay(int d, int p) override { return Record("SetDelay", d, p); }
  int SetGain(int g) override { return Record("SetGain", g); }
  int SetProfilePlane(int p) override { return Record("SetProfilePlane", p); }
  int SetSecMomSource(int v) override { return Record("SetSecMomSource", v); }
  int SetNoiseClip(int v) override { return Record("SetNoiseClip", v); }
  int SetTruncSize(int v) override { return Record("SetTruncSize", v); }
  int SetBackgroundSub(int v) override { return Record("SetBackgroundSub", v); }
  int SetDiameterSelect(int v) override { return Record("SetDiameterSelect", v); }
  int Reserved1(int v) override { return Record("Reserved1", v); }
  int SetProfileSelect(int v) override { return Record("SetProfileSelect", v); }
  int GetSecondMoments(VQSecMomResult* r) override {
    auto l = Call("GetSecondMoments");
    const int a = Answer("GetSecondMoments");
    if (a == 0) {
      const std::vector<int> raw = r->raw;
      *r = secMom;
      r->raw = raw;
    }
    return a;
  }
  int StoreDetectorRecord(int s) override { return Record("StoreDetectorRecord", s); }
  int StoreLensRecord(int s) override { return Record("StoreLensRecord", s); }
  int SetWavelength(double nm, float* step, int live) override {
    auto l = Call("SetWavelength(" + Text(nm) + "," + Text(*step) + "," + Text(live) + ")");
    *step = stepOut;
    return Answer("SetWavelength");
  }
  int Init() override { return Record("Init"); }
  int Reset() override { return Record("Reset"); }
  int OnLoadSettings() override { return Record("OnLoadSettings"); }
  int SetAxisOffsets(int a, int b, int c, int d) override { return Record("SetAxisOffsets", a, b, c, d); }

 private:
  static std::string Text(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
  }
  std::unique_lock<std::mutex> Call(const std::string& call) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_calls.push_back(call);
    m_current = call.substr(0, call.find('('));
    if (onCall) onCall(m_current);
    return lock;
  }
  // Under the mutex (taken by Call).
  int Answer(const std::string& op) const {
    auto it = answers.find(op);
    return it == answers.end() ? 0 : it->second;
  }
  template <class... A>
  int Record(const std::string& op, A... args) {
    std::string call = op;
    if constexpr (sizeof...(args) > 0) {
      call += "(";
      bool first = true;
      for (const std::string& s : {Text(static_cast<double>(args))...}) {
        call += (first ? "" : ",") + s;
        first = false;
      }
      call += ")";
    }
    auto lock = Call(call);
    return Answer(op);
  }

  std::mutex m_mutex;
  std::vector<std::string> m_calls;
  std::string m_current;
  std::shared_ptr<std::atomic<int>> m_deleted;
};

// Polls cond every millisecond for up to five seconds of real time; answers its last value.
inline bool WaitUntil(const std::function<bool()>& cond) {
  for (int i = 0; i < 5000; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return cond();
}

// Shortens every Sleep of the code under test to at most 2 ms of real time while it lives,
// so that data-grabber passes come quickly.
class QuickSleeps {
 public:
  QuickSleeps() {
    vqwin::MonotonicClock clock;
    clock.sleepMs = [](uint32_t ms) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms < 2 ? ms : 2));
    };
    vqwin::SetMonotonicClock(clock);
  }
  ~QuickSleeps() { vqwin::ResetMonotonicClock(); }
};

// Records the posts to the main window.
class RecordingSink {
 public:
  RecordingSink() {
    vqwin::MessageSink sink;
    sink.post = [this](HWND w, UINT m, WPARAM wp, LPARAM lp) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_posts.push_back(Post{w, m, wp, lp});
      return TRUE;
    };
    sink.mainWindow = [] { return reinterpret_cast<HWND>(0x1234); };
    m_previous = vqwin::SetMessageSink(sink);
  }
  ~RecordingSink() { vqwin::SetMessageSink(m_previous); }

  struct Post {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Post> Posts() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_posts;
  }

 private:
  std::mutex m_mutex;
  std::vector<Post> m_posts;
  vqwin::MessageSink m_previous;
};

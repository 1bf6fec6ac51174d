// The remote-control server's command loop over arbitrary input: ReadCommand and Interpret on a
// scripted port, against a data set on a scripted device in a state the input chooses.
//
// Input: byte 0 the data set's state (bits: 0 focus results, 1 pointing samples, 2 second
// moments, 3 power calibration, 4 focal profile plane, 5 a pointing run, 6 no device, 7 scans
// that hit a limit), byte 1 the seed of the read boundaries, then the bytes the peer sends.
// The session ends when the input is used up (or after a bounded number of writes).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/VQRemoteSession.h"
#include "core/VQSystem.h"
#include "platform/win/clock.h"
#include "platform/win/msgbox.h"
#include "remote/VQRS232CommIO.h"
#include "resources/ids_strings.h"
#include "tests/core/test_system_fakes.h"
#include "tests/remote/scripted_port.h"

namespace {

constexpr int kWriteBudget = 700;  // "remote" reports until its writes fail

VQSystem* g_live = nullptr;

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  vqwin::MonotonicClock clock;
  clock.sleepMs = [](uint32_t) {};  // list pauses take no time
  vqwin::SetMonotonicClock(clock);
  vqwin::SetMessageBoxHandler([](HWND, const std::string&, const std::string&, UINT) { return IDCANCEL; });
  vqcore::RemoteHost host;
  host.getSystem = [](int which) { return which == 0 || which == -2 ? g_live : nullptr; };
  host.sendToViews = [](UINT, WPARAM row, LPARAM value) {
    if (row == IDS_HELP_PT_DISTANCE && g_live)
      g_live->SetTransDistance(*reinterpret_cast<const float*>(value));
  };
  vqcore::SetRemoteHost(host);
}

void Prepare(VQSystem& sys, unsigned state) {
  if (state & 0x40) return;
  auto* dev = new FakeDevice(&sys);
  for (int i = 0; i < 4; ++i) dev->positions[i] = 1000.5f * (i + 1) * (i % 2 ? -1.0f : 1.0f);
  dev->results.focalLength = 100.0;
  for (int a = 0; a < 3; ++a) {
    dev->results.intZo[a] = 50.0;
    dev->results.h1[a] = 12.0;
    dev->points.waistLocation[a] = 700 + 900 * a;
  }
  if (state & 0x80) dev->answers["RunFocus"] = 28;
  sys.AttachDevice(dev);
  float step = 2.0f;
  sys.SetWavelength(632.8, &step, 0);
  if (state & 0x10) sys.SelectProfilePlane(1);
  if (state & 0x01) {
    sys.RunFocus();
    sys.RefreshFocusResults();
    sys.MoveLens(-3);
  }
  if (state & 0x04) {
    unsigned char raw[VQSystem::kProfileSize] = {};
    sys.SetSecMomProfile(raw);
    sys.AcquireSecondMoments();
  }
  if (state & 0x08) {
    sys.SetPowerCalibrated(1);
    sys.SetPowerCalFactor(0.5f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  if (size < 2) return 0;
  const unsigned state = data[0];
  const unsigned samples = 1 + data[1] % 20;
  uint32_t boundaries = data[1] * 2654435761u + 1;
  data += 2;
  size -= 2;

  VQSystem sys;
  Prepare(sys, state);
  if (state & 0x02) {
    sys.SetPointingSampleCount(static_cast<int>(samples));
    sys.SetPointingDataPresent(1);
  }
  if (state & 0x20) sys.SetPointingRunning(1);
  g_live = &sys;

  auto port = std::make_shared<vqtest::ScriptedPort>();
  port->writesBeforeFailure = kWriteBudget;
  // The input in reads of 1 to 64 bytes, where the seed says.
  for (size_t at = 0; at < size;) {
    boundaries = boundaries * 1103515245u + 12345u;
    const size_t n = 1 + (boundaries >> 16) % 64;
    port->Add(std::string(reinterpret_cast<const char*>(data + at), n < size - at ? n : size - at));
    at += n;
  }
  VQRS232CommIO io;
  port->onIdle = [&io] { io.RequestStop(); };
  vqtest::PortNamespace ns(port);
  io.AttachSystem(&sys);
  if (io.OpenPort("COM1", 9600, 1, 8, 5) == 0) io.Run();
  io.Stop();
  g_live = nullptr;
  return 0;
}

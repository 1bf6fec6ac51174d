// One focus sweep (home, 130 sample reads) and ten profile reads on the simulated head in
// instant mode, as the library sends them through the driver device.
#include <benchmark/benchmark.h>

#include <vector>

#include "headsim/presets.h"
#include "headsim/sim_driver.h"
#include "platform/usb/ezusb.h"
#include "platform/win/handles.h"

namespace {

// Times the simulated head along two paths: through CreateFile and DeviceIoControl with the head
// set as the driver, and through direct Ioctl calls on a head with noise. On the first path each
// vendor request opens and closes a handle of its own, so that cost is part of the measured time.
// Both benchmarks start the iso stream once, before the timed loop that reads it, and keep one
// head for all their rounds.
struct Transfer {
  HANDLE h = INVALID_HANDLE_VALUE;
  Transfer() {
    h = CreateFile("\\\\.\\Ezusb-0", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  ~Transfer() { CloseHandle(h); }
};

// The answer lands in a 64-byte local buffer, so len must not exceed 64.
void VendorIn(uint8_t request, uint16_t value, uint16_t index, DWORD len) {
  Transfer t;
  vqusb::VendorRequest r;
  r.request = request;
  r.value = value;
  r.index = index;
  uint8_t block[10], data[64];
  vqusb::EncodeVendorRequest(r, block);
  DWORD got = 0;
  DeviceIoControl(t.h, vqusb::kIoctlVendorRequest, block, 10, data, len, &got, nullptr);
  benchmark::DoNotOptimize(data);
}

void SweepAndProfiles(benchmark::State& state) {
  vqusb::Install();
  auto head = std::make_shared<headsim::SimDriver>(headsim::PresetRoundBeam());
  vqusb::SetDriver(head);
  uint8_t iso[20];
  vqusb::EncodeIsoControl(vqusb::IsoControl{}, iso);
  // Room for 120 packets of 114 bytes, 102 of data and 12 of descriptor: 120 × 114 = 13680.
  std::vector<uint8_t> buffer(13680);
  {
    Transfer t;
    DWORD got = 0;
    DeviceIoControl(t.h, vqusb::kIoctlStartIsoStream, iso, 20, nullptr, 0, &got, nullptr);
  }
  uint16_t lens = 200;
  for (auto _ : state) {
    // Homing comes before the sweep request 0xBA because a sweep starts where the motor stands,
    // and the previous round left it at 200 or 201. The 130 sample reads then run the sweep to its
    // end, 12.5 counts a read, up to 1625.
    VendorIn(0xB8, 0, 0, 1);
    VendorIn(0xB9, 0, 0, 2);
    VendorIn(0xB7, 0, 0, 8);
    VendorIn(0xBA, 1600, 0, 2);
    for (int k = 0; k < 130; ++k) VendorIn(0xB7, 0, 0, 8);
    // a new lens position each round, so that the profiles are computed afresh
    VendorIn(0xB2, lens, 1, 2);
    lens = static_cast<uint16_t>(lens == 200 ? 201 : 200);
    for (int i = 0; i < 10; ++i) {
      VendorIn(0xB3, 1, 0, 1);
      Transfer t;
      DWORD got = 0;
      DeviceIoControl(t.h, vqusb::kIoctlReadIsoBuffer, iso, 20, buffer.data(), 13680, &got, nullptr);
      VendorIn(0xB3, 2, 0, 1);
      VendorIn(0xB3, 3, 0, 1);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  vqusb::SetDriver(nullptr);
}
BENCHMARK(SweepAndProfiles)->Unit(benchmark::kMicrosecond);

void SweepAndProfilesWithNoise(benchmark::State& state) {
  headsim::Scenario s = headsim::PresetRoundBeam();
  s.width_noise = 0.003;
  s.profile_noise = 1.5;
  headsim::SimDriver head(s);
  uint8_t iso[20], block[10], data[8];
  vqusb::EncodeIsoControl(vqusb::IsoControl{}, iso);
  std::vector<uint8_t> buffer(13680);
  DWORD got = 0;
  head.Ioctl(vqusb::kIoctlStartIsoStream, iso, 20, nullptr, 0, &got);
  for (auto _ : state) {
    vqusb::VendorRequest r;
    r.request = 0xBA;
    r.value = 1600;
    vqusb::EncodeVendorRequest(r, block);
    head.Ioctl(vqusb::kIoctlVendorRequest, block, 10, data, 2, &got);
    r.request = 0xB7;
    r.value = 0;
    vqusb::EncodeVendorRequest(r, block);
    // The sample request does not change, so one encoded block serves all 130 reads.
    for (int k = 0; k < 130; ++k) head.Ioctl(vqusb::kIoctlVendorRequest, block, 10, data, 8, &got);
    for (int i = 0; i < 10; ++i) head.Ioctl(vqusb::kIoctlReadIsoBuffer, iso, 20, buffer.data(), 13680, &got);
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(SweepAndProfilesWithNoise)->Unit(benchmark::kMicrosecond);

}  // namespace

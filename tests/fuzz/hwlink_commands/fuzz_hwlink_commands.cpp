// cnvHandler command sequences on the simulated head, with records of exactly each
// command's size (heap blocks, so that a byte read or written past a record is caught) and
// their contents from the input: hostile head, lens, detector and state records reach every
// measuring command. Besides the sanitizers, two rules of the library are checked after
// every command: the driver device is closed as often as it was opened, and a results
// record marked valid holds numbers only.
//
// Input: one byte choosing the scenario, then steps until the input ends (at most
// kMaxSteps):
//   0x00..0xDF  a command: number 1 + op % 34, arg4, arg5 and message byte 0 as signed
//               bytes, then, for a command that reads its record, the record's bytes
//               (zeros where the input ends);
//   0xE0..0xEF  a state edit: the state read, n = 1 + op % 16 bytes at an offset replaced,
//               the state applied (reaches the fields a whole random record rarely gets
//               right: clip levels, width adjust, wavelength);
//   0xF0..0xF7  a head record edit: the head records read, n bytes at a 16-bit offset
//               replaced, written back (the head memory then holds them);
//   0xF8..0xFF  a fault: driver call 1 + the next byte, counted from here, fails.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "headsim/presets.h"
#include "headsim/sim_driver.h"
#include "hwlink/Library.h"
#include "hwlink/Records.h"
#include "hwlink/hwlink.h"
#include "platform/usb/ezusb.h"
#include "platform/usb/recording.h"
#include "platform/win/clock.h"

namespace {

constexpr int kMaxSteps = 48;
constexpr size_t kMessageSize = 256;  // the program's message buffer

// The record size of every command (0: the command reads no record).
size_t RecordSize(uint16_t command) {
  switch (command) {
    case vqxREAD_DETECTOR:
    case vqxWRITE_DETECTOR: return hwl::VQDetectorImage::kSize;
    case vqxGET_STATE:
    case vqxSET_STATE: return hwl::VQStateRecord::kSize;
    case vqxGET_FOCUS_DATA: return hwl::VQFocusData::kSize;
    case vqxGET_PROFILE_DATA: return hwl::VQProfileData::kSize;
    case vqxGET_POSITIONS:
    case vqxGET_POSITIONS_SCALED:
    case vqxGET_POSITIONS_COUNTS: return hwl::VQPositions::kSize;
    case vqxGET_RESULTS_DATA: return hwl::VQResultsData::kSize;
    case vqxGET_SECOND_MOMENT_DATA: return hwl::VQSecondMomentData::kSize;
    case vqxGET_I2C_DEVICE:
    case vqxSET_I2C_DEVICE:
    case vqx_bLensRecal:
    case vqx_bDetector_Power: return 1;
    case vqxPINHOLE_SWITCH: return 0;
    case vqxREAD_LENS_SLOT:
    case vqxWRITE_LENS_SLOT:
    case vqxWRITE_LENS_DONGLE:
    case vqxREAD_DONGLE: return hwl::VQLensRecord::kSize;  // a lens or a detector record
    case vqxREAD_DETECTOR_SLOT:
    case vqxWRITE_DETECTOR_SLOT:
    case vqxWRITE_DETECTOR_DONGLE: return hwl::VQDetectorRecord::kSize;
    case vqxWRITE_ENTIRE_DETECTOR: return hwl::VQEntireDetectorImage::kSize;
    case vqxGET_DLL_VERSION: return 5;
    default: return 4;  // an s32 or a float
  }
}

// True for the commands that read their record; the others only write it and get a
// pattern instead of input bytes.
bool RecordIsRead(uint16_t command) {
  switch (command) {
    case vqxWRITE_DETECTOR:
    case vqxSET_LAMBDA:
    case vqxGET_SECOND_MOMENT_DATA:
    case vqxSET_I2C_DEVICE:
    case vqxSET_STATE:
    case vqx_bMoveMotor:
    case vqx_bDetector_Power:
    case vqxWRITE_ENTIRE_DETECTOR:
    case vqxWRITE_DETECTOR_SLOT:
    case vqxWRITE_LENS_SLOT:
    case vqxWRITE_LENS_DONGLE:
    case vqxWRITE_DETECTOR_DONGLE: return true;
    default: return false;
  }
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool Empty() const { return p_ == end_; }
  uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
  // n bytes into dst, zeros where the input ends.
  void Bytes(uint8_t* dst, size_t n) {
    const size_t have = static_cast<size_t>(end_ - p_) < n ? static_cast<size_t>(end_ - p_) : n;
    std::memcpy(dst, p_, have);
    std::memset(dst + have, 0, n - have);
    p_ += have;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

headsim::Scenario ScenarioFor(uint8_t choice) {
  switch (choice % 6) {
    case 0: return headsim::PresetRoundBeam();
    case 1: {
      headsim::Scenario s = headsim::PresetRoundBeam();
      s.lens = 1;  // the doublet
      return s;
    }
    case 2: return headsim::PresetAstigmatic();
    case 3: return headsim::PresetFocusLimit(26 + 2 * (choice / 6 % 5));
    case 4: return headsim::PresetBlankMemory();
    default: return headsim::PresetAccuracy(1.5, 1);
  }
}

struct Run {
  std::shared_ptr<headsim::SimDriver> sim;
  std::shared_ptr<vqusb::RecordingDriver> usb;
  std::unique_ptr<char[]> message{new char[kMessageSize]};

  uint16_t Call(uint16_t command, uint8_t* record, int32_t arg4, int32_t arg5) {
    const uint16_t answer = cnvHandler(command, message.get(), record, arg4, arg5);
    if (usb->Opens() != usb->Closes()) std::abort();  // a handle left open
    return answer;
  }

  // A whole record of the command, in a heap block of exactly its size.
  std::unique_ptr<uint8_t[]> Record(uint16_t command) {
    return std::make_unique<uint8_t[]>(RecordSize(command));
  }

  void Check(uint16_t command, const uint8_t* record) {
    if (command != vqxGET_RESULTS_DATA || hwl::LoadAt<int32_t>(record, hwl::VQResultsData::kValid) != 1) return;
    for (size_t off = hwl::VQResultsData::kAzimuth; off < hwl::VQResultsData::kWaistCounts; off += 8)
      if (!std::isfinite(hwl::LoadAt<double>(record, off)))
        std::abort();  // valid results that are no numbers
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The waits of the wavelength setting pass at once.
  static uint64_t now = 0;
  vqwin::SetMonotonicClock({[] { return now; }, [](uint32_t ms) { now += ms; }});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  Run run;
  run.sim = std::make_shared<headsim::SimDriver>(ScenarioFor(in.Byte()));
  run.usb = std::make_shared<vqusb::RecordingDriver>(run.sim);
  vqusb::SetDriver(run.usb);
  hwl::HwLink::ResetInstance();

  for (int step = 0; step < kMaxSteps && !in.Empty(); ++step) {
    std::memset(run.message.get(), 0, kMessageSize);
    const uint8_t op = in.Byte();
    if (op < 0xE0) {
      const uint16_t command = static_cast<uint16_t>(1 + op % 34);
      const int32_t arg4 = static_cast<int8_t>(in.Byte());
      const int32_t arg5 = static_cast<int8_t>(in.Byte());
      run.message[0] = static_cast<char>(in.Byte());
      auto record = run.Record(command);
      if (RecordIsRead(command)) in.Bytes(record.get(), RecordSize(command));
      else std::memset(record.get(), 0xA5, RecordSize(command));
      run.Call(command, record.get(), arg4, arg5);
      run.Check(command, record.get());
    } else if (op < 0xF8) {
      const bool state = op < 0xF0;
      const uint16_t read = state ? vqxGET_STATE : vqxREAD_DETECTOR;
      const size_t n = 1 + op % (state ? 16 : 8);
      auto record = run.Record(read);
      run.Call(read, record.get(), 0, 1);
      const size_t recordSize = RecordSize(read);
      size_t offset = in.Byte();
      if (!state) offset |= static_cast<size_t>(in.Byte()) << 8;
      offset %= recordSize;
      std::vector<uint8_t> bytes(n);
      in.Bytes(bytes.data(), n);
      std::memcpy(record.get() + offset, bytes.data(), offset + n <= recordSize ? n : recordSize - offset);
      run.Call(state ? vqxSET_STATE : vqxWRITE_DETECTOR, record.get(), 0, 1);
    } else {
      run.usb->ClearFaults();
      run.usb->FailNth(vqusb::CallMatch::AnyCall(), 1 + in.Byte());
    }
  }
  vqusb::SetDriver(nullptr);
  return 0;
}

/*
 * Plays the device library for tests: the static Handler forwards to the instance constructed
 * last, whose Call logs the request, picks an answer and then moves bytes between the caller's
 * record and the public fields. Queued answers come before the defaults, and for many commands the
 * answer decides whether data is copied. Tests set fields and queues before the code under test
 * sends its command, and read the log afterwards. An instance must be alive during every call.
 */
#include "tests/support/fake_library.h"

#include <cstring>

#include "hwlink/hwlink.h"

namespace vqtest {
namespace {

using namespace hwl;

// The bytes of the record that a command reads (and the call record keeps).
size_t InputSize(uint16_t command) {
  // Call copies this many bytes from the record, so the caller's buffer must hold at least that; 0
  // means nothing is logged from it.
  switch (command) {
    case vqxSET_STATE: return VQStateRecord::kSize;
    case vqxWRITE_DETECTOR: return VQDetectorImage::kSize;
    case vqxWRITE_LENS_SLOT: return VQLensRecord::kSize;
    case vqxWRITE_DETECTOR_SLOT: return VQDetectorRecord::kSize;
    case vqxSET_LAMBDA:
    case vqx_bMoveMotor: return 4;
    case vqx_bDetector_Power: return 1;
    case vqxGET_SECOND_MOMENT_DATA: return VQSecondMomentData::kSize;
    default: return 0;
  }
}

uint16_t DefaultAnswer(uint16_t command, int32_t arg4) {
  switch (command) {
    case vqxGET_PROFILE_DATA:
      return arg4 == CNV_PROFILE_START  ? 1
             : arg4 == CNV_PROFILE_READ ? CNV_PROFILE_READY
             : arg4 == CNV_PROFILE_STOP ? 2
                                        : 0;
    case vqxGET_STATE:
    case vqxGET_FOCUS_DATA:
    case vqxGET_RESULTS_DATA:
    case vqxFOCUS:
    case vqxGET_DLL_VERSION:
    case vqx_bDetector_Power: return 0;
    default: return 1;
  }
}

}  // namespace

FakeLibrary* FakeLibrary::current_ = nullptr;

FakeLibrary::FakeLibrary() {
  current_ = this;
  // Bytes vary with their offset, so a shifted copy shows: 3, 10, 17 and so on, wrapping from 255
  // at index 36 to 6.
  for (size_t i = 0; i < sizeof state.bytes; ++i) state.bytes[i] = static_cast<uint8_t>(7 * i + 3);
  for (size_t i = 0; i < sizeof image.bytes; ++i) image.bytes[i] = static_cast<uint8_t>(11 * i + 5);
  // Must follow the fill, which would overwrite it.
  image.Set<int16_t>(VQHeadRecord::kRecordWord, 1);
  // Slots start at different values, lens 0, 40, 80 and detector 90, 130, 170, so a mixed-up slot
  // shows.
  for (size_t s = 0; s < 3; ++s) {
    for (size_t i = 0; i < sizeof lensSlots[s].bytes; ++i)
      lensSlots[s].bytes[i] = static_cast<uint8_t>(40 * s + i);
    for (size_t i = 0; i < sizeof detectorSlots[s].bytes; ++i)
      detectorSlots[s].bytes[i] = static_cast<uint8_t>(90 + 40 * s + i);
  }
  for (size_t i = 0; i < sizeof profile; ++i) profile[i] = static_cast<uint8_t>(i * 3);
}

FakeLibrary::~FakeLibrary() { current_ = nullptr; }

uint16_t FakeLibrary::Handler(uint16_t command, char* message, void* record, int32_t arg4, int32_t arg5) {
  return current_->Call(command, message, record, arg4, arg5);
}

void FakeLibrary::Queue(uint16_t command, std::initializer_list<uint16_t> answers) {
  for (uint16_t a : answers) script_[command].push_back(a);
}

std::vector<uint16_t> FakeLibrary::Commands() const {
  std::vector<uint16_t> out;
  for (const auto& c : calls) out.push_back(c.command);
  return out;
}

const LibCall* FakeLibrary::Last(uint16_t command) const {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    if (it->command == command) return &*it;
  return nullptr;
}

uint16_t FakeLibrary::Call(uint16_t command, char* message, void* record, int32_t arg4, int32_t arg5) {
  // Runs before logging, so the hook sees calls without the current one.
  if (onCall) onCall();
  LibCall call{command, arg4, arg5, static_cast<uint8_t>(message ? message[0] : 0), {}};
  const size_t in = InputSize(command);
  // Taken now because the switch below may overwrite the same buffer with the reply.
  if (in) call.record.assign(static_cast<uint8_t*>(record), static_cast<uint8_t*>(record) + in);
  calls.push_back(call);

  uint16_t answer = DefaultAnswer(command, arg4);
  auto queued = script_.find(command);
  // Each call uses up one queued answer; a drained queue falls back to the default.
  if (queued != script_.end() && !queued->second.empty()) {
    answer = queued->second.front();
    queued->second.pop_front();
  }
  const uint8_t slot = call.message0;
  switch (command) {
    case vqxGET_STATE: state.CopyTo(record); break;
    case vqxSET_STATE: state.CopyFrom(record); break;
    case vqxREAD_DETECTOR: image.CopyTo(record); break;
    case vqxWRITE_DETECTOR:
      // A zero answer leaves the image unchanged, like a refused write.
      if (answer) image.CopyFrom(record);
      break;
    case vqxREAD_LENS_SLOT:
      if (answer && slot < 3) lensSlots[slot].CopyTo(record);
      break;
    case vqxREAD_DETECTOR_SLOT:
      if (answer && slot < 3) detectorSlots[slot].CopyTo(record);
      break;
    case vqxGET_POSITIONS:
    case vqxGET_POSITIONS_SCALED:
      // Needs exactly 1; any other answer leaves the caller's record untouched.
      if (answer == 1) positions.CopyTo(record);
      break;
    case vqxGET_AZIMUTH:
      if (answer == 1) std::memcpy(record, &azimuth, 4);
      break;
    case vqxGET_POWER:
      if (answer == 1) std::memcpy(record, &power, 4);
      break;
    case vqxGET_PROFILE_DATA:
      if (answer == CNV_PROFILE_READY) std::memcpy(record, profile, sizeof profile);
      break;
    // Copied whatever the answer, whose default here is 0.
    case vqxFOCUS: std::memcpy(record, &edges, 4); break;
    case vqxGET_FOCUS_DATA: focus.CopyTo(record); break;
    case vqxGET_RESULTS_DATA: results.CopyTo(record); break;
    case vqxGET_SECOND_MOMENT_DATA:
      if (answer) secondMoments.CopyTo(record);
      break;
    case vqxSET_LAMBDA: std::memcpy(record, &lambdaOut, 4); break;
    case vqx_bMoveMotor: std::memcpy(record, &motorReached, 4); break;
    // Five bytes: four characters and the terminating zero.
    case vqxGET_DLL_VERSION: std::memcpy(record, "3.03", 5); break;
    // Slot writes land here and change no field; their input is kept only in calls.
    default: break;
  }
  return answer;
}

}  // namespace vqtest

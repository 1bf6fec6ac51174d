// A stand-in of the device-access library's entry point for the program's tests: answers
// every command from plain fields, records every call, and takes scripted answers.
//
//   vqtest::FakeLibrary lib;                           // the current one while it lives
//   VQUsbDevice device(&owner, &vqtest::FakeLibrary::Handler);
//   lib.Queue(vqxSET_STATE, {0});                      // the next answer of a command
//   lib.results = <a record packed by the library>;   // what vqxGET_RESULTS_DATA hands out
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

#include "hwlink/Records.h"

namespace vqtest {

struct LibCall {
  uint16_t command = 0;
  int32_t arg4 = 0;
  int32_t arg5 = 0;
  uint8_t message0 = 0;
  std::vector<uint8_t> record;  // the record as handed in, for the commands that read one
};

class FakeLibrary {
 public:
  FakeLibrary();
  ~FakeLibrary();
  FakeLibrary(const FakeLibrary&) = delete;
  FakeLibrary& operator=(const FakeLibrary&) = delete;

  // The entry point: cnvHandler's signature, answered by the current FakeLibrary.
  static uint16_t Handler(uint16_t command, char* message, void* record, int32_t arg4, int32_t arg5);

  // The next answers of a command, in turn; when none is queued the default answers.
  void Queue(uint16_t command, std::initializer_list<uint16_t> answers);

  std::vector<uint16_t> Commands() const;
  // The last call of a command, or null.
  const LibCall* Last(uint16_t command) const;

  // What the commands hand out (and, for the writing ones, take in).
  hwl::VQStateRecord state;
  hwl::VQDetectorImage image;
  std::array<hwl::VQLensRecord, 3> lensSlots;
  std::array<hwl::VQDetectorRecord, 3> detectorSlots;
  hwl::VQPositions positions;
  float azimuth = 12.5f;
  float power = 345.0f;
  int32_t edges = 0x0101;
  float lambdaOut = 632.8f;
  int32_t motorReached = 0;
  hwl::VQFocusData focus;
  hwl::VQResultsData results;
  hwl::VQSecondMomentData secondMoments;
  uint8_t profile[hwl::VQProfileData::kSamples] = {};

  std::vector<LibCall> calls;
  // Called at the start of every call (a test checks the caller's locking there).
  std::function<void()> onCall;

 private:
  uint16_t Call(uint16_t command, char* message, void* record, int32_t arg4, int32_t arg5);

  static FakeLibrary* current_;
  std::map<uint16_t, std::deque<uint16_t>> script_;
};

}  // namespace vqtest

// The library object, its process instance and the dispatcher of cnvHandler's commands.
#include "hwlink/Library.h"

#include <cstring>

#include "hwlink/Measure.h"
#include "hwlink/hwlink.h"
#include "platform/usb/ezusb.h"

namespace hwl {
namespace {

// The pointer lives on the heap and is never deleted, so no static destructor takes the library
// object away while the process ends. Only ResetInstance destroys an object, by replacing it.
std::unique_ptr<HwLink>& ProcessInstance() {
  static std::unique_ptr<HwLink>* instance = new std::unique_ptr<HwLink>;
  return *instance;
}

// Text fields of the lens and detector records (the same offsets in both).
struct TextField {
  size_t offset;
  size_t size;
};
using L = VQLensRecord;
constexpr TextField kRecordTexts[] = {
    {L::kName, L::kNameSize}, {L::kSerial, L::kSerialSize}, {L::kText, L::kTextSize}};
constexpr size_t kTextsStart = L::kName;
constexpr size_t kTextsEnd = L::kText + L::kTextSize;
// One copy routine serves both record types only while these offsets agree. The records may differ
// after the last text, which is why CopyRecordOut takes the size.
static_assert(VQDetectorRecord::kName == L::kName && VQDetectorRecord::kSerial == L::kSerial &&
                  VQDetectorRecord::kText == L::kText && VQDetectorRecord::kTextSize == L::kTextSize,
              "the lens and detector records share their text fields");

// Copies a lens or detector record out field by field: numbers whole, texts up to their
// terminator (at most their field size, always terminated); bytes after a text's
// terminator are not written.
void CopyRecordOut(const uint8_t* image, size_t size, void* out) {
  uint8_t* dst = static_cast<uint8_t*>(out);
  std::memcpy(dst, image, kTextsStart);
  for (const TextField& f : kRecordTexts)
    CopyBoundedText(reinterpret_cast<char*>(dst + f.offset), f.size, image + f.offset, f.size);
  std::memcpy(dst + kTextsEnd, image + kTextsEnd, size - kTextsEnd);
}

// For the slot and page commands the message buffer is also an input: its first byte carries the
// number. The cast keeps values from 128 up positive. Unlike the message writers, this needs a
// message that is not null.
uint8_t InputByte(const char* message) { return static_cast<uint8_t>(message[0]); }

}  // namespace

void WriteMessage(char* message, const char* text) {
  if (message) std::strcpy(message, text);
}

// The prefix is copied without its terminator and the field text follows directly, bringing the
// terminator along. The buffer must hold the prefix length plus size: "READ_DETECTOR " takes 14
// bytes, so the name starts at byte 14.
void WriteMessageWithField(char* message, const char* prefix, const void* field, size_t size) {
  if (!message) return;
  const size_t n = std::strlen(prefix);
  std::memcpy(message, prefix, n);
  CopyBoundedText(message + n, size, field, size);
}

// Runs for every new library object, so ResetInstance repeats the installation.
HwLink::HwLink() { vqusb::Install(); }

HwLink::~HwLink() = default;

HwLink& HwLink::Instance() {
  auto& instance = ProcessInstance();
  if (!instance) instance.reset(new HwLink);
  return *instance;
}

// The new object is fully built before the old one is destroyed. References obtained from Instance
// earlier are no longer valid afterwards.
void HwLink::ResetInstance() { ProcessInstance().reset(new HwLink); }

// Runs one command on the library's kept images. The result starts at 0, which stands for failure
// or an unknown command, but some commands, such as vqxINIT_HARDWARE and vqxGET_STATE, leave it at
// 0 and answer through the record and message alone. The record is input, output or both,
// depending on the command, and its size must fit that command.
uint16_t HwLink::Dispatch(uint16_t command, char* msg, void* record, int32_t arg4, int32_t arg5) {
  uint8_t* rec = static_cast<uint8_t*>(record);
  uint16_t result = 0;

  // Positions read shared by commands 9, 10 and 24: 1, 22 (no device) or 24 (read failed);
  // the kept words change only on success.
  auto readPositions = [this]() -> uint16_t {
    uint16_t words[8];
    const int answer = transport.ReadPositions(words);
    if (answer == kDeviceNotOpened) return CNV_LINE_DROPPED;
    if (answer != kTransferOk) return CNV_POSITIONS_FAILED;
    // The raw words are kept as floats without offset or scale; each position command derives its
    // own values from them.
    for (int i = 0; i < 8; ++i) positionWords[i] = static_cast<float>(words[i]);
    return 1;
  };

  switch (command) {
    case vqxINIT_HARDWARE: {
      const int32_t status = InitHardware();
      StoreAt<int32_t>(rec, 0, status);
      WriteMessage(msg, status == CNV_INIT_READY         ? "Initializd_hardware."
                        : status == CNV_INIT_NO_DETECTOR ? "Seems like no detector connected."
                                                         : "Failed to Initialize_hardware.");
      break;
    }

    case vqxREAD_DETECTOR: {
      // A read that failed answers 0 even when the images still hold valid records of an
      // earlier read: the caller must not take them for the head's present content.
      const bool read = ReadHeadRecords() == 1;
      // The images are copied out even after a failed read, so the caller has to go by the result,
      // not by the record's content.
      head.CopyTo(rec + VQDetectorImage::kHead);
      lens.CopyTo(rec + VQDetectorImage::kLens);
      detector.CopyTo(rec + VQDetectorImage::kDetector);
      if (read && head.RecordWord() >= 1 && detector.RecordWord() >= 1) {
        result = 1;
        WriteMessageWithField(msg, "READ_DETECTOR ", head.bytes + VQHeadRecord::kName,
                              VQHeadRecord::kNameSize);
      } else {
        WriteMessage(msg, "Detector read failed.");
      }
      break;
    }

    case vqxWRITE_DETECTOR: {
      // All three images are replaced before the check, so they stay replaced when it fails. Only
      // the head record is then sent to the device; the lens and detector records change in memory
      // alone.
      head.CopyFrom(rec + VQDetectorImage::kHead);
      lens.CopyFrom(rec + VQDetectorImage::kLens);
      detector.CopyFrom(rec + VQDetectorImage::kDetector);
      if (head.RecordWord() > 0 && detector.RecordWord() > 0) {
        result = static_cast<uint16_t>(WriteHeadRecord());
        WriteMessage(msg, result ? "Detector over written." : "Failed to write to Detector.");
      } else {
        WriteMessage(msg, "Detector write failed.");
      }
      break;
    }

    case vqxSET_LAMBDA: result = CmdSetLambda(*this, msg, record); break;
    case vqxFOCUS: result = CmdFocus(*this, msg, record); break;

    case vqxGET_STATE:
      // The state is brought up to date first, since the copy hands out whatever the kept image
      // holds.
      RefreshState();
      state.CopyTo(rec);
      WriteMessage(msg, "Testing vqxGET_STATE.");
      break;

    case vqxGET_FOCUS_DATA: result = CmdGetFocusData(*this, msg, record); break;

    case vqxGET_PROFILE_DATA:
      result = ProfileCommand(arg4);
      // The record is written only when a profile is ready; with any other answer it keeps the
      // caller's bytes and the result carries the reason.
      if (result == CNV_PROFILE_READY) {
        profile.CopyTo(rec);
        WriteMessage(msg, "Test vqxGET_PROFILE_DATA.");
      } else {
        WriteMessage(msg, "Failed vqxGET_PROFILE_DATA.");
      }
      break;

    case vqxGET_POSITIONS:
      WriteMessage(msg, "Test vqxGET_POSITIONS.");
      result = readPositions();
      if (result == 1) {
        // Floats 4..7 less the head's offsets, kept for floats 5, 4, 6, 7 in that order.
        static constexpr int kOffsetFor[4] = {1, 0, 2, 3};
        // Value 4 takes offset 1 and value 5 takes offset 0, while 6 and 7 take 2 and 3. A word 4
        // of 2100 with an offset 1 of 2000 gives 100.
        for (int i = 0; i < 4; ++i)
          positions.SetValue(4 + i,
                             positionWords[4 + i] - static_cast<float>(head.PositionOffset(kOffsetFor[i])));
        positions.CopyTo(rec);
      }
      break;

    case vqxGET_POSITIONS_SCALED:
      WriteMessage(msg, "Test vqxGET_POSITIONS.");
      // A width adjust factor outside its range scales nothing: the command fails before
      // any request, the record and the kept readings untouched.
      if (!HasPositionScale()) break;
      result = readPositions();
      if (result == 1) {
        // This command fills values 0 to 3, and the other two position commands fill 4 to 7. They
        // share one record that is copied out whole, so the other half shows what an earlier
        // command left there.
        for (int i = 0; i < 4; ++i)
          positions.SetValue(i, static_cast<float>(positionWords[i] * positionScale));
        positions.CopyTo(rec);
      }
      break;

    case vqxGET_RESULTS_DATA: result = CmdGetResultsData(*this, msg, record); break;

    case vqxGET_I2C_DEVICE: {
      uint8_t value = 0;
      // The transport's own answer becomes the result, and the record is touched only when it is
      // 1. Both arguments are cut to their low byte, so 0x150 is sent as 0x50.
      result = static_cast<uint16_t>(
          transport.I2CRead(static_cast<uint8_t>(arg4), static_cast<uint8_t>(arg5), &value));
      if (result == 1) rec[0] = value;
      WriteMessage(msg, "Test vqxGET_I2C_DEVICE.");
      break;
    }

    case vqxGET_SECOND_MOMENT_DATA: result = CmdGetSecondMomentData(*this, msg, record); break;
    case vqxGET_AZIMUTH: result = CmdGetAzimuth(*this, msg, record); break;

    case vqxGET_POWER: {
      uint16_t counts = 0;
      // Converter input 2 is read here, 0 for the azimuth counts and 1 for the wavelength counts.
      // The record receives the bare counts as a float, without any calibration.
      if (transport.ReadConverter(2, &counts) == kTransferOk) {
        StoreAt<float>(rec, 0, static_cast<float>(counts));
        result = 1;
      }
      WriteMessage(msg, "Test vqxGET_POWER.");
      break;
    }

    case vqxSET_I2C_DEVICE:
      result = static_cast<uint16_t>(
          transport.I2CWrite(static_cast<uint8_t>(arg4), static_cast<uint8_t>(arg5), rec[0]));
      WriteMessage(msg, "Test vqxSET_I2C_DEVICE.");
      break;

    case vqxSET_STATE:
      ApplyState(rec);
      result = 1;
      WriteMessage(msg, "Test vqxSET_STATE.");
      break;

    case vqxPINHOLE_SWITCH:
      result = 1;
      WriteMessage(msg, "Test vqxPINHOLE_SWITCH.");
      break;

    case vqx_bMoveMotor: {
      const int32_t target = LoadAt<int32_t>(rec, 0);
      uint16_t reached = 0;
      if (transport.MoveMotor(static_cast<uint16_t>(target), &reached) == kTransferOk) {
        // The record's target is replaced by the position the motor reports, which may differ from
        // the one requested.
        StoreAt<int32_t>(rec, 0, reached);
        motorPosition = reached;
        result = 1;
      } else {
        // After a failed move the requested target is kept as the motor position, and the record
        // still holds it too.
        motorPosition = target;
      }
      WriteMessage(msg, "Test vqx_bMoveMotor.");
      break;
    }

    case vqx_bLensRecal: {
      uint8_t answer = 0;
      if (transport.LensRecalibration(0, &answer) == kTransferOk) {
        rec[0] = answer;
        result = 1;
      }
      WriteMessage(msg, "Test vqx_bLensRecal.");
      break;
    }

    case vqx_bDetector_Power: {
      // Byte 0 is both the expected value and the place for the answer, so it is saved before
      // anything is written. The answer is 1 for a match, 0 for a mismatch and 0xFF when the first
      // read fails.
      const uint8_t expected = rec[0];
      uint8_t value = 0;
      if (transport.ReadDetectorByte(&value) != kTransferOk) {
        rec[0] = 0xFF;
      } else {
        // A mismatch gets one more read, which then decides. If that read fails, the value becomes
        // the complement of the expected byte, which can never equal it: 0x01 gives 0xFE, and the
        // answer is 0.
        if (value != expected && transport.ReadDetectorByte(&value) != kTransferOk)
          value = static_cast<uint8_t>(~expected);
        rec[0] = value == expected ? 1 : 0;
      }
      WriteMessage(msg, "Test vqx_bDetector_Power.");
      break;
    }

    case vqxGET_AZIMUTH_COUNTS: {
      uint16_t counts = 0;
      if (transport.ReadConverter(0, &counts) == kTransferOk)
        StoreAt<float>(rec, 0, static_cast<float>(counts));
      WriteMessage(msg, "Test vqxGET_AZIMUTH_COUNTS.");
      break;
    }

    case vqxGET_WAVELENGTH_COUNTS: {
      uint16_t counts = 0;
      if (transport.ReadConverter(1, &counts) == kTransferOk) {
        StoreAt<float>(rec, 0, static_cast<float>(counts));
        result = 1;
      }
      WriteMessage(msg, "Test vqxGET_WAVELENGTH_COUNTS.");
      break;
    }

    case vqxGET_POSITIONS_COUNTS:
      WriteMessage(msg, "Test vqxGET_POSITIONS_COUNTS.");
      result = readPositions();
      if (result == 1) {
        // The same places that vqxGET_POSITIONS fills receive the plain words here, without the
        // head's offsets.
        for (int i = 4; i < 8; ++i) positions.SetValue(i, positionWords[i]);
        positions.CopyTo(rec);
      }
      break;

    case vqxCURVEFIT: result = CmdCurveFit(*this, msg, record); break;

    case vqxREAD_LENS_SLOT: {
      const uint8_t slot = InputByte(msg);
      // Cleared first, so a refused or failed read does not leave an earlier slot's record in the
      // image.
      lensSlot.Clear();
      // The limit matters because ReadSlot numbers lens and detector slots in one row: 3 would
      // fill detectorSlot, and an index past the end would answer 1 without reading.
      if (slot <= 2 && ReadSlot(slot) == 1) {
        CopyRecordOut(lensSlot.bytes, VQLensRecord::kSize, rec);
        result = 1;
      }
      break;
    }

    case vqxREAD_DETECTOR_SLOT: {
      const uint8_t slot = InputByte(msg);
      // The caller counts detector slots from 0, while ReadSlot has them after the three lens
      // slots, so 0 to 2 become 3 to 5.
      if (slot <= 2 && ReadSlot(slot + 3) == 1) {
        CopyRecordOut(detectorSlot.bytes, VQDetectorRecord::kSize, rec);
        result = 1;
      }
      break;
    }

    case vqxWRITE_ENTIRE_DETECTOR: {
      head.CopyFrom(rec + VQEntireDetectorImage::kHead);
      lens.UpdateChecksum();
      detector.UpdateChecksum();
      for (int k = 0; k < VQHeadRecord::kSlotCount; ++k) {
        slots.present[k] = LoadAt<uint32_t>(rec, VQEntireDetectorImage::Present(k));
        // A slot that is not present keeps its older image here; WriteEntire tests the same flags
        // and does not send it.
        if (slots.present[k] == 0) continue;
        if (k < 3) slots.lens[k].CopyFrom(rec + VQEntireDetectorImage::LensSlot(k));
        else slots.detector[k - 3].CopyFrom(rec + VQEntireDetectorImage::DetectorSlot(k));
      }
      // The first detector slot's record word is taken straight from the caller's record, whatever
      // its present flag says. A caller that leaves this slot empty gets nothing written, not even
      // the head.
      if (head.RecordWord() > 0 && LoadAt<int16_t>(rec, VQEntireDetectorImage::DetectorSlot(3)) > 0) {
        result = static_cast<uint16_t>(WriteEntire());
        WriteMessage(msg, result ? "Entire Detector over written." : "Failed to write to Entire Detector.");
      } else {
        WriteMessage(msg, "Entire Detector read copy failed.");
      }
      break;
    }

    case vqxWRITE_DETECTOR_SLOT: {
      // This byte is a memory page, not a slot index as in the read commands. WritePage sends the
      // detector image for pages 5 to 7.
      const uint8_t page = InputByte(msg);
      detector.CopyFrom(rec);
      // The order counts: the checksum is updated on the record just copied in, and the write then
      // sends that image. The current detector image stays replaced even if the write is refused.
      detector.UpdateChecksum();
      if (detector.RecordWord() > 0) result = static_cast<uint16_t>(WritePage(page));
      break;
    }

    case vqxWRITE_LENS_SLOT: {
      // Again a page number; the lens image goes out for pages 2 to 4.
      const uint8_t page = InputByte(msg);
      lens.CopyFrom(rec);
      lens.UpdateChecksum();
      if (lens.RecordWord() > 0) result = static_cast<uint16_t>(WritePage(page));
      break;
    }

    case vqxREAD_DONGLE: {
      // The kind is also the command's result. The caller needs it to know whether the record now
      // holds a lens (1) or a detector (2), because the two are copied with their own sizes.
      const int kind = ReadAccessory();
      if (kind == 1) {
        CopyRecordOut(lens.bytes, VQLensRecord::kSize, rec);
        WriteMessageWithField(msg, "READ_DONGLE ", lens.bytes + VQLensRecord::kName, VQLensRecord::kNameSize);
      } else if (kind == 2) {
        CopyRecordOut(detector.bytes, VQDetectorRecord::kSize, rec);
        WriteMessageWithField(msg, "READ_DONGLE ", detector.bytes + VQDetectorRecord::kName,
                              VQDetectorRecord::kNameSize);
      } else {
        WriteMessage(msg, "Dongle read failed. Unknown Accessory.");
      }
      result = static_cast<uint16_t>(kind);
      break;
    }

    case vqxWRITE_LENS_DONGLE:
      lens.CopyFrom(rec);
      lens.UpdateChecksum();
      result = static_cast<uint16_t>(WriteAccessoryLens());
      break;

    case vqxWRITE_DETECTOR_DONGLE:
      detector.CopyFrom(rec);
      detector.UpdateChecksum();
      result = static_cast<uint16_t>(WriteAccessoryDetector());
      break;

    case vqxGET_DLL_VERSION:
      // The extra byte copies the terminator, so the record must have room for the text plus one.
      std::memcpy(rec, kDllVersion, std::strlen(kDllVersion) + 1);
      WriteMessage(msg, "Copied DLL Version.");
      break;

    default: break;
  }
  return result;
}

}  // namespace hwl

// ---- The export and the load entry --------------------------------------------------------

extern "C" HWLINK_EXPORT uint16_t cnvHandler(uint16_t command, char* message, void* record, int32_t arg4,
                                             int32_t arg5) {
  // The test relies on these two being the lowest and highest command numbers; a new command
  // outside them would never reach Dispatch. A rejected number returns before the library object
  // is created.
  if (command < vqxINIT_HARDWARE || command > vqxGET_DLL_VERSION) return 0;
  return hwl::HwLink::Instance().Dispatch(command, message, record, arg4, arg5);
}

namespace {

// The module's load entry: called on load and unload, it succeeds and does nothing else
// (the library object is created by the first command).
constexpr DWORD kProcessDetach = 0;
// The two values match the reason codes Windows passes to a DLL's entry point: 0 for detach, 1 for
// attach.
constexpr DWORD kProcessAttach = 1;
BOOL LibraryEntry(DWORD /*reason*/) { return TRUE; }

// The attributes make the loader run these two functions when the library is loaded and unloaded,
// with no call from the program. Other static objects may not be constructed yet at that time, so
// the entry should not depend on them.
__attribute__((constructor)) void OnLibraryLoad() { LibraryEntry(kProcessAttach); }
__attribute__((destructor)) void OnLibraryUnload() { LibraryEntry(kProcessDetach); }

}  // namespace

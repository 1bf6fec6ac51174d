/*
 * Turns device calls into commands for the hardware library, each passed through one handler
 * function together with a message buffer and a record. Readings send a command and copy fields
 * out of the record that comes back. Settings are read-modify-write edits: the state record or the
 * head image is fetched whole, a callback changes some fields, and the whole is sent back. The
 * device lock is held around the traffic, and nested calls take it again, so it must be one that
 * the same thread can enter repeatedly. The profile stream opens on the first profile request, and
 * a focus run stops it, so the next request opens it anew.
 */
#include "core/VQUsbDevice.h"

#include <cstring>
#include <memory>

#include "core/VQDeviceLock.h"
#include "core/VQSystem.h"
#include "hwlink/hwlink.h"
#include "platform/win/clock.h"
#include "platform/win/numeric.h"

using hwl::VQFocusData;
using hwl::VQPositions;
using hwl::VQProfileData;
using hwl::VQResultsData;
using hwl::VQSecondMomentData;
using hwl::VQStateRecord;

namespace {

// The library writes a text of its own into this buffer; the device ignores it.
constexpr size_t kMessageSize = 256;

// The head record's record word, as every edit that selects or stores a record leaves it.
constexpr int16_t kEditedRecordWord = 265;

// Bytes of a slot-table entry's name field that a name may fill (the last one stays free
// for the terminator).
constexpr size_t kSlotNameSize = VQHeadSlotEntry::kNameSize;

// Averaging of the scaled positions, shared by every USB device of the process (only one
// exists at a time) and guarded by the device lock.
constexpr int kRingSize = 64;
// One ring per scaled position. The four rings share one index because a reading writes all four
// at the same place; the index names the place the next reading takes.
struct ScaledAveraging {
  float rings[4][kRingSize] = {};
  int index = 0;
  float means[4] = {};
};
// Created on first use. Callers hold the device lock while they use the reference, since nothing
// here guards the contents.
ScaledAveraging& Averaging() {
  static ScaledAveraging averaging;
  return averaging;
}

// A head record edit that fails on its way answers one of these through the edit's
// callback; anything else goes on.
constexpr int kEditContinue = 0;

// Copies a slot entry's name into a current-entry name of the head record: the text
// bounded by the slot's name field, then the field's last byte and the page byte, as the
// head keeps them. dst is the current name field, whose last byte and the page byte
// follow the text part.
void CopySlotEntryToCurrent(uint8_t* image, size_t entryOffset, size_t currentName, size_t currentNameSize) {
  // Source and destination lie in the same image, so the change reaches the head only when the
  // caller writes that image back.
  const uint8_t* entry = image + entryOffset;
  // The text goes into the part before the field's last byte, always terminated.
  hwl::CopyBoundedText(reinterpret_cast<char*>(image + currentName), currentNameSize - 1, entry,
                       kSlotNameSize);
  image[currentName + currentNameSize - 1] = entry[kSlotNameSize - 1];
  // Index currentNameSize is one past the name field: the page byte sits directly behind it, so
  // the image must have room for currentNameSize + 1 bytes from currentName.
  image[currentName + currentNameSize] = entry[VQHeadSlotEntry::kPage];
}

// Writes a record's name into a slot-table entry: the name field takes the text of the
// record's name field (bounded by both fields), its last byte is 0, the page byte is page.
void WriteSlotEntry(uint8_t* image, int entry, const uint8_t* recordName, size_t recordNameSize,
                    uint8_t page) {
  uint8_t* e = image + VQHeadRecord::SlotEntry(entry);
  hwl::CopyBoundedText(reinterpret_cast<char*>(e), kSlotNameSize, recordName, recordNameSize);
  e[kSlotNameSize - 1] = 0;
  e[VQHeadSlotEntry::kPage] = page;
}

// A slot counts as taken only when both texts are filled. An entry with a name but no serial is
// free to the automatic slot choice and can be overwritten by it.
bool Present(const std::string& name, const std::string& serial) { return !name.empty() && !serial.empty(); }

}  // namespace

VQUsbDevice::VQUsbDevice(VQSystem* owner) : VQUsbDevice(owner, &cnvHandler) {}

// A null handler is replaced by cnvHandler, so m_cnv can be called without a test everywhere else.
VQUsbDevice::VQUsbDevice(VQSystem* owner, VQCnvHandler handler)
    : VQDevice(owner), m_cnv(handler ? handler : &cnvHandler) {
  // Creates the process-wide section with the first device.
  VQDeviceLock::Section();
}

VQUsbDevice::~VQUsbDevice() {
  // Held over both the test and the stop command, so no other thread's command comes between them.
  VQDeviceLock lock;
  if (m_streamOpen == 1) CloseProfileStream();
  m_streamOpen = 0;
}

// Keeps only the low 16 bits of the handler's answer: 0x10001 arrives as 1. Compare answers with
// 16-bit codes only. The lock is not taken here; the caller must hold it already.
uint16_t VQUsbDevice::Cnv(uint16_t command, char* message, void* record, int32_t arg4, int32_t arg5) {
  return static_cast<uint16_t>(m_cnv(command, message, record, arg4, arg5) & 0xFFFF);
}

// The lock keeps the read from falling into the middle of an opening or closing. The answer can be
// out of date as soon as the lock is released.
int VQUsbDevice::IsStreamOpen() const {
  VQDeviceLock lock;
  return m_streamOpen;
}

void VQUsbDevice::ResetScaledAveraging() {
  VQDeviceLock lock;
  Averaging() = ScaledAveraging();
}

// ---- Patterns ---------------------------------------------------------------------------

template <class Edit>
int VQUsbDevice::EditState(Edit&& edit) {
  // One lock spans the read, the edit and the write; without it two setters on different threads
  // could each write back a record lacking the other's change. Fields that edit does not touch go
  // back as they were read. The library's answers are not looked at, so the result is VQDEV_OK in
  // every case.
  VQDeviceLock lock;
  char message[kMessageSize] = {};
  VQStateRecord state;
  Cnv(vqxGET_STATE, message, &state);
  edit(state);
  Cnv(vqxSET_STATE, message, &state);
  return VQDEV_OK;
}

// Reads the head image, lets edit change it (edit answers kEditContinue, or the result
// that ends the operation with nothing written), writes it back and reads it again.
template <class Edit>
int VQUsbDevice::EditHeadImage(bool setRecordWord, Edit&& edit) {
  // The lock stays held while edit runs, so edit may send further commands of its own, as the slot
  // methods do, without other traffic mixing in.
  VQDeviceLock lock;
  char message[kMessageSize] = {};
  VQDetectorImage image;
  if (Cnv(vqxREAD_DETECTOR, message, &image) == 0) return VQDEV_READ_FAILED;
  const int r = edit(image);
  if (r != kEditContinue) return r;
  // Set after edit has run, so it replaces whatever record word the edit left in the image.
  if (setRecordWord) image.Set<int16_t>(VQHeadRecord::kRecordWord, kEditedRecordWord);
  if (Cnv(vqxWRITE_DETECTOR, message, &image) == 0) return VQDEV_WRITE_FAILED;
  VQDetectorImage check;
  // Only the success of this second read counts; the image it brings is not compared with the one
  // written. Its failure is reported as a failed write, not as a failed read.
  if (Cnv(vqxREAD_DETECTOR, message, &check) == 0) return VQDEV_WRITE_FAILED;
  return VQDEV_OK;
}

// ---- Readings ---------------------------------------------------------------------------

int VQUsbDevice::GetDllVersion(std::string& text) {
  VQDeviceLock lock;
  char message[kMessageSize] = {};
  char version[kMessageSize] = {};
  Cnv(vqxGET_DLL_VERSION, message, version);
  // The length is limited by the buffer size, so a version text that fills the buffer without a
  // terminator is not read past its end.
  text.assign(version, hwl::BoundedLength(version, sizeof version));
  return VQDEV_OK;
}

int VQUsbDevice::GetAzimuth(float* azimuth) {
  VQDeviceLock lock;
  char message[kMessageSize] = {};
  // Starts from the caller's number, so a command that writes nothing hands the same number back.
  // On a dropped line the caller's variable is not touched.
  float value = azimuth ? *azimuth : 0.0f;
  const uint16_t r = Cnv(vqxGET_AZIMUTH, message, &value);
  if (r == CNV_LINE_DROPPED) return VQDEV_LINE_DROPPED;
  if (azimuth) *azimuth = value;
  return VQDEV_OK;
}

// Needs the lock held by the caller, as both position readings do.
int VQUsbDevice::ReadPositions(uint16_t command, VQPositions& positions) {
  char message[kMessageSize] = {};
  const uint16_t r = Cnv(command, message, &positions);
  // These two codes go out exactly as the library gave them, while GetAzimuth translates a dropped
  // line into a VQDEV code. Callers therefore have to treat anything but VQDEV_OK as a failure.
  if (r == CNV_LINE_DROPPED || r == CNV_POSITIONS_FAILED) return r;
  // Nothing read (for the scaled positions: a width adjust factor the library cannot scale
  // with): the record is as it was handed in.
  return r == 1 ? VQDEV_OK : VQDEV_FAILED;
}

int VQUsbDevice::GetPositions(float* frontX, float* frontY, float* rearX, float* rearY) {
  VQDeviceLock lock;
  VQPositions positions;
  const int r = ReadPositions(vqxGET_POSITIONS, positions);
  if (r != VQDEV_OK) return r;
  if (frontX) *frontX = positions.Value(VQPositions::kFrontX);
  if (frontY) *frontY = positions.Value(VQPositions::kFrontY);
  if (rearX) *rearX = positions.Value(VQPositions::kRearX);
  if (rearY) *rearY = positions.Value(VQPositions::kRearY);
  return VQDEV_OK;
}

int VQUsbDevice::GetScaledPositions(float* s0, float* s1, float* s2, float* s3) {
  VQDeviceLock lock;
  VQPositions positions;
  const int r = ReadPositions(vqxGET_POSITIONS_SCALED, positions);
  if (r != VQDEV_OK) return r;  // nothing averaged, the outputs as they were
  const float values[4] = {positions.Value(VQPositions::kRadiusX0), positions.Value(VQPositions::kRadiusY0),
                           positions.Value(VQPositions::kRadiusX1), positions.Value(VQPositions::kRadiusY1)};

  // Stays 1, meaning no averaging, when there is no owner or the owner leaves it alone. The limits
  // below keep it in 1..64, which both the ring access and the division rely on.
  int n = 1;
  if (m_owner) m_owner->GetLiveDataAverage(n);
  if (n > kRingSize) n = kRingSize;
  if (n < 1) n = 1;

  float out[4];
  ScaledAveraging& avg = Averaging();
  if (n == 1) {
    // The rings and the index are left as they are, so readings from before a spell without
    // averaging are still in the sums when averaging is switched on again.
    for (int k = 0; k < 4; ++k) out[k] = values[k];
  } else {
    for (int k = 0; k < 4; ++k) avg.rings[k][avg.index] = values[k];
    // With n = 4 the index runs 0, 1, 2, 3, 0. An index left over from a larger n returns to 0
    // after one write. As n is at most 64, the index never leaves the rings.
    if (++avg.index > n - 1) avg.index = 0;
    for (int k = 0; k < 4; ++k) {
      float sum = 0.0f;
      // The first n places are always summed and divided by n, filled or not. After a reset with n
      // = 4, a first reading of 8 gives 2, a second reading of 8 gives 4, and the full 8 appears
      // with the fourth.
      for (int i = 0; i < n; ++i) sum += avg.rings[k][i];
      avg.means[k] = sum / static_cast<float>(n);
      out[k] = avg.means[k];
    }
  }
  float* outputs[4] = {s0, s1, s2, s3};
  for (int k = 0; k < 4; ++k) {
    if (outputs[k]) *outputs[k] = out[k];
  }
  return VQDEV_OK;
}

int VQUsbDevice::OpenProfileStream() {
  VQDeviceLock lock;
  char message[kMessageSize] = {};
  VQProfileData profile;
  // Any non-zero answer becomes exactly 1, the value the destructor tests for. The flag
  // m_streamOpen is not set here; GetProfile stores the result.
  return Cnv(vqxGET_PROFILE_DATA, message, &profile, CNV_PROFILE_START) != 0 ? 1 : 0;
}

// Sends the stop only. Whoever calls this has to clear m_streamOpen afterwards, or GetProfile
// would go on reading without opening the stream again.
void VQUsbDevice::CloseProfileStream() {
  VQDeviceLock lock;
  char message[kMessageSize] = {};
  VQProfileData profile;
  Cnv(vqxGET_PROFILE_DATA, message, &profile, CNV_PROFILE_STOP);
}

int VQUsbDevice::GetProfile(unsigned char profile[kProfileSize]) {
  VQDeviceLock lock;
  // A failed opening leaves the flag at 0, so the next call tries again.
  if (m_streamOpen == 0) m_streamOpen = OpenProfileStream();
  if (m_streamOpen == 0) return VQDEV_FAILED;
  char message[kMessageSize] = {};
  VQProfileData data;
  // When no profile is ready the call fails but the stream stays open, so a later call goes
  // straight to reading.
  if (Cnv(vqxGET_PROFILE_DATA, message, &data, CNV_PROFILE_READ) != CNV_PROFILE_READY) return VQDEV_FAILED;
  // Copies kSamples bytes, so kProfileSize, the size asked of the caller, must not be smaller than
  // that.
  if (profile) std::memcpy(profile, data.data(), VQProfileData::kSamples);
  return VQDEV_OK;
}

int VQUsbDevice::GetPower(float* counts) {
  VQDeviceLock lock;
  char message[kMessageSize] = {};
  float value = counts ? *counts : 0.0f;
  Cnv(vqxGET_POWER, message, &value);
  if (counts) *counts = value;
  return VQDEV_OK;
}

int VQUsbDevice::GetFocalLength(float* focalLength) {
  VQDeviceLock lock;
  char message[kMessageSize] = {};
  VQResultsData results;
  Cnv(vqxGET_RESULTS_DATA, message, &results);
  // The library keeps a double; the caller gets it narrowed to float.
  if (focalLength) *focalLength = static_cast<float>(results.Get<double>(VQResultsData::kFocalLength));
  return VQDEV_OK;
}

int VQUsbDevice::GetLensPosition(int* position) {
  VQDeviceLock lock;
  char message[kMessageSize] = {};
  VQStateRecord state;
  Cnv(vqxGET_STATE, message, &state);
  if (position) *position = state.Get<int32_t>(VQStateRecord::kMotorPosition);
  return VQDEV_OK;
}

// ---- Head slots -------------------------------------------------------------------------

int VQUsbDevice::SelectDetectorSlot(char entry) {
  // A plain char may be signed. Through unsigned char a value such as -1 becomes 255 and the range
  // test refuses it. Detector entries 3..5 follow the lens entries 0..2 in the same slot table.
  const int e = static_cast<unsigned char>(entry);
  if (e < 3 || e > 5) return VQDEV_FAILED;  // no such detector entry
  return EditHeadImage(true, [&](VQDetectorImage& image) {
    CopySlotEntryToCurrent(image.data(), VQHeadRecord::SlotEntry(e), VQHeadRecord::kCurrentDetectorName,
                           VQHeadRecord::kCurrentDetectorNameSize);
    char slot[kMessageSize] = {};
    // The slot number travels in the first byte of the message buffer and counts from 0, so table
    // entry 5 asks for slot 2.
    slot[0] = static_cast<char>(e - 3);
    VQDetectorRecord record;
    // The name is already changed in the image at this point, but a failure here ends the edit
    // before anything is written, so name and record reach the head together or not at all. The
    // cast gives every return of the lambda the type int, which its deduced return type requires.
    if (Cnv(vqxREAD_DETECTOR_SLOT, slot, &record) == 0) return static_cast<int>(VQDEV_READ_FAILED);
    std::memcpy(image.data() + VQDetectorImage::kDetector, record.data(), sizeof record.bytes);
    return kEditContinue;
  });
}

int VQUsbDevice::SelectLensSlot(char slot) {
  // Lens slots and table entries have the same numbers, so no offset is needed here.
  const int s = static_cast<unsigned char>(slot);
  if (s > 2) return VQDEV_FAILED;  // no such lens slot
  return EditHeadImage(true, [&](VQDetectorImage& image) {
    CopySlotEntryToCurrent(image.data(), VQHeadRecord::SlotEntry(s), VQHeadRecord::kCurrentLensName,
                           VQHeadRecord::kCurrentLensNameSize);
    char message[kMessageSize] = {};
    message[0] = static_cast<char>(s);
    VQLensRecord record;
    if (Cnv(vqxREAD_LENS_SLOT, message, &record) == 0) return static_cast<int>(VQDEV_READ_FAILED);
    std::memcpy(image.data() + VQDetectorImage::kLens, record.data(), sizeof record.bytes);
    return kEditContinue;
  });
}

// Stores record into a slot of the head: slot 0..2, or -1 for the first slot that
// present(i) does not report taken. The slot-table entry firstEntry + target takes the
// record's name, page firstPage + target; the record goes to that page with writeCommand.
template <class Record, class Present>
int VQUsbDevice::StoreSlotRecord(int slot, Record record, Present present, int firstEntry, int firstPage,
                                 int noFreeSlot, uint16_t writeCommand) {
  // The record is a copy of its own, because the write command gets a non-const pointer to it.
  return EditHeadImage(true, [&](VQDetectorImage& image) {
    int target = slot;
    if (slot == -1) {
      // With all three slots taken the loop ends at 3, which the range test below answers with
      // noFreeSlot. An explicit slot outside 0..2 gets the same answer, while an explicit slot
      // inside it is overwritten without asking present.
      for (target = 0; target < 3 && present(target); ++target) {
      }
    }
    if (target < 0 || target > 2) return noFreeSlot;
    // Lens records use pages 2..4 and detector records pages 5..7: detector slot 2 gives page 2 +
    // 5 = 7 and table entry 2 + 3 = 5.
    const uint8_t page = static_cast<uint8_t>(target + firstPage);
    WriteSlotEntry(image.data(), target + firstEntry, record.data() + Record::kName, Record::kNameSize, page);
    char message[kMessageSize] = {};
    // The write commands take the page number here, whereas the read commands in the Select
    // methods take the slot number 0..2.
    message[0] = static_cast<char>(page);
    // The page is written before the head image. If it fails, the slot table in the head keeps its
    // old entry and does not name a record that was never stored.
    if (Cnv(writeCommand, message, &record) == 0) return static_cast<int>(VQDEV_WRITE_FAILED);
    return kEditContinue;
  });
}

int VQUsbDevice::StoreDetectorRecord(int slot) {
  VQDetectorRecord record;
  if (m_owner) m_owner->GetDetectorRecord(record);
  // Called from within the edit, so the owner is asked with the device lock held. The owner must
  // not wait there for a thread that needs this lock.
  auto present = [this](int i) {
    VQDetectorInfo entry;
    if (m_owner) m_owner->GetDetectorSlot(entry, i);
    return Present(entry.name, entry.serial);
  };
  return StoreSlotRecord(slot, record, present, 3, 5, VQDEV_NO_FREE_DETECTOR_SLOT, vqxWRITE_DETECTOR_SLOT);
}

int VQUsbDevice::StoreLensRecord(int slot) {
  VQLensRecord record;
  if (m_owner) m_owner->GetLensRecord(record);
  auto present = [this](int i) {
    VQLensInfo entry;
    if (m_owner) m_owner->GetLensSlot(entry, i);
    return Present(entry.name, entry.serial);
  };
  return StoreSlotRecord(slot, record, present, 0, 2, VQDEV_NO_FREE_LENS_SLOT, vqxWRITE_LENS_SLOT);
}

int VQUsbDevice::SetAxisOffsets(int a, int b, int c, int d) {
  // The record word is left alone, since no record is selected or stored here.
  return EditHeadImage(false, [&](VQDetectorImage& image) {
    const int offsets[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
      // Four 32-bit values in a row: c, with i = 2, lands 8 bytes behind the first.
      image.Set<int32_t>(VQHeadRecord::kPositionOffsets + 4 * static_cast<size_t>(i), offsets[i]);
    }
    return kEditContinue;
  });
}

// ---- Focus ------------------------------------------------------------------------------

int VQUsbDevice::RunFocus() {
  VQDeviceLock lock;
  // The stop goes out whether or not a stream is open. Clearing the flag makes the next GetProfile
  // start the stream again after the run.
  CloseProfileStream();
  m_streamOpen = 0;
  char message[kMessageSize] = {};
  int32_t edges = 0;
  Cnv(vqxFOCUS, message, &edges);
  VQStateRecord state;
  Cnv(vqxGET_STATE, message, &state);

  const int32_t status = state.Get<int32_t>(VQStateRecord::kFocusStatus);
  // A status other than CNV_NO_LIMIT is handed out unchanged and the edge counts are not
  // considered.
  if (status != CNV_NO_LIMIT) return status;
  const int a = CnvEdgeCountA(edges);
  const int b = CnvEdgeCountB(edges);
  if (a == 1 && b == 1) return VQDEV_OK;
  // Tested before the multiple case, so counts of 0 and 3 report no waists; 2 and 1 report
  // multiple waists.
  if (a == 0 || b == 0) return VQDEV_NO_WAISTS;
  return VQDEV_MULTIPLE_WAISTS;
}

int VQUsbDevice::RunCurveFit() {
  VQDeviceLock lock;
  char message[kMessageSize] = {};
  int32_t valid = 0;
  // Success is judged by the command's answer alone; what arrives in valid is not used.
  return Cnv(vqxCURVEFIT, message, &valid) == 1 ? VQDEV_OK : VQDEV_REFIT_FAILED;
}

int VQUsbDevice::GetFocusData(VQFocusPoints* points) {
  VQDeviceLock lock;
  char message[kMessageSize] = {};
  VQStateRecord state;
  // Status and curves come from two commands; the lock held over both keeps another focus run from
  // falling between them.
  Cnv(vqxGET_STATE, message, &state);
  // About 8 KB: kept off the stack of the calling thread.
  auto data = std::make_unique<VQFocusData>();
  Cnv(vqxGET_FOCUS_DATA, message, data.get());
  const int status = state.Get<int32_t>(VQStateRecord::kFocusStatus);
  // The status is returned as the library gives it, and it does not stop the points from being
  // filled. Callers must check it themselves before relying on them.
  if (!points) return status;

  using F = VQFocusData;
  VQFocusPoints& p = *points;
  for (int k = 0; k < VQAXIS_COUNT; ++k) {
    // The flag counts whole lens segments and the edge is the remainder, so flag 2 with edge 10
    // lies at 2 * VQLENS_SEGMENT + 10.
    const int32_t flag = data->Get<int32_t>(F::Flag(k));
    const int32_t edge = data->Get<int32_t>(F::Edge(k));
    // Formed wide: the library's edges and flags are ints of any value.
    p.waistLocation[k] = vq::TruncToInt32(static_cast<double>(flag) * VQLENS_SEGMENT + edge);
    p.segment[k] = flag;
  }
  p.widthX.resize(VQFOCUS_POINTS);
  p.widthY.resize(VQFOCUS_POINTS);
  p.widthR.resize(VQFOCUS_POINTS);
  for (int i = 0; i < VQFOCUS_POINTS; ++i) {
    const size_t n = static_cast<size_t>(i);
    // The two channels hold 16-bit values and the third 32-bit ones, hence steps of 2 and 4 bytes.
    p.widthX[n] = data->Get<uint16_t>(F::kChannelA + 2 * n);
    p.widthY[n] = data->Get<uint16_t>(F::kChannelB + 2 * n);
    p.widthR[n] = data->Get<uint32_t>(F::kInternalR + 4 * n);
  }
  for (int k = 0; k < VQAXIS_COUNT; ++k) {
    // The copy below writes kCurveSize bytes, so the element type times 2 * VQFOCUS_POINTS must
    // cover that size.
    p.external[k].resize(2 * VQFOCUS_POINTS);
    std::memcpy(p.external[k].data(), data->data() + F::External(k), F::kCurveSize);
  }
  p.scanRange[0] = data->Get<float>(F::kRangeUpper);
  p.scanRange[1] = data->Get<float>(F::kRangeLower);
  // The owner gets the range as well, but only when the caller asked for the points.
  if (m_owner) m_owner->SetFocusScanRange(p.scanRange[0], p.scanRange[1]);
  p.principalPlaneOffset = data->Get<double>(F::kPrincipalPlane);
  return status;
}

int VQUsbDevice::GetFocusResults(VQFocusResults* results) {
  VQDeviceLock lock;
  char message[kMessageSize] = {};
  VQResultsData data;
  Cnv(vqxGET_RESULTS_DATA, message, &data);
  if (!results) return VQDEV_OK;

  // Member by member in the order of VQFocusResults. The external astigmatism and Zo* come
  // with the sign opposite to the library's.
  using R = VQResultsData;
  VQFocusResults& r = *results;
  auto d = [&](size_t offset) { return data.Get<double>(offset); };
  // Reads one value per axis, multiplied by sign; with -1.0 a library value of 12.5 is stored as
  // -12.5.
  auto triple = [&](double(&out)[3], size_t offset, double sign = 1.0) {
    for (int k = 0; k < VQAXIS_COUNT; ++k) out[k] = sign * d(R::Axis(offset, k));
  };
  r.azimuth = d(R::kAzimuth);
  r.focalLength = d(R::kFocalLength);
  triple(r.m2, R::kM2);
  triple(r.ext2Wo, R::kExtWaistDiameter);
  triple(r.ext2We, R::kExtRefDiameter);
  triple(r.extZo, R::kExtZo);
  triple(r.extZr, R::kExtZr);
  triple(r.extDivergence, R::kExtDivergence);
  r.extDivAsymmetry = d(R::kExtDivergenceAsymmetry);
  r.extAstigmatism = -d(R::kExtAstigmatism);
  r.extWaistAsymmetry = d(R::kExtWaistAsymmetry);
  triple(r.gamma, R::kGamma);
  triple(r.h1, R::kH1);
  triple(r.zoStar, R::kZoStar, -1.0);
  triple(r.int2Wo, R::kIntWaistDiameter);
  triple(r.int2Wd, R::kIntDiameter2Wd);
  triple(r.intZo, R::kIntZo);
  triple(r.intZr, R::kIntZr);
  triple(r.intDivergence, R::kIntDivergence);
  // Keeps the library's sign, unlike the external astigmatism.
  r.intAstigmatism = d(R::kIntAstigmatism);
  r.intWaistAsymmetry = d(R::kIntWaistAsymmetry);
  r.intDivAsymmetry = d(R::kIntDivergenceAsymmetry);
  for (int k = 0; k < VQAXIS_COUNT; ++k) r.waistPosition[k] = data.Get<int32_t>(R::WaistCount(k));
  return VQDEV_OK;
}

// ---- State setters ----------------------------------------------------------------------

int VQUsbDevice::SetClipLevels(float low, float high) {
  return EditState([&](VQStateRecord& s) {
    s.Set<float>(VQStateRecord::kClipLow, low);
    s.Set<float>(VQStateRecord::kClipHigh, high);
  });
}

int VQUsbDevice::SetKEConversion(unsigned char type, double factor) {
  VQDeviceLock lock;
  // Offers the processor to another ready thread. The lock is already held, so no device command
  // from elsewhere can slip in before the edit.
  Sleep(0);
  return EditState([&](VQStateRecord& s) {
    s.Set<uint8_t>(VQStateRecord::kClipType, type);
    s.Set<double>(VQStateRecord::kClipFactor, factor);
  });
}

int VQUsbDevice::SetWidthAdjustFactor(double factor) {
  VQDeviceLock lock;
  Sleep(0);
  return EditState([&](VQStateRecord& s) { s.Set<double>(VQStateRecord::kWidthAdjust, factor); });
}

int VQUsbDevice::SetSpecialWeights(int on) {
  return EditState([&](VQStateRecord& s) { s.Set<int32_t>(VQStateRecord::kSpecialWeights, on); });
}

int VQUsbDevice::SetWidth(int width, int plane) {
  return EditState([&](VQStateRecord& s) {
    // The register counts the other way round: width 1 is stored as 100 and width 100 as 1. Only
    // the low byte is kept, so a width of 102 gives -1 and is stored as 255. Any plane other than
    // 0 means the second register.
    s.Set<uint8_t>(plane == 0 ? VQStateRecord::kRegA028 : VQStateRecord::kRegA029,
                   static_cast<uint8_t>(101 - width));
  });
}

int VQUsbDevice::SetDelay(int delay, int plane) {
  return EditState([&](VQStateRecord& s) {
    // Also reversed, in steps of 32: delay 0 gives 50400, delay 1000 gives 18400 and delay 1575
    // gives 0. Larger delays turn negative, as no range is checked.
    s.Set<int32_t>(plane == 0 ? VQStateRecord::kRegA025 : VQStateRecord::kRegA026, (1575 - delay) * 32);
  });
}

int VQUsbDevice::SetGain(int gain) {
  // Used when there is no owner to ask. The stored code is the distance from the maximum: with 12,
  // gain 12 gives 0 and gain 0 gives 12. A gain of 13 would wrap to 255 in the byte, so callers
  // have to stay within the maximum.
  int maxGain = 12;
  if (m_owner) m_owner->GetMaxGain(maxGain);
  return EditState([&](VQStateRecord& s) {
    s.Set<uint8_t>(VQStateRecord::kGainCode, static_cast<uint8_t>(maxGain - gain));
  });
}

int VQUsbDevice::SetProfilePlane(int plane) {
  return EditState([&](VQStateRecord& s) { s.Set<int32_t>(VQStateRecord::kProfileChannel, plane); });
}

int VQUsbDevice::SetSecMomSource(int source) {
  // Only 1 selects the second source; every other value is stored as 0.
  return EditState([&](VQStateRecord& s) { s.Set<int32_t>(VQStateRecord::kSource, source == 1 ? 1 : 0); });
}

int VQUsbDevice::SetNoiseClip(int value) {
  return EditState([&](VQStateRecord& s) { s.Set<int32_t>(VQStateRecord::kNoiseClip, value); });
}

int VQUsbDevice::SetTruncSize(int value) {
  // Value 0 stores off and wide, 1 stores on and not wide, 2 stores on and wide.
  return EditState([&](VQStateRecord& s) {
    s.Set<int32_t>(VQStateRecord::kTruncOn, value != 0 ? 1 : 0);
    s.Set<int32_t>(VQStateRecord::kTruncWide, value != 1 ? 1 : 0);
  });
}

int VQUsbDevice::SetBackgroundSub(int value) {
  return EditState([&](VQStateRecord& s) { s.Set<int32_t>(VQStateRecord::kBackgroundOn, value); });
}

int VQUsbDevice::SetDiameterSelect(int value) {
  return EditState(
      [&](VQStateRecord& s) { s.Set<int32_t>(VQStateRecord::kDiameterSelect, value == 1 ? 1 : 0); });
}

int VQUsbDevice::SetStateWavelength(double nm) {
  return EditState([&](VQStateRecord& s) { s.Set<double>(VQStateRecord::kWavelength, nm); });
}

int VQUsbDevice::SetTruncWide(int value) {
  // Writes the same field as SetTruncSize, so the later call wins. The two differ for 0: here it
  // stores 0, there it stores 1.
  return EditState([&](VQStateRecord& s) { s.Set<int32_t>(VQStateRecord::kTruncWide, value == 2 ? 1 : 0); });
}

// ---- Commands ---------------------------------------------------------------------------

int VQUsbDevice::SetDetectorPower(unsigned char on) {
  // The start-up, its only caller, already holds the lock; taking it again costs nothing
  // and keeps any other caller serialised too.
  VQDeviceLock lock;
  char message[kMessageSize] = {};
  uint8_t record[4] = {on, 0, 0, 0};
  Cnv(vqx_bDetector_Power, message, record);
  return VQDEV_OK;
}

int VQUsbDevice::MoveLens(int position) {
  // Both ends of the travel are allowed. Outside them no command is sent.
  if (position < 0 || position > VQLENS_TRAVEL) return VQDEV_FAILED;
  VQDeviceLock lock;
  char message[kMessageSize] = {};
  int32_t target = position;
  // The answer is not looked at, so VQDEV_OK does not confirm that the lens has arrived;
  // GetLensPosition reads where it stands.
  Cnv(vqx_bMoveMotor, message, &target);
  return VQDEV_OK;
}

// The argument is ignored: the command carries no wanted position, so a caller cannot ask for a
// particular one.
int VQUsbDevice::TogglePinhole(int) {
  VQDeviceLock lock;
  char message[kMessageSize] = {};
  int32_t unused = 0;
  Cnv(vqxPINHOLE_SWITCH, message, &unused);
  return VQDEV_OK;
}

// Nothing is sent for this call or the next two; they answer VQDEV_OK so that callers can go on.
int VQUsbDevice::Reserved1(int) { return VQDEV_OK; }

int VQUsbDevice::SetProfileSelect(int) { return VQDEV_OK; }

int VQUsbDevice::OnLoadSettings() { return VQDEV_OK; }

// Works in both directions: result->raw supplies the samples, and the other members take the
// analysis.
int VQUsbDevice::GetSecondMoments(VQSecMomResult* result) {
  if (!result) return VQDEV_FAILED;
  VQDeviceLock lock;
  char message[kMessageSize] = {};
  using M = VQSecondMomentData;
  auto data = std::make_unique<M>();
  data->Set<int32_t>(M::kAnalyseGiven, 1);
  for (size_t i = 0; i < VQProfileData::kSamples; ++i) {
    // A short raw is filled up with zeros and a long one is cut at kSamples. Only the low byte of
    // a sample counts, so 300 goes in as 44.
    data->bytes[M::kProfile + i] = i < result->raw.size() ? static_cast<uint8_t>(result->raw[i] & 0xFF) : 0;
  }
  if (Cnv(vqxGET_SECOND_MOMENT_DATA, message, data.get()) == 0) return VQDEV_FAILED;
  // The last way to fail. The result has not been written to before this point, so a failed call
  // leaves the caller's old values in place.
  if (data->Get<int32_t>(M::kStatus) == CNV_SECMOM_FAILED) return VQDEV_FAILED;

  // The library's array of every quantity, in the order of VQSecMomResult::Quantity.
  static constexpr M::Quantity kArrayOfQuantity[VQSecMomResult::kQuantityCount] = {
      M::kLinearToRadial, M::kKnifeEdgeFactor, M::kDSRatio,        M::kScanLimit,
      M::kTruncationLeft, M::kTruncationRight, M::kBackgroundLeft, M::kBackgroundRight,
      M::kKnifeEdgeM2,    M::kKnifeEdgeWaist,  M::kSigmaM2,        M::kSigmaWaist,
      M::kMeanLocation,   M::kVarianceLeft,    M::kVarianceRight,  M::kVarianceRatio};
  // The table above is indexed by the result's own order, so a change in either enumeration has to
  // be matched there. Each Quantity(q) must have room for kPasses doubles.
  for (int q = 0; q < VQSecMomResult::kQuantityCount; ++q) {
    double* out = result->Quantity(q);
    for (int p = 0; p < M::kPasses; ++p) out[p] = data->Get<double>(M::Array(kArrayOfQuantity[q], p));
  }
  result->adjusted.resize(VQSecMomResult::kAdjustedSize);
  for (int i = 0; i < VQSecMomResult::kAdjustedSize; ++i)
    result->adjusted[i] = data->Get<int32_t>(M::Subtracted(i));
  result->overlay.resize(VQSecMomResult::kOverlaySize);
  for (int i = 0; i < VQSecMomResult::kOverlaySize; ++i)
    result->overlay[i] = data->Get<int32_t>(M::GaussCurve(i));
  result->width = data->Get<int32_t>(M::kWidthValue);
  result->linearRmsDia = data->Get<double>(M::kFourSigma);
  result->radialRmsDia = data->Get<double>(M::kDiameter);
  result->truncStart = data->Get<int32_t>(M::kWindowStart);
  result->truncStop = data->Get<int32_t>(M::kWindowEnd);
  return VQDEV_OK;
}

int VQUsbDevice::SetWavelength(double nm, float* step, int live) {
  VQDeviceLock lock;
  // The wavelength reaches the library only through the state record, as the command below carries
  // nothing but the step. It has to be stored first, and the lock keeps other traffic out between
  // the two.
  SetStateWavelength(nm);
  char message[kMessageSize] = {};
  float local = 0.0f;
  float* s = step ? step : &local;
  if (live == 0) {
    *s = 0.0f;
    // Here any answer but 1 means not set, including 0, which the live case reports separately as
    // not reached.
    return Cnv(vqxSET_LAMBDA, message, s) == 1 ? VQDEV_OK : VQDEV_WAVELENGTH_NOT_SET;
  }
  // The step goes in as the caller left it, so its value carries over from one live call to the
  // next. With a null step each call starts from 0.
  const uint16_t r = Cnv(vqxSET_LAMBDA, message, s);
  if (r == 1) return VQDEV_OK;
  return r == 0 ? VQDEV_WAVELENGTH_NOT_REACHED : VQDEV_WAVELENGTH_NOT_SET;
}

// The head's memory (and a plugged accessory module's): request 0xB6 with the memory
// address as value, in chunks of at most 64 bytes. Each operation opens the driver device
// once for all its chunks.
#include <algorithm>
#include <cstring>

#include "hwlink/Library.h"

namespace hwl {
namespace {

constexpr size_t kChunk = 64;
constexpr uint16_t kPageSize = 256;

// Page 5 starts at address 1280; even page 255 gives 65280, which still fits 16 bits.
uint16_t PageAddress(uint8_t page) { return static_cast<uint16_t>(page * kPageSize); }

// Reads length bytes from address into dst, chunk by chunk; a failed chunk ends the
// transfer with false and leaves the chunks already received in dst.
bool ReadChunks(UsbSession& usb, uint16_t address, uint8_t* dst, size_t length) {
  for (size_t done = 0; done < length; done += kChunk) {
    // The last chunk is cut to what remains: 150 bytes go as 64, 64 and 22 at offsets 0, 64 and
    // 128.
    const size_t n = std::min(kChunk, length - done);
    // Received into a local buffer first, so a failed request leaves this chunk's part of dst as
    // it was.
    uint8_t chunk[kChunk];
    if (!usb.VendorIn(kReqMemory, static_cast<uint16_t>(address + done), 0, chunk, static_cast<uint16_t>(n)))
      return false;
    std::memcpy(dst + done, chunk, n);
  }
  return true;
}

// Sends the chunks in rising address order and stops at the first failure; chunks sent before it
// are not taken back, so the memory can then hold a mix of old and new bytes.
bool WriteChunks(UsbSession& usb, uint16_t address, const uint8_t* src, size_t length) {
  for (size_t done = 0; done < length; done += kChunk) {
    const size_t n = std::min(kChunk, length - done);
    if (!usb.VendorOut(kReqMemory, static_cast<uint16_t>(address + done), 0, src + done,
                       static_cast<uint16_t>(n)))
      return false;
  }
  return true;
}

}  // namespace

// The head record has to come first, because its bytes name the pages of the current lens and
// detector. A failure further on leaves the images read before it already replaced.
int HwLink::ReadHeadRecords() {
  UsbSession usb;
  if (!usb.IsOpen()) return 0;
  if (!ReadChunks(usb, 0, head.data(), VQHeadRecord::kSize)) return 0;
  if (!ReadChunks(usb, PageAddress(head.bytes[VQHeadRecord::kCurrentLensPage]), lens.data(),
                  VQLensRecord::kSize))
    return 0;
  if (!ReadChunks(usb, PageAddress(head.bytes[VQHeadRecord::kCurrentDetectorPage]), detector.data(),
                  VQDetectorRecord::kSize))
    return 0;
  return 1;
}

int HwLink::WriteHeadRecord() {
  UsbSession usb;
  if (!usb.IsOpen()) return 0;
  return WriteChunks(usb, 0, head.data(), VQHeadRecord::kSize) ? 1 : 0;
}

int HwLink::ReadSlot(int k) {
  if (k < 0) return 0;
  // An index past the last slot answers 1 without any request, and the slot images stay unchanged.
  // Callers that need a real read must limit k themselves.
  if (k >= VQHeadRecord::kSlotCount) return 1;
  const uint8_t page = head.SlotPageByte(k);
  // Page 0 marks a slot without a record; its address is that of the head record.
  if (page == 0) return 0;
  UsbSession usb;
  if (!usb.IsOpen()) return 0;
  if (k < 3) return ReadChunks(usb, PageAddress(page), lensSlot.data(), VQLensRecord::kSize) ? 1 : 0;
  return ReadChunks(usb, PageAddress(page), detectorSlot.data(), VQDetectorRecord::kSize) ? 1 : 0;
}

// The page number alone selects the image: 2 to 4 send the lens, 5 to 7 the detector. Other pages
// are refused before the device is opened, which keeps the head record at page 0 out of reach.
int HwLink::WritePage(uint8_t page) {
  const bool lensPage = page >= 2 && page <= 4;
  const bool detectorPage = page >= 5 && page <= 7;
  if (!lensPage && !detectorPage) return 0;
  UsbSession usb;
  if (!usb.IsOpen()) return 0;
  if (lensPage) return WriteChunks(usb, PageAddress(page), lens.data(), VQLensRecord::kSize) ? 1 : 0;
  return WriteChunks(usb, PageAddress(page), detector.data(), VQDetectorRecord::kSize) ? 1 : 0;
}

// Writes the head record, then each slot marked present, at the page the head image gives for it.
// The head image must therefore be up to date before the call. The first failed slot ends the
// work, with the earlier records already written.
int HwLink::WriteEntire() {
  UsbSession usb;
  if (!usb.IsOpen()) return 0;
  if (!WriteChunks(usb, 0, head.data(), VQHeadRecord::kSize)) return 0;
  for (int k = 0; k < VQHeadRecord::kSlotCount; ++k) {
    if (slots.present[k] == 0) continue;
    const uint8_t page = head.SlotPageByte(k);
    if (page == 0) continue;
    const bool ok =
        k < 3 ? WriteChunks(usb, PageAddress(page), slots.lens[k].data(), VQLensRecord::kSize)
              : WriteChunks(usb, PageAddress(page), slots.detector[k - 3].data(), VQDetectorRecord::kSize);
    if (!ok) return 0;
  }
  return 1;
}

int HwLink::ReadAccessory() {
  UsbSession usb;
  if (!usb.IsOpen()) return 0;
  // Only the first four bytes are read to learn the kind of module, so an unknown one leaves both
  // images untouched. The answer is 1 for a lens, 2 for a detector and 0 for anything else or a
  // failed read.
  uint8_t type[4] = {};
  if (!ReadChunks(usb, 0, type, sizeof type)) return 0;
  if (type[1] == 'B') return ReadChunks(usb, 0, lens.data(), VQLensRecord::kSize) ? 1 : 0;
  if (type[1] == 'C') return ReadChunks(usb, 0, detector.data(), VQDetectorRecord::kSize) ? 2 : 0;
  return 0;
}

// A module's record starts at address 0, where the head keeps its own record, so the caller must
// know that a module is the one being addressed.
int HwLink::WriteAccessoryLens() {
  UsbSession usb;
  if (!usb.IsOpen()) return 0;
  return WriteChunks(usb, 0, lens.data(), VQLensRecord::kSize) ? 1 : 0;
}

int HwLink::WriteAccessoryDetector() {
  UsbSession usb;
  if (!usb.IsOpen()) return 0;
  return WriteChunks(usb, 0, detector.data(), VQDetectorRecord::kSize) ? 1 : 0;
}

}  // namespace hwl

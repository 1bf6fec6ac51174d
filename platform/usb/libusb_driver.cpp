/*
 * Carries out the driver's control codes on a real USB device through libusb. Open finds and
 * claims the device, caches its descriptor and picks an alternate setting whose endpoints then
 * serve as the numbered pipes. Vendor requests become blocking control transfers, while a started
 * stream keeps isochronous transfers circulating: OnIsoTransfer queues their packets and
 * ReadStream copies the newest ones out. One mutex serialises the driver's calls, and a second one
 * inside IsoStream is shared with the callback. A stream must be stopped before the handle is
 * dropped, and the handle dropped before the context ends.
 */
#include "platform/usb/libusb_driver.h"

#include <libusb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace vqusb {

// Packs direction into bit 7, type into bits 5-6 and recipient into the low bits: a vendor request
// (2) to the device (0) gives 0xC0 for IN and 0x40 for OUT. The range checks keep one field from
// spilling into another and the length within 16 bits; on failure setup is left untouched.
bool MapVendorRequest(const VendorRequest& r, DWORD dataLength, ControlSetup* setup) {
  if (r.direction > 1 || r.requestType > 3 || r.recipient > 3 || dataLength > 4096) return false;
  setup->requestType =
      static_cast<uint8_t>((r.direction == kDirectionIn ? 0x80 : 0x00) | (r.requestType << 5) | r.recipient);
  setup->request = r.request;
  setup->value = r.value;
  setup->index = r.index;
  setup->length = static_cast<uint16_t>(dataLength);
  return true;
}

// A pipe number is a zero-based index into the endpoint list, so pipe 2 is the third endpoint;
// past the end gives -1.
int EndpointForPipe(const std::vector<EndpointInfo>& endpoints, uint32_t pipe) {
  if (pipe >= endpoints.size()) return -1;
  return endpoints[pipe].address;
}

// Address bit 0x80 marks an IN endpoint, and the value 1 in the low two attribute bits marks an
// isochronous one.
int FirstIsoInEndpoint(const std::vector<EndpointInfo>& endpoints) {
  for (const EndpointInfo& e : endpoints)
    if ((e.address & 0x80) && (e.attributes & 3) == 1) return e.address;
  return -1;
}

namespace {

constexpr unsigned kControlTimeoutMs = 5000;
constexpr int kIsoWaitMs = 1000;

// Packets received from the isochronous endpoint, newest last.
struct IsoStream {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::pair<std::vector<uint8_t>, uint32_t>> packets;  // bytes, status
  // Oldest packets are dropped beyond this; StartStream sets it to packets times buffers, such as
  // 120 * 4 = 480.
  size_t capacity = 480;
  // Counts every packet queued since the start, so a reader can detect new ones even while the
  // queue stays at capacity.
  uint64_t received = 0;
  // Transfers still held by libusb; their memory and this object must stay until it reaches 0.
  int pending = 0;
  std::atomic<bool> running{false};
  std::vector<libusb_transfer*> transfers;
  std::thread events;
};

// Called by libusb from whichever thread is handling its events. It takes only the stream's mutex,
// so StopStream can wait for it while holding the driver's.
void LIBUSB_CALL OnIsoTransfer(libusb_transfer* t) {
  auto* stream = static_cast<IsoStream*>(t->user_data);
  bool resubmit = false;
  {
    std::lock_guard<std::mutex> lock(stream->mutex);
    if (t->status == LIBUSB_TRANSFER_COMPLETED) {
      for (int i = 0; i < t->num_iso_packets; ++i) {
        const libusb_iso_packet_descriptor& d = t->iso_packet_desc[i];
        const uint8_t* data = libusb_get_iso_packet_buffer_simple(t, static_cast<unsigned>(i));
        // Copied, because resubmitting the transfer lets libusb overwrite the buffer.
        stream->packets.emplace_back(std::vector<uint8_t>(data, data + d.actual_length),
                                     static_cast<uint32_t>(d.status));
        ++stream->received;
        while (stream->packets.size() > stream->capacity) stream->packets.pop_front();
      }
    }
    resubmit =
        stream->running && t->status != LIBUSB_TRANSFER_NO_DEVICE && t->status != LIBUSB_TRANSFER_CANCELLED;
    // A resubmitted transfer stays counted in pending. One that is cancelled, has lost its device
    // or cannot be resubmitted leaves the count, and the wake-up lets ReadStream notice when none
    // remain.
    if (resubmit && libusb_submit_transfer(t) == 0) {
      stream->changed.notify_all();
      return;
    }
    --stream->pending;
  }
  stream->changed.notify_all();
}

class LibusbDriver : public Driver {
 public:
  LibusbDriver(uint16_t vid, uint16_t pid) : vid_(vid), pid_(pid) {}

  ~LibusbDriver() override {
    std::lock_guard<std::mutex> lock(mutex_);
    StopStream();
    DropHandle();
    if (context_) libusb_exit(context_);
  }

  bool Open() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (handle_) {
      int config = 0;
      // A handle from an earlier open is reused if the device still answers; otherwise the stream
      // and handle are dropped and the device is opened afresh.
      if (libusb_get_configuration(handle_, &config) == 0) return true;
      StopStream();
      DropHandle();
    }
    if (!OpenHandle()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return false;
    }
    return true;
  }

  // The device stays claimed and a stream keeps running; the next Open picks up the same handle.
  void Close() override {}

  bool Ioctl(DWORD code, const void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned) override {
    // Held for the whole call, including a read's wait of up to a second, so other calls queue
    // behind it.
    std::lock_guard<std::mutex> lock(mutex_);
    *returned = 0;
    if (!handle_) {
      SetLastError(ERROR_DEVICE_NOT_CONNECTED);
      return false;
    }
    switch (code) {
      case kIoctlVendorRequest: return Vendor(in, inLen, out, outLen, returned);
      case kIoctlGetDeviceDescriptor: {
        if (!out || outLen == 0) return Fail(ERROR_INVALID_PARAMETER);
        // A short buffer gets a prefix: 8 bytes of room receive the first 8 of the 18.
        DWORD n = std::min<DWORD>(outLen, kDeviceDescriptorSize);
        std::memcpy(out, descriptor_, n);
        *returned = n;
        return true;
      }
      case kIoctlResetPipe: {
        if (!in || inLen < 4) return Fail(ERROR_INVALID_PARAMETER);
        int ep = EndpointForPipe(endpoints_, GetU32(static_cast<const uint8_t*>(in)));
        if (ep < 0) return Fail(ERROR_INVALID_PARAMETER);
        return Check(libusb_clear_halt(handle_, static_cast<unsigned char>(ep)));
      }
      case kIoctlStartIsoStream: {
        IsoControl control;
        if (!ParseIsoControl(in, inLen, &control)) return Fail(ERROR_INVALID_PARAMETER);
        return StartStream(control);
      }
      case kIoctlStopIsoStream: StopStream(); return true;
      case kIoctlReadIsoBuffer: {
        IsoControl control;
        if (!ParseIsoControl(in, inLen, &control) || !out) return Fail(ERROR_INVALID_PARAMETER);
        return ReadStream(control, static_cast<uint8_t*>(out), outLen, returned);
      }
      default: return Fail(ERROR_INVALID_FUNCTION);
    }
  }

 private:
  static bool Fail(DWORD error) {
    SetLastError(error);
    return false;
  }

  // Passes zero and positive results, which may be byte counts. A vanished device also tears down
  // the stream and handle, so later calls fail with ERROR_DEVICE_NOT_CONNECTED until Open succeeds
  // again. The caller must hold mutex_.
  bool Check(int result) {
    if (result >= 0) return true;
    if (result == LIBUSB_ERROR_NO_DEVICE) {
      StopStream();
      DropHandle();
      return Fail(ERROR_DEVICE_NOT_CONNECTED);
    }
    return Fail(ERROR_GEN_FAILURE);
  }

  bool OpenHandle() {
    // Initialisation is tried once: a failure is remembered, and each later open then fails
    // without another attempt.
    if (!context_ && !initFailed_) {
      if (libusb_init(&context_) != 0) {
        context_ = nullptr;
        initFailed_ = true;
      }
    }
    if (!context_) return false;
    libusb_device_handle* h = libusb_open_device_with_vid_pid(context_, vid_, pid_);
    if (!h) return false;
    // Lets libusb move a kernel driver off the interface when it is claimed and put it back on
    // release.
    libusb_set_auto_detach_kernel_driver(h, 1);
    if (libusb_claim_interface(h, 0) != 0) {
      libusb_close(h);
      return false;
    }
    libusb_device* device = libusb_get_device(h);
    libusb_device_descriptor d;
    if (libusb_get_device_descriptor(device, &d) != 0) {
      libusb_release_interface(h, 0);
      libusb_close(h);
      return false;
    }
    // libusb holds the 16-bit fields in host order, so they are written out byte by byte in wire
    // order: vendor 0x0547 becomes 47 05.
    uint8_t* p = descriptor_;
    p[0] = d.bLength;
    p[1] = d.bDescriptorType;
    PutU16(p + 2, d.bcdUSB);
    p[4] = d.bDeviceClass;
    p[5] = d.bDeviceSubClass;
    p[6] = d.bDeviceProtocol;
    p[7] = d.bMaxPacketSize0;
    PutU16(p + 8, d.idVendor);
    PutU16(p + 10, d.idProduct);
    PutU16(p + 12, d.bcdDevice);
    p[14] = d.iManufacturer;
    p[15] = d.iProduct;
    p[16] = d.iSerialNumber;
    p[17] = d.bNumConfigurations;
    ChooseAlternateSetting(h, device);
    handle_ = h;
    return true;
  }

  // Takes the first alternate setting of interface 0 that has an isochronous IN endpoint
  // (the stream needs bandwidth), else setting 0; remembers its endpoints for the pipes.
  void ChooseAlternateSetting(libusb_device_handle* h, libusb_device* device) {
    // Cleared first, so if the configuration cannot be read, every pipe lookup fails instead of
    // using endpoints from an earlier open.
    endpoints_.clear();
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != 0 || !config) return;
    if (config->bNumInterfaces > 0) {
      const libusb_interface& iface = config->interface[0];
      int chosen = 0;
      for (int a = 0; a < iface.num_altsetting; ++a) {
        std::vector<EndpointInfo> eps;
        const libusb_interface_descriptor& alt = iface.altsetting[a];
        for (int e = 0; e < alt.bNumEndpoints; ++e)
          eps.push_back({alt.endpoint[e].bEndpointAddress, alt.endpoint[e].bmAttributes,
                         alt.endpoint[e].wMaxPacketSize});
        if (a == 0) endpoints_ = eps;
        if (FirstIsoInEndpoint(eps) >= 0) {
          // The setting's own number is kept, as it need not equal its index in the array.
          chosen = alt.bAlternateSetting;
          endpoints_ = eps;
          break;
        }
      }
      if (chosen != 0) libusb_set_interface_alt_setting(h, 0, chosen);
    }
    libusb_free_config_descriptor(config);
  }

  void DropHandle() {
    if (!handle_) return;
    libusb_release_interface(handle_, 0);
    libusb_close(handle_);
    handle_ = nullptr;
  }

  bool Vendor(const void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned) {
    VendorRequest r;
    ControlSetup setup;
    // outLen is the data stage length in both directions; a null buffer is accepted only when it
    // is 0.
    if (!ParseVendorRequest(in, inLen, &r) || !MapVendorRequest(r, outLen, &setup) || (outLen && !out))
      return Fail(ERROR_INVALID_PARAMETER);
    int n = libusb_control_transfer(handle_, setup.requestType, setup.request, setup.value, setup.index,
                                    static_cast<unsigned char*>(out), setup.length, kControlTimeoutMs);
    if (!Check(n)) return false;
    *returned = static_cast<DWORD>(n);
    return true;
  }

  bool StartStream(const IsoControl& control) {
    // A stream already running is kept as it is, and the new control block is ignored.
    if (stream_) return true;
    int ep = EndpointForPipe(endpoints_, control.pipe);
    bool iso = false;
    for (const EndpointInfo& e : endpoints_)
      if (e.address == ep && (e.attributes & 3) == 1 && (e.address & 0x80)) iso = true;
    // The requested pipe is used only if it is an isochronous IN endpoint; otherwise the first
    // such endpoint takes its place.
    if (!iso) ep = FirstIsoInEndpoint(endpoints_);
    if (ep < 0 || control.packetSize == 0 || control.packetCount == 0) return Fail(ERROR_INVALID_PARAMETER);
    auto stream = std::make_unique<IsoStream>();
    // Bounds what a caller can make this allocate: a buffer count of 0 becomes 1, and 100 becomes
    // 16.
    int buffers = static_cast<int>(std::clamp<uint32_t>(control.bufferCount, 1, 16));
    int packets = static_cast<int>(std::min<uint32_t>(control.packetCount, 1024));
    int size = libusb_get_max_iso_packet_size(libusb_get_device(handle_), static_cast<unsigned char>(ep));
    if (size <= 0) size = static_cast<int>(control.packetSize);
    stream->capacity = static_cast<size_t>(packets) * static_cast<size_t>(buffers);
    stream->running = true;
    for (int b = 0; b < buffers; ++b) {
      libusb_transfer* t = libusb_alloc_transfer(packets);
      if (!t) break;
      auto* buffer = new unsigned char[static_cast<size_t>(size) * static_cast<size_t>(packets)];
      libusb_fill_iso_transfer(t, handle_, static_cast<unsigned char>(ep), buffer, size * packets, packets,
                               OnIsoTransfer, stream.get(), 0);
      libusb_set_iso_packet_lengths(t, static_cast<unsigned>(size));
      // Recorded before submitting, so FreeTransfers also releases a transfer whose submission
      // fails. Only successful submissions count as pending.
      stream->transfers.push_back(t);
      if (libusb_submit_transfer(t) == 0) ++stream->pending;
    }
    if (stream->pending == 0) {
      stream->running = false;
      FreeTransfers(*stream);
      return Fail(ERROR_GEN_FAILURE);
    }
    // The thread keeps the raw pointer; moving the unique_ptr into stream_ leaves the object where
    // it is.
    IsoStream* s = stream.get();
    libusb_context* ctx = context_;
    stream->events = std::thread([s, ctx] {
      for (;;) {
        {
          std::lock_guard<std::mutex> lock(s->mutex);
          // Clearing running is not enough to leave: events must be handled until every transfer
          // has come back. The 100 ms timeout makes the loop look at this again even when nothing
          // happens.
          if (!s->running && s->pending == 0) break;
        }
        timeval tv{0, 100000};
        libusb_handle_events_timeout(ctx, &tv);
      }
    });
    stream_ = std::move(stream);
    return true;
  }

  static void FreeTransfers(IsoStream& s) {
    for (libusb_transfer* t : s.transfers) {
      delete[] t->buffer;
      libusb_free_transfer(t);
    }
    s.transfers.clear();
  }

  void StopStream() {
    if (!stream_) return;
    // Cleared before cancelling, so a transfer that completes normally in the meantime is not
    // resubmitted. Joining waits until pending is 0; only then may the buffers and the stream go.
    stream_->running = false;
    for (libusb_transfer* t : stream_->transfers) libusb_cancel_transfer(t);
    if (stream_->events.joinable()) stream_->events.join();
    FreeTransfers(*stream_);
    stream_.reset();
  }

  // Waits for a buffer's worth of fresh packets, then lays the newest ones out as the
  // library expects: the packets back to back, then one descriptor per packet.
  bool ReadStream(const IsoControl& control, uint8_t* out, DWORD outLen, DWORD* returned) {
    if (!stream_) return Fail(ERROR_INVALID_FUNCTION);
    size_t size = control.packetSize ? control.packetSize : kIsoPacketSize;
    // Each packet needs its data slot plus a descriptor: with 102-byte packets, 13680 bytes hold
    // 120 and 1000 bytes hold 8.
    size_t want = std::min<size_t>(control.packetCount, outLen / (size + kIsoDescriptorSize));
    IsoStream& s = *stream_;
    std::unique_lock<std::mutex> lock(s.mutex);
    uint64_t start = s.received;
    // Only packets arriving after the call began count here. If the wait times out or the
    // transfers end, whatever is queued is still returned, even if older or fewer than asked for.
    s.changed.wait_for(lock, std::chrono::milliseconds(kIsoWaitMs),
                       [&] { return s.received - start >= want || s.pending == 0; });
    size_t n = std::min(want, s.packets.size());
    if (n == 0) return Fail(ERROR_GEN_FAILURE);
    size_t first = s.packets.size() - n;
    for (size_t p = 0; p < n; ++p) {
      const auto& packet = s.packets[first + p];
      uint8_t* dst = out + p * size;
      size_t len = std::min(size, packet.first.size());
      // Zeroed first, so a short packet leaves no old bytes in its slot; the descriptor carries
      // the real length.
      std::memset(dst, 0, size);
      std::memcpy(dst, packet.first.data(), len);
      // Descriptors follow the n packets delivered, not the number requested: with n = 5 and size
      // 102 they start at byte 510, and packet 1 has offset 102.
      uint8_t* d = out + n * size + p * kIsoDescriptorSize;
      PutU32(d, static_cast<uint32_t>(p * size));
      PutU32(d + 4, static_cast<uint32_t>(len));
      PutU32(d + 8, packet.second);
    }
    *returned = static_cast<DWORD>(n * (size + kIsoDescriptorSize));
    return true;
  }

  uint16_t vid_;
  uint16_t pid_;
  std::mutex mutex_;
  libusb_context* context_ = nullptr;
  bool initFailed_ = false;
  libusb_device_handle* handle_ = nullptr;
  std::vector<EndpointInfo> endpoints_;
  uint8_t descriptor_[kDeviceDescriptorSize] = {};
  std::unique_ptr<IsoStream> stream_;
};

}  // namespace

// Touches no USB device yet; libusb starts at the first Open.
std::shared_ptr<Driver> MakeLibusbDriver(uint16_t vendorId, uint16_t productId) {
  return std::make_shared<LibusbDriver>(vendorId, productId);
}

}  // namespace vqusb

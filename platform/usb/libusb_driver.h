// A real scan head through libusb-1.0.
//
// Vendor requests become control transfers on endpoint 0, the device-descriptor read
// answers the cached standard descriptor, a pipe reset is a clear-halt of the endpoint
// behind the pipe, and the isochronous stream runs on the head's isochronous IN
// endpoint, kept filled by a thread of its own while the stream is started.
// The device handle stays open between the driver's per-transfer Open and Close calls
// (they only check that the head is still there), so that the library's
// open-per-transfer pattern stays cheap.
//
// Not tried against a real head: only the parts that need no device are tested.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/usb/driver.h"

namespace vqusb {

std::shared_ptr<Driver> MakeLibusbDriver(uint16_t vendorId = kHeadVendorId,
                                         uint16_t productId = kHeadProductId);

// The setup stage of the control transfer that carries a vendor request.
struct ControlSetup {
  uint8_t requestType = 0;  // bmRequestType: direction bit 7, type bits 5-6, recipient bits 0-4
  uint8_t request = 0;
  uint16_t value = 0;
  uint16_t index = 0;
  uint16_t length = 0;
};

// Maps a request block and its data length onto a control transfer. False when the block
// cannot be sent: a direction other than 0 or 1, a request type above 3, a recipient
// above 3 or a data stage longer than 4096 bytes.
bool MapVendorRequest(const VendorRequest& request, DWORD dataLength, ControlSetup* setup);

// One endpoint of the interface's alternate setting, in descriptor order.
struct EndpointInfo {
  uint8_t address = 0;     // bit 7 set: IN
  uint8_t attributes = 0;  // bits 0-1: 1 isochronous
  uint16_t maxPacketSize = 0;
};

// The endpoint behind a driver pipe number: pipes count the endpoints of the alternate
// setting from 0 in descriptor order. Answers -1 when there is no such endpoint.
int EndpointForPipe(const std::vector<EndpointInfo>& endpoints, uint32_t pipe);
// The first isochronous IN endpoint, or -1.
int FirstIsoInEndpoint(const std::vector<EndpointInfo>& endpoints);

}  // namespace vqusb

// Profile acquisition from the head's isochronous stream.
#include <cstring>

#include "hwlink/Library.h"

namespace hwl {

uint16_t HwLink::ProfileCommand(int32_t subCommand) {
  switch (subCommand) {
    case 0:
      // A start that the driver refuses is reported, so the caller does not read from a
      // stream that never opened.
      return transport.StartProfileStream() == kTransferOk ? 1 : 0;
    case 1: return ReadOneProfile();
    case 2: transport.StopProfileStream(); return 2;
    default: return 0;
  }
}

uint16_t HwLink::ReadOneProfile() {
  transport.AcquisitionControl(1);
  const int blocks = transport.ReadProfileBlocks(channelA, channelB);
  transport.AcquisitionControl(3);
  if (blocks != kProfileBlocks) return 0;  // incomplete, failed, or no device

  const uint8_t* channel = profileChannel == 0 ? channelA : profileChannel == 1 ? channelB : nullptr;
  if (channel) {
    constexpr size_t edge = VQProfileData::kBlankEdge;
    constexpr size_t n = VQProfileData::kSamples;
    std::memcpy(profile.bytes + edge, channel + edge, n - 2 * edge);
    std::memset(profile.bytes, 0, edge);
    std::memset(profile.bytes + n - edge, 0, edge);
  }
  return CNV_PROFILE_READY;
}

}  // namespace hwl

// CreateFile / DeviceIoControl / CloseHandle on "\\.\Ezusb-0" and the backend choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/usb/ezusb.h"
#include "platform/usb/libusb_driver.h"
#include "platform/win/handles.h"

namespace {

// Answers every vendor IN request with its request code repeated; counts opens and closes.
class EchoDriver : public vqusb::Driver {
 public:
  // The answer Open gives. An open is counted whatever the answer is.
  bool present = true;
  int opens = 0;
  int closes = 0;
  bool Open() override {
    ++opens;
    return present;
  }
  void Close() override { ++closes; }
  // Takes only vendor requests that parse. The code is compared first, so a block of another kind
  // is not read as a vendor request. The whole output buffer is filled, so a test can check any
  // byte of it.
  bool Ioctl(DWORD code, const void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned) override {
    vqusb::VendorRequest r;
    if (code != vqusb::kIoctlVendorRequest || !vqusb::ParseVendorRequest(in, inLen, &r)) return false;
    std::memset(out, r.request, outLen);
    *returned = outLen;
    return true;
  }
};

// Puts a driver in place for one test. The destructor takes it out again, so the next test starts
// from the configured backend and not from this driver.
struct DriverScope {
  explicit DriverScope(std::shared_ptr<vqusb::Driver> d) {
    vqusb::Install();
    vqusb::SetDriver(std::move(d));
  }
  ~DriverScope() { vqusb::SetDriver(nullptr); }
};

// Opens with the access and creation mode that the device accepts; a test passes another name to
// see it refused.
HANDLE OpenHead(const char* name = "\\\\.\\Ezusb-0") {
  return CreateFile(name, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Sends one request through the handle, as a program would, rather than by calling the driver.
// Only the request code is set, and the other fields keep the defaults of VendorRequest.
bool VendorIn(HANDLE h, uint8_t request, uint8_t* out, DWORD len, DWORD* got) {
  vqusb::VendorRequest r;
  r.request = request;
  uint8_t block[10];
  vqusb::EncodeVendorRequest(r, block);
  return DeviceIoControl(h, vqusb::kIoctlVendorRequest, block, 10, out, len, got, nullptr) != FALSE;
}

TEST(DriverHandles, NoneBackendFailsEveryOpen) {
  DriverScope scope(vqusb::MakeNoneDriver());
  EXPECT_EQ(OpenHead(), INVALID_HANDLE_VALUE);
  // A failed open looks like a missing file to the caller.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(DriverHandles, OpensOnlyDeviceZeroAndOnlyExisting) {
  auto echo = std::make_shared<EchoDriver>();
  DriverScope scope(echo);
  // Taken before the first open, so the comparison at the end shows a handle that any of the
  // attempts left behind.
  size_t before = vqwin::OpenHandleCount();

  HANDLE h = OpenHead("\\\\.\\EZUSB-0");  // device names ignore case
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(h));

  // Another device number, a second spelling of zero and no number at all: the name has to match
  // as a whole, not merely parse to 0.
  for (const char* name : {"\\\\.\\Ezusb-1", "\\\\.\\Ezusb-00", "\\\\.\\Ezusb-"}) {
    EXPECT_EQ(OpenHead(name), INVALID_HANDLE_VALUE) << name;
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << name;
  }
  // The device cannot be created, so every mode but opening what exists is wrong for it;
  // CREATE_ALWAYS stands for those here.
  EXPECT_EQ(CreateFile("\\\\.\\Ezusb-0", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  // Just the one good open reached the driver. The refused names and the refused mode were turned
  // away before it.
  EXPECT_EQ(echo->opens, 1);
  EXPECT_EQ(echo->closes, 1);
  EXPECT_EQ(vqwin::OpenHandleCount(), before);
}

TEST(DriverHandles, HandleKeepsItsDriverAndClosesOnce) {
  auto first = std::make_shared<EchoDriver>();
  DriverScope scope(first);
  HANDLE h = OpenHead();
  ASSERT_NE(h, INVALID_HANDLE_VALUE);

  auto second = std::make_shared<EchoDriver>();
  // Replaces the driver while a handle is open. The handle has to go on with the driver it was
  // opened on.
  vqusb::SetDriver(second);
  uint8_t data[2] = {};
  DWORD got = 0;
  ASSERT_TRUE(VendorIn(h, 0xB9, data, 2, &got));
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(data[0], 0xB9);

  EXPECT_TRUE(CloseHandle(h));
  // The second close fails at the handle and does not reach the driver, so first->closes stays at
  // 1.
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // A closed handle no longer leads to the driver, even though the driver itself still exists.
  EXPECT_FALSE(VendorIn(h, 0xB9, data, 2, &got));
  EXPECT_EQ(first->closes, 1);
  // Changing the driver does not open the new one; that waits for the next CreateFile.
  EXPECT_EQ(second->opens, 0);
}

TEST(DriverHandles, FailedIoctlSetsAnError) {
  auto echo = std::make_shared<EchoDriver>();
  DriverScope scope(echo);
  HANDLE h = OpenHead();
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Starts at a value other than 0, so the check below proves that the failed call resets it.
  DWORD got = 7;
  // Without an input block the request cannot be parsed, so EchoDriver returns false.
  EXPECT_FALSE(DeviceIoControl(h, vqusb::kIoctlVendorRequest, nullptr, 0, nullptr, 0, &got, nullptr));
  EXPECT_EQ(got, 0u);
  // EchoDriver sets no error of its own, so this code comes from the layer above it.
  EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
  CloseHandle(h);
}

std::shared_ptr<vqusb::Driver> MakeEchoDriver() { return std::make_shared<EchoDriver>(); }
// Stands for a backend whose driver cannot be made.
std::shared_ptr<vqusb::Driver> MakeNoDriver() { return nullptr; }

// Backends come by name: the built-in ones and those registered from above, which $VQ_USB
// then selects for every open.
TEST(DriverHandles, BackendsByName) {
  EXPECT_TRUE(vqusb::MakeDriver("none"));
  EXPECT_TRUE(vqusb::MakeDriver("libusb"));
  // An unknown name gives null, whereas a known backend that cannot make its driver gives a driver
  // that fails to open.
  EXPECT_FALSE(vqusb::MakeDriver("echo"));

  vqusb::RegisterBackend("echo", &MakeEchoDriver);
  // The cast shows that the registered function made the driver, not one of the built-in backends.
  EXPECT_TRUE(std::dynamic_pointer_cast<EchoDriver>(vqusb::MakeDriver("echo")));
  // Set before SetDriver(nullptr), which goes back to the backend the variable names.
  setenv("VQ_USB", "echo", 1);
  vqusb::Install();
  vqusb::SetDriver(nullptr);  // back to the one $VQ_USB names
  HANDLE h = OpenHead();
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  uint8_t out[2] = {};
  DWORD got = 0;
  EXPECT_TRUE(VendorIn(h, 0xB9, out, 2, &got));
  EXPECT_EQ(out[1], 0xB9);
  CloseHandle(h);

  // A backend that cannot make its driver has no device.
  vqusb::RegisterBackend("echo", &MakeNoDriver);
  // The second registration under the same name replaces the first. The null from MakeNoDriver
  // comes back as a driver object, so callers need not test for null.
  std::shared_ptr<vqusb::Driver> none = vqusb::MakeDriver("echo");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->Open());
  // Leaves later tests with a backend that has no device, instead of the name registered here.
  setenv("VQ_USB", "none", 1);
  vqusb::SetDriver(nullptr);
}

TEST(RequestBlocks, VendorBlockLayout) {
  vqusb::VendorRequest r;
  r.direction = vqusb::kDirectionOut;
  r.request = 0xB1;
  r.value = 0xA025;
  r.index = 0x0BB8;
  uint8_t block[10];
  vqusb::EncodeVendorRequest(r, block);
  // The 16-bit fields are stored low byte first: the value 0xA025 becomes 0x25, 0xA0 in bytes 6
  // and 7, and the index 0x0BB8 becomes 0xB8, 0x0B in bytes 8 and 9. The request code is in byte
  // 4.
  const uint8_t expected[10] = {0, 2, 0, 0, 0xB1, 0, 0x25, 0xA0, 0xB8, 0x0B};
  EXPECT_EQ(0, std::memcmp(block, expected, 10));

  vqusb::VendorRequest back;
  ASSERT_TRUE(vqusb::ParseVendorRequest(block, 10, &back));
  EXPECT_EQ(back.direction, 0);
  EXPECT_EQ(back.request, 0xB1);
  EXPECT_EQ(back.value, 0xA025);
  EXPECT_EQ(back.index, 0x0BB8);
  // One byte too few is refused, and so is a null block with the right length.
  EXPECT_FALSE(vqusb::ParseVendorRequest(block, 9, &back));
  EXPECT_FALSE(vqusb::ParseVendorRequest(nullptr, 10, &back));
}

TEST(RequestBlocks, IsoControlLayout) {
  vqusb::IsoControl c;  // the library's block: 2, 102, 120, 10, 4
  uint8_t block[20];
  vqusb::EncodeIsoControl(c, block);
  // Five 32-bit fields, low byte first, make 5 * 4 = 20 bytes.
  const uint8_t expected[20] = {2, 0, 0, 0, 102, 0, 0, 0, 120, 0, 0, 0, 10, 0, 0, 0, 4, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(block, expected, 20));
  vqusb::IsoControl back;
  // Cleared first, because 120 is also the default: the value read back must come from the block.
  back.packetCount = 0;
  ASSERT_TRUE(vqusb::ParseIsoControl(block, 20, &back));
  EXPECT_EQ(back.packetCount, 120u);
  EXPECT_FALSE(vqusb::ParseIsoControl(block, 19, &back));
}

TEST(LibusbBackend, VendorRequestMapsOntoControlTransfer) {
  struct Case {
    uint8_t direction, type, recipient, request;
    DWORD length;
    bool ok;
    // Compared only where ok is true; the refused cases leave it at 0.
    uint8_t requestType;
  };
  const Case cases[] = {
      {1, 2, 0, 0xB9, 2, true, 0xC0},   // vendor IN to the device
      {0, 2, 0, 0xA3, 1, true, 0x40},   // vendor OUT
      {1, 2, 0, 0xB6, 64, true, 0xC0},  // memory read chunk
      {0, 1, 1, 0x0B, 0, true, 0x21},   // class request to an interface
      {2, 2, 0, 0xB9, 2, false, 0},     // no such direction
      {1, 2, 0, 0xB6, 4097, false, 0},  // data stage too long
  };
  for (const Case& c : cases) {
    vqusb::VendorRequest r;
    r.direction = c.direction;
    r.requestType = c.type;
    r.recipient = c.recipient;
    r.request = c.request;
    r.value = 0x1234;
    r.index = 0x0001;
    vqusb::ControlSetup setup;
    ASSERT_EQ(vqusb::MapVendorRequest(r, c.length, &setup), c.ok) << int(c.request);
    if (!c.ok) continue;
    // The direction goes into bit 7, the type into bits 5 and 6 and the recipient into the low
    // bits. For 1, 2, 0 that is 0x80 + 0x40 = 0xC0; for 0, 1, 1 it is 0x20 + 0x01 = 0x21.
    EXPECT_EQ(setup.requestType, c.requestType);
    EXPECT_EQ(setup.request, c.request);
    EXPECT_EQ(setup.value, 0x1234);
    EXPECT_EQ(setup.index, 0x0001);
    EXPECT_EQ(setup.length, c.length);
  }
}

TEST(LibusbBackend, PipesCountEndpointsInOrder) {
  // Each entry has the address, the transfer type (1 isochronous, 2 bulk) and the packet size. Bit
  // 7 of the address marks an IN endpoint.
  std::vector<vqusb::EndpointInfo> eps = {{0x01, 2, 64}, {0x81, 2, 64}, {0x88, 1, 1023}, {0x02, 2, 64}};
  // Pipes count from 0 in list order, so pipe 2 is the third entry. Pipe 4 is past the end of the
  // four and gives -1.
  EXPECT_EQ(vqusb::EndpointForPipe(eps, 2), 0x88);
  EXPECT_EQ(vqusb::EndpointForPipe(eps, 4), -1);
  EXPECT_EQ(vqusb::FirstIsoInEndpoint(eps), 0x88);
  EXPECT_EQ(vqusb::FirstIsoInEndpoint({{0x08, 1, 1023}}), -1);  // an isochronous OUT endpoint
}

TEST(LibusbBackend, AbsentHeadFailsTheOpen) {
  // No head with this identity is attached here (nor any USB bus, as a rule).
  DriverScope scope(vqusb::MakeLibusbDriver(vqusb::kHeadVendorId, 0xFFFE));
  EXPECT_EQ(OpenHead(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace

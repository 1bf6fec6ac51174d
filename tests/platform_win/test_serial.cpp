// Serial ports over termios on a pseudo-terminal pair: which device "COMn" opens, the line
// settings the comm-state calls give the terminal, reads and writes with their time-outs,
// the line status, purging, draining, and the parity markers of received bytes.
#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/serial.h"
#include "platform/win/sync.h"
#include "tests/platform_win/temp_dir.h"
#include "tests/support/pty_pair.h"

#ifndef CMSPAR
// The termios bit for a fixed parity bit, defined here for headers that leave it out. Together
// with PARODD it means mark, without PARODD space.
#define CMSPAR 010000000000
#endif

namespace {

using vqtest::PtyPair;

// COM41 is the slave side of a fresh pty pair while the fixture lives.
class SerialPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.Ok());
    // Has to be set before CreateFile, which looks up the device for the port name.
    setenv("VQ_COM41", pty.SlavePath().c_str(), 1);
    port = CreateFile("COM41", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, port);
  }
  void TearDown() override {
    // A test may have closed the port and failed to open it again, hence the check. The pty member
    // outlives this call, so the slave side is closed first unless the test closed the master
    // itself.
    if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
    unsetenv("VQ_COM41");
  }
  // Starts from the port's present state, so fields that the mode text does not cover keep their
  // values. fParity is set after BuildCommDCB because that call derives it from the parity letter
  // and would overwrite it.
  void Configure(const char* mode, BYTE check = 1) {
    DCB dcb;
    ASSERT_TRUE(GetCommState(port, &dcb));
    ASSERT_TRUE(BuildCommDCB(mode, &dcb));
    dcb.fParity = check;
    dcb.fErrorChar = TRUE;
    dcb.ErrorChar = '?';
    ASSERT_TRUE(SetCommState(port, &dcb));
  }
  void Timeouts(DWORD interval, DWORD readMult, DWORD readConst, DWORD writeMult, DWORD writeConst) {
    COMMTIMEOUTS t;
    t.ReadIntervalTimeout = interval;
    t.ReadTotalTimeoutMultiplier = readMult;
    t.ReadTotalTimeoutConstant = readConst;
    t.WriteTotalTimeoutMultiplier = writeMult;
    t.WriteTotalTimeoutConstant = writeConst;
    ASSERT_TRUE(SetCommTimeouts(port, &t));
  }
  // Counts the bytes as they wait in the terminal's queue, with parity marks still in them, so it
  // can be more than a read returns.
  DWORD Waiting() {
    COMSTAT status;
    DWORD errors = 0;
    EXPECT_TRUE(ClearCommError(port, &errors, &status));
    return status.cbInQue;
  }
  // A time-out is not a failure: ReadFile still succeeds, and the text is cut to the bytes that
  // came, possibly none.
  std::string Read(DWORD n) {
    std::string buffer(n, '\0');
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(port, buffer.data(), n, &got, nullptr));
    buffer.resize(got);
    return buffer;
  }

  PtyPair pty;
  HANDLE port = INVALID_HANDLE_VALUE;
};

TEST(SerialPath, ComesFromTheEnvironmentTheRegistryOrTheDefault) {
  TempDir dir;
  const std::string reg = dir.File("registry.reg");
  TempDir::Write(reg,
                 "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisvane\\Vantriq PC\\SerialPorts]\r\n"
                 "\"COM43\"=\"/dev/ttyUSB7\"\r\n\"COM42\"=\"/dev/ttyUSB9\"\r\n");
  setenv("VQ_REGISTRY", reg.c_str(), 1);
  setenv("VQ_COM42", "/tmp/port42", 1);
  EXPECT_EQ("/tmp/port42", vqwin::SerialDevicePath(42));  // the environment first
  EXPECT_EQ("/dev/ttyUSB7", vqwin::SerialDevicePath(43));
  // Without an entry in either place COMn is /dev/ttyS(n-1), so 44 gives ttyS43. Port numbers
  // start at 1, and 0 gives an empty path.
  EXPECT_EQ("/dev/ttyS43", vqwin::SerialDevicePath(44));
  EXPECT_EQ("/dev/ttyS0", vqwin::SerialDevicePath(1));
  EXPECT_EQ("", vqwin::SerialDevicePath(0));
  unsetenv("VQ_COM42");
  // The registry entry for COM42 was there from the start; it shows only now that the variable is
  // gone.
  EXPECT_EQ("/dev/ttyUSB9", vqwin::SerialDevicePath(42));
  unsetenv("VQ_REGISTRY");
}

TEST_F(SerialPty, OpensTheTerminalOnceAndOnlyTerminals) {
  // One handle at a time.
  EXPECT_EQ(INVALID_HANDLE_VALUE,
            CreateFile("COM41", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
  ASSERT_TRUE(CloseHandle(port));
  // The device form of the name, in lower case, reaches the same port. It can be opened again
  // because the first handle was closed, and the new one goes into port for TearDown to close.
  port = CreateFile("\\\\.\\com41", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(INVALID_HANDLE_VALUE, port);

  TempDir dir;
  const std::string file = dir.File("plain");
  TempDir::Write(file, "not a terminal");
  setenv("VQ_COM46", file.c_str(), 1);
  setenv("VQ_COM47", dir.File("missing").c_str(), 1);
  struct Case {
    const char* name;
    DWORD disposition;
    DWORD error;
  };
  // COM46 leads to an existing plain file, and still the answer is the same as for a missing
  // device. A disposition other than OPEN_EXISTING is refused with its own error.
  const Case cases[] = {
      {"COM46", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},  {"COM47", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"COM41x", OPEN_EXISTING, ERROR_FILE_NOT_FOUND}, {"COM", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"COM0", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},   {"COM-1", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"COM47", OPEN_ALWAYS, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(INVALID_HANDLE_VALUE,
              CreateFile(c.name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr));
    EXPECT_EQ(c.error, GetLastError());
  }
  unsetenv("VQ_COM46");
  unsetenv("VQ_COM47");
}

// A mode text with the termios bits it has to turn into, shared by the test of the bare conversion
// and the one on a real terminal.
struct LineCase {
  const char* mode;
  tcflag_t size;
  bool twoStop;
  tcflag_t parity;  // PARENB, PARODD, CMSPAR bits
  speed_t speed;
};
// The last entry's 57600 is the speed that CommStateReachesTheTerminal expects to find unchanged
// after a refused setting, so a new last entry needs a change there too.
const LineCase kLineCases[] = {
    {"9600,n,8,1", CS8, false, 0, B9600},
    {"115200,e,7,2", CS7, true, PARENB, B115200},
    {"2400,o,8,1", CS8, false, PARENB | PARODD, B2400},
    {"38400,m,7,1", CS7, false, PARENB | PARODD | CMSPAR, B38400},
    {"57600,s,8,2", CS8, true, PARENB | CMSPAR, B57600},
};

// Any of these flags would alter or swallow bytes: translate line ends, act on 0x11 and 0x13 as
// flow control, strip the top bit, or turn 0x03 into a signal. CREAD and CLOCAL must be on, to
// receive at all and to ignore the modem lines.
void ExpectRaw(const termios& t) {
  EXPECT_EQ(0u, t.c_cflag & CRTSCTS);
  EXPECT_NE(0u, t.c_cflag & CREAD);
  EXPECT_NE(0u, t.c_cflag & CLOCAL);
  EXPECT_EQ(0u, t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP));
  EXPECT_EQ(0u, t.c_oflag & OPOST);
  EXPECT_EQ(0u, t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
}

TEST(TermiosFromDcb, DataStopParityAndARawLine) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.mode);
    DCB dcb;
    ASSERT_TRUE(BuildCommDCB(c.mode, &dcb));
    termios t{};
    // Starts from the flags of an interactive terminal, so the test shows that the conversion
    // clears them and does not merely leave them off.
    t.c_iflag = ICRNL | IXON | ISTRIP;
    t.c_lflag = ICANON | ECHO;
    t.c_oflag = OPOST;
    ASSERT_TRUE(vqwin::TermiosFromDcb(dcb, t));
    EXPECT_EQ(c.size, t.c_cflag & CSIZE);
    EXPECT_EQ(c.twoStop, (t.c_cflag & CSTOPB) != 0);
    EXPECT_EQ(c.parity, t.c_cflag & (PARENB | PARODD | CMSPAR));
    EXPECT_EQ(c.speed, cfgetospeed(&t));
    EXPECT_EQ(c.speed, cfgetispeed(&t));
    // Marking needs both bits, and both are wanted only if the mode has parity.
    EXPECT_EQ(c.parity != 0, (t.c_iflag & (INPCK | PARMRK)) == (INPCK | PARMRK));
    ExpectRaw(t);
    // Parity generated but not checked: nothing marked.
    dcb.fParity = 0;
    ASSERT_TRUE(vqwin::TermiosFromDcb(dcb, t));
    EXPECT_EQ(0u, t.c_iflag & (INPCK | PARMRK));
  }
  DCB bad;
  termios t{};
  // CS6 appears in none of the line cases and serves as a mark: a refused conversion must not
  // touch the caller's termios. Each step below repairs the last bad field before it spoils the
  // next, so only one is wrong at a time.
  t.c_cflag = CS6;
  bad.BaudRate = 12345;
  EXPECT_FALSE(vqwin::TermiosFromDcb(bad, t));
  bad.BaudRate = 9600;
  bad.ByteSize = 9;
  EXPECT_FALSE(vqwin::TermiosFromDcb(bad, t));
  bad.ByteSize = 8;
  bad.Parity = 5;
  EXPECT_FALSE(vqwin::TermiosFromDcb(bad, t));
  EXPECT_EQ(static_cast<tcflag_t>(CS6), t.c_cflag);  // untouched
}

TEST_F(SerialPty, CommStateReachesTheTerminal) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.mode);
    Configure(c.mode);
    // A pseudo-terminal keeps speed, stop bits and the odd bit, not data bits or parity.
    const termios t = pty.Attributes();
    EXPECT_EQ(c.speed, cfgetospeed(&t));
    EXPECT_EQ(c.twoStop, (t.c_cflag & CSTOPB) != 0);
    EXPECT_EQ(c.parity & PARODD, t.c_cflag & PARODD);
    // Configure sets fParity for "n" as well, yet without parity there is nothing to check and the
    // marks stay off.
    EXPECT_EQ(c.parity != 0, (t.c_iflag & (INPCK | PARMRK)) == (INPCK | PARMRK));
    ExpectRaw(t);
    DCB back;
    ASSERT_TRUE(GetCommState(port, &back));
    EXPECT_EQ(c.twoStop ? TWOSTOPBITS : ONESTOPBIT, back.StopBits);
    EXPECT_EQ('?', back.ErrorChar);
    EXPECT_EQ(1u, back.fErrorChar);
  }
  DCB bad;
  ASSERT_TRUE(GetCommState(port, &bad));
  bad.BaudRate = 12345;
  EXPECT_FALSE(SetCommState(port, &bad));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  const termios t = pty.Attributes();
  EXPECT_EQ(B57600, cfgetospeed(&t));  // unchanged
}

TEST(BuildCommDCB, ReadsTheModeText) {
  struct Case {
    const char* text;
    bool ok;
    DWORD baud;
    BYTE parity, size, stop;
  };
  const Case cases[] = {
      {"9600,n,8,1", true, 9600, NOPARITY, 8, ONESTOPBIT},
      {"115200,E,7,2", true, 115200, EVENPARITY, 7, TWOSTOPBITS},
      {" 2400 , o , 5 , 1.5 ", true, 2400, ODDPARITY, 5, ONE5STOPBITS},
      {"9600,x,8,1", false, 0, 0, 0, 0},
      {"9600,n,9,1", false, 0, 0, 0, 0},
      {"9600,n,8,3", false, 0, 0, 0, 0},
      {"9600,n,8", false, 0, 0, 0, 0},
      {"9600,n,8,1,x", false, 0, 0, 0, 0},
      {"0,n,8,1", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DCB dcb;
    // 777 is a marker: a mode text that is refused must leave the structure alone. fOutxCtsFlow is
    // set so that an accepted text can be seen to clear it.
    dcb.BaudRate = 777;
    dcb.fOutxCtsFlow = 1;
    EXPECT_EQ(c.ok ? TRUE : FALSE, BuildCommDCB(c.text, &dcb));
    if (!c.ok) {
      EXPECT_EQ(777u, dcb.BaudRate);
      continue;
    }
    EXPECT_EQ(c.baud, dcb.BaudRate);
    EXPECT_EQ(c.parity, dcb.Parity);
    EXPECT_EQ(c.size, dcb.ByteSize);
    EXPECT_EQ(c.stop, dcb.StopBits);
    EXPECT_EQ(c.parity != NOPARITY ? 1u : 0u, dcb.fParity);
    EXPECT_EQ(0u, dcb.fOutxCtsFlow);  // no handshake
  }
}

TEST_F(SerialPty, ReadsWhatWaitsAndWritesToThePeer) {
  Configure("9600,n,8,1");
  // The read limit is 5 ms a byte plus 100 ms, so the read of 3 bytes that finds nothing gives up
  // after 5 * 3 + 100 = 115 ms. The 4-byte write has 5 * 4 + 1000 = 1020 ms.
  Timeouts(10, 5, 100, 5, 1000);
  EXPECT_EQ(0u, Waiting());
  ASSERT_TRUE(pty.Write("hello"));
  ASSERT_TRUE(vqwin::WaitCommInput(port, 2000));
  EXPECT_EQ(5u, Waiting());
  EXPECT_EQ("hello", Read(5));
  // Nothing comes: the total time-out answers with nothing.
  EXPECT_EQ("", Read(3));
  // Bytes a text mode would change go through untouched, both ways.
  ASSERT_TRUE(pty.Write(std::string("a\r\n\x03\x11\x13\x7f", 7)));
  ASSERT_TRUE(vqwin::WaitCommInput(port, 2000));
  EXPECT_EQ(std::string("a\r\n\x03\x11\x13\x7f", 7), Read(7));
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(port, "x\ny\r", 4, &written, nullptr));
  EXPECT_EQ(4u, written);
  EXPECT_EQ("x\ny\r", pty.ReadUntil("\r"));
  EXPECT_TRUE(FlushFileBuffers(port));
}

TEST_F(SerialPty, CheckedParityUndoesTheDriversMarks) {
  Configure("9600,e,8,1");
  Timeouts(10, 5, 100, 5, 1000);
  // The literal is split because "\xffb" would be read as one hexadecimal escape; the same goes
  // for the other split literals below.
  ASSERT_TRUE(
      pty.Write(std::string("a\xff"
                            "b",
                            3)));
  ASSERT_TRUE(vqwin::WaitCommInput(port, 2000));
  EXPECT_EQ(4u, Waiting());  // the driver doubles 0xFF
  // Asks for the 4 waiting bytes and gets 3, since the doubled 0xFF is folded back into one. A
  // caller must go by the returned count, not by the queue length.
  EXPECT_EQ(std::string("a\xff"
                        "b",
                        3),
            Read(4));
}

TEST(ParityMarkDecoder, MarkedBytesAcrossReads) {
  struct Case {
    std::vector<std::string> reads;
    bool replace;
    std::string decoded;
    int errors;
  };
  // FF FF stands for one FF, and FF 00 x for a byte x received with bad parity, which counts as an
  // error and becomes '?' or stays x. An FF before anything else is dropped. In the split case "a
  // FF", "00" and "xb" give "a", nothing and "?b": the decoder remembers a half-seen mark between
  // calls.
  const Case cases[] = {
      {{"abc"}, true, "abc", 0},
      {{std::string("a\xff\xff"
                    "b",
                    4)},
       true,
       std::string("a\xff"
                   "b",
                   3),
       0},
      {{std::string("a\xff\0x", 4)}, true, "a?", 1},
      {{std::string("a\xff\0x", 4)}, false, "ax", 1},
      {{std::string("a\xff", 2), std::string("\0", 1), "xb"}, true, "a?b", 1},
      {{std::string("\xff", 1), std::string("\xff", 1)}, true, "\xff", 0},
      {{std::string("\xff"
                    "q",
                    2)},
       true,
       "q",
       0},
  };
  for (const Case& c : cases) {
    vqwin::ParityMarkDecoder decoder;
    std::string out;
    // Copied on purpose, as Decode rewrites the buffer in place and returns the shorter length.
    for (std::string r : c.reads) {
      const size_t n = decoder.Decode(reinterpret_cast<unsigned char*>(r.data()), r.size(), c.replace, '?');
      out += r.substr(0, n);
    }
    EXPECT_EQ(c.decoded, out);
    EXPECT_EQ(c.errors, decoder.TakeErrors());
    // Taking the errors also sets the count back to 0, so none is reported twice.
    EXPECT_EQ(0, decoder.TakeErrors());
  }
}

TEST_F(SerialPty, AWriteThePeerDoesNotTakeEndsShort) {
  Configure("9600,n,8,1");
  // The write limit is 0 * n + 200 ms, whatever the length.
  Timeouts(10, 5, 100, 0, 200);
  const std::string big(1 << 20, 'x');
  DWORD written = 0;
  // Running out of time still returns success; only the count tells that the mebibyte did not go
  // out whole.
  EXPECT_TRUE(WriteFile(port, big.data(), static_cast<DWORD>(big.size()), &written, nullptr));
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, big.size());
  // A peer that is gone: the write fails.
  pty.CloseMaster();
  EXPECT_FALSE(WriteFile(port, "id", 2, &written, nullptr));
}

TEST_F(SerialPty, LineStatusPurgeAndWaits) {
  Configure("9600,n,8,1");
  ASSERT_TRUE(pty.Write("abcdef"));
  ASSERT_TRUE(vqwin::WaitCommInput(port, 2000));
  EXPECT_EQ(6u, Waiting());
  EXPECT_TRUE(PurgeComm(port, PURGE_RXCLEAR | PURGE_RXABORT));
  EXPECT_EQ(0u, Waiting());
  EXPECT_FALSE(vqwin::WaitCommInput(port, 20));

  COMSTAT status;
  DWORD errors = 0;
  ASSERT_TRUE(ClearCommError(port, &errors, &status));
  EXPECT_EQ(0u, status.fDsrHold);
  const std::string slave = pty.SlavePath();
  // The hook is asked with the device's path, not the port name, and supplies a DSR state that a
  // pseudo-terminal lacks. It takes no port, so it is removed again below for the tests that
  // follow.
  vqwin::SetDsrHoldHook([slave](const std::string& device) { return device == slave; });
  ASSERT_TRUE(ClearCommError(port, &errors, &status));
  EXPECT_EQ(1u, status.fDsrHold);
  vqwin::SetDsrHoldHook(nullptr);

  // A line that hung up still waits out the time, so that a polling reader does not spin.
  pty.CloseMaster();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(vqwin::WaitCommInput(port, 40));
  // Asks for 30 ms of the 40, to leave some slack for the clock and the wait.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST_F(SerialPty, PropertiesAnswerIntoTheCallersBuffer) {
  COMMPROP p;
  // Goes in as the size of the caller's buffer and comes back as the size of the full structure,
  // 64, even when less was filled in. The pattern in the small buffer shows that nothing past the
  // given length is written.
  p.wPacketLength = sizeof(COMMPROP);
  ASSERT_TRUE(GetCommProperties(port, &p));
  EXPECT_EQ(64, p.wPacketLength);
  EXPECT_NE(0u, p.dwProvCapabilities & PCF_INTTIMEOUTS);
  ASSERT_TRUE(SetupComm(port, 256, 128));
  ASSERT_TRUE(GetCommProperties(port, &p));
  EXPECT_EQ(256u, p.dwCurrentRxQueue);
  EXPECT_EQ(128u, p.dwCurrentTxQueue);
  // A buffer that holds only the length gets only the length.
  COMMPROP small;
  small.dwProvCapabilities = 0xAAAAAAAAu;
  small.wPacketLength = sizeof(WORD);
  ASSERT_TRUE(GetCommProperties(port, &small));
  EXPECT_EQ(64, small.wPacketLength);
  EXPECT_EQ(0xAAAAAAAAu, small.dwProvCapabilities);

  DWORD mask = 0;
  ASSERT_TRUE(SetCommMask(port, EV_RXFLAG));
  ASSERT_TRUE(GetCommMask(port, &mask));
  EXPECT_EQ(EV_RXFLAG, mask);
}

TEST(SerialHandles, OtherHandlesAreNoPorts) {
  // A valid handle of another kind, so the calls have to check what the handle is and not only
  // whether it exists.
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  DCB dcb;
  EXPECT_FALSE(GetCommState(event, &dcb));
  EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
  EXPECT_FALSE(PurgeComm(event, PURGE_RXCLEAR));
  EXPECT_FALSE(vqwin::WaitCommInput(event, 1));
  EXPECT_FALSE(FlushFileBuffers(nullptr));
  CloseHandle(event);
}

}  // namespace

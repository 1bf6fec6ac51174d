// Serial ports in the Win32 manner over termios.
//
// CreateFile("COMn") (n digits only; "\\.\COMn" too) opens the device that $VQ_COMn names,
// else the one the registry names (value "COMn" of the key
// HKEY_LOCAL_MACHINE\SOFTWARE\Brisvane\Vantriq PC\SerialPorts), else /dev/ttyS<n-1>. The port is opened
// without becoming the controlling terminal and exclusively (TIOCEXCL, an advisory lock, and no second handle
// of the same device in this process). Anything that is not a terminal is refused.
//
// The comm-state calls set the line raw (no echo, no line editing, no translation) with
// the data bits, stop bits and parity of the DCB and no flow control. With parity on,
// received characters with a parity error read as the DCB's ErrorChar when fErrorChar is
// set. Reads and writes follow COMMTIMEOUTS: a write that the line does not take within
// its total time-out answers TRUE with a short count; a failed line answers FALSE.
// ClearCommError reports the bytes waiting (FIONREAD) and queued for output (TIOCOUTQ).
// FlushFileBuffers waits for the output queue to drain, for a bounded time.
//
// Tests may put their own port objects (SerialPort) behind a handle, or behind CreateFile by
// registering the "COM" namespace (handles.h) with an opener of their own.
#pragma once

#include <termios.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/win/handles.h"
#include "platform/win/win32.h"

// Parity, stop bits
constexpr BYTE NOPARITY = 0;
constexpr BYTE ODDPARITY = 1;
constexpr BYTE EVENPARITY = 2;
constexpr BYTE MARKPARITY = 3;
constexpr BYTE SPACEPARITY = 4;
constexpr BYTE ONESTOPBIT = 0;
constexpr BYTE ONE5STOPBITS = 1;
constexpr BYTE TWOSTOPBITS = 2;

// DTR and RTS control of the DCB
constexpr DWORD DTR_CONTROL_DISABLE = 0;
constexpr DWORD DTR_CONTROL_ENABLE = 1;
constexpr DWORD RTS_CONTROL_DISABLE = 0;
constexpr DWORD RTS_CONTROL_ENABLE = 1;

// PurgeComm
constexpr DWORD PURGE_TXABORT = 0x1;
constexpr DWORD PURGE_RXABORT = 0x2;
constexpr DWORD PURGE_TXCLEAR = 0x4;
constexpr DWORD PURGE_RXCLEAR = 0x8;

// Comm events (SetCommMask)
constexpr DWORD EV_RXCHAR = 0x1;
constexpr DWORD EV_RXFLAG = 0x2;
constexpr DWORD EV_TXEMPTY = 0x4;

// ClearCommError errors
constexpr DWORD CE_RXOVER = 0x1;
constexpr DWORD CE_OVERRUN = 0x2;
constexpr DWORD CE_RXPARITY = 0x4;
constexpr DWORD CE_FRAME = 0x8;
constexpr DWORD CE_BREAK = 0x10;

// COMMPROP capabilities and types
constexpr DWORD PCF_DTRDSR = 0x1;
constexpr DWORD PCF_RTSCTS = 0x2;
constexpr DWORD PCF_PARITY_CHECK = 0x8;
constexpr DWORD PCF_SPECIALCHARS = 0x20;
constexpr DWORD PCF_TOTALTIMEOUTS = 0x40;
constexpr DWORD PCF_INTTIMEOUTS = 0x80;
constexpr DWORD SP_SERIALCOMM = 0x1;
constexpr DWORD PST_RS232 = 0x1;
constexpr DWORD SP_PARITY = 0x1;
constexpr DWORD SP_BAUD = 0x2;
constexpr DWORD SP_DATABITS = 0x4;
constexpr DWORD SP_STOPBITS = 0x8;
constexpr DWORD SP_PARITY_CHECK = 0x20;
constexpr DWORD BAUD_USER = 0x10000000;
constexpr WORD DATABITS_5 = 0x1;
constexpr WORD DATABITS_6 = 0x2;
constexpr WORD DATABITS_7 = 0x4;
constexpr WORD DATABITS_8 = 0x8;
constexpr WORD STOPBITS_10 = 0x1;
constexpr WORD STOPBITS_20 = 0x4;
constexpr WORD PARITY_NONE = 0x100;
constexpr WORD PARITY_ODD = 0x200;
constexpr WORD PARITY_EVEN = 0x400;
constexpr WORD PARITY_MARK = 0x800;
constexpr WORD PARITY_SPACE = 0x1000;

// The line settings of a port.
struct DCB {
  DWORD DCBlength = sizeof(DCB);
  DWORD BaudRate = 0;
  DWORD fBinary : 1;
  DWORD fParity : 1;  // check the parity of received characters
  DWORD fOutxCtsFlow : 1;
  DWORD fOutxDsrFlow : 1;
  DWORD fDtrControl : 2;
  DWORD fDsrSensitivity : 1;
  DWORD fTXContinueOnXoff : 1;
  DWORD fOutX : 1;
  DWORD fInX : 1;
  DWORD fErrorChar : 1;  // replace characters with parity errors by ErrorChar
  DWORD fNull : 1;
  DWORD fRtsControl : 2;
  DWORD fAbortOnError : 1;
  DWORD fDummy2 : 17;
  WORD wReserved = 0;
  WORD XonLim = 0;
  WORD XoffLim = 0;
  BYTE ByteSize = 8;
  BYTE Parity = NOPARITY;
  BYTE StopBits = ONESTOPBIT;
  char XonChar = 0x11;
  char XoffChar = 0x13;
  char ErrorChar = 0;
  char EofChar = 0;
  char EvtChar = 0;
  WORD wReserved1 = 0;

  DCB()
      : fBinary(1),
        fParity(0),
        fOutxCtsFlow(0),
        fOutxDsrFlow(0),
        fDtrControl(DTR_CONTROL_ENABLE),
        fDsrSensitivity(0),
        fTXContinueOnXoff(0),
        fOutX(0),
        fInX(0),
        fErrorChar(0),
        fNull(0),
        fRtsControl(RTS_CONTROL_ENABLE),
        fAbortOnError(0),
        fDummy2(0) {}
};
using LPDCB = DCB*;

// Read and write time-outs in milliseconds. All zero: reads and writes wait until done.
// Interval MAXDWORD with both read totals zero: a read answers at once with what waits.
struct COMMTIMEOUTS {
  DWORD ReadIntervalTimeout = 0;
  DWORD ReadTotalTimeoutMultiplier = 0;
  DWORD ReadTotalTimeoutConstant = 0;
  DWORD WriteTotalTimeoutMultiplier = 0;
  DWORD WriteTotalTimeoutConstant = 0;
};
constexpr DWORD MAXDWORD = 0xFFFFFFFFu;

// The line status of ClearCommError.
struct COMSTAT {
  DWORD fCtsHold : 1;
  DWORD fDsrHold : 1;  // transmission waits for the DSR signal
  DWORD fRlsdHold : 1;
  DWORD fXoffHold : 1;
  DWORD fXoffSent : 1;
  DWORD fEof : 1;
  DWORD fTxim : 1;
  DWORD fReserved : 25;
  DWORD cbInQue = 0;   // bytes received and not read yet
  DWORD cbOutQue = 0;  // bytes written and not sent yet
  COMSTAT()
      : fCtsHold(0), fDsrHold(0), fRlsdHold(0), fXoffHold(0), fXoffSent(0), fEof(0), fTxim(0), fReserved(0) {}
};

// The port's properties (64 bytes). wPacketLength is the buffer's size on input and the
// size the full answer needs on output.
struct COMMPROP {
  WORD wPacketLength = 0;
  WORD wPacketVersion = 0;
  DWORD dwServiceMask = 0;
  DWORD dwReserved1 = 0;
  DWORD dwMaxTxQueue = 0;
  DWORD dwMaxRxQueue = 0;
  DWORD dwMaxBaud = 0;
  DWORD dwProvSubType = 0;
  DWORD dwProvCapabilities = 0;
  DWORD dwSettableParams = 0;
  DWORD dwSettableBaud = 0;
  WORD wSettableData = 0;
  WORD wSettableStopParity = 0;
  DWORD dwCurrentTxQueue = 0;
  DWORD dwCurrentRxQueue = 0;
  DWORD dwProvSpec1 = 0;
  DWORD dwProvSpec2 = 0;
  uint16_t wcProvChar[1] = {0};
};
static_assert(sizeof(COMMPROP) == 64, "COMMPROP is 64 bytes");

BOOL GetCommState(HANDLE port, DCB* dcb);
BOOL SetCommState(HANDLE port, DCB* dcb);
// Fills baud rate, parity, data bits and stop bits from a mode text "9600,n,8,1" (parity
// n, e, o, m or s; data bits 5 to 8; stop bits 1, 1.5 or 2); FALSE leaves the DCB as it was.
BOOL BuildCommDCB(LPCSTR definition, DCB* dcb);
BOOL GetCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts);
BOOL SetCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts);
BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue);
BOOL GetCommProperties(HANDLE port, COMMPROP* properties);
BOOL SetCommMask(HANDLE port, DWORD mask);
BOOL GetCommMask(HANDLE port, DWORD* mask);
BOOL ClearCommError(HANDLE port, DWORD* errors, COMSTAT* status);
BOOL PurgeComm(HANDLE port, DWORD flags);
BOOL FlushFileBuffers(HANDLE port);

namespace vqwin {

// A port behind a handle. The termios port is one; tests make others.
class SerialPort : public KernelObject {
 public:
  virtual BOOL GetState(DCB* dcb) = 0;
  virtual BOOL SetState(const DCB& dcb) = 0;
  virtual BOOL GetTimeouts(COMMTIMEOUTS* timeouts) = 0;
  virtual BOOL SetTimeouts(const COMMTIMEOUTS& timeouts) = 0;
  virtual BOOL Setup(DWORD inQueue, DWORD outQueue) = 0;
  virtual BOOL GetProperties(COMMPROP* properties) = 0;
  virtual BOOL SetMask(DWORD mask) = 0;
  virtual BOOL GetMask(DWORD* mask) = 0;
  virtual BOOL ClearError(DWORD* errors, COMSTAT* status) = 0;
  virtual BOOL Purge(DWORD flags) = 0;
  virtual BOOL Flush() = 0;
  // Blocks until input waits or timeoutMs passes; TRUE when input waits.
  virtual BOOL WaitInput(DWORD timeoutMs) = 0;
};

// Blocks the calling thread until input waits at the port or timeoutMs passes (poll(), not
// a Win32 call): how a reader that polls the input queue waits without spinning. TRUE when
// input waits; FALSE on time-out, on a line that hung up, and for a handle that is no port.
BOOL WaitCommInput(HANDLE port, DWORD timeoutMs);

// The terminal settings for a DCB, over the current ones t: raw (no echo, editing or
// translation), no flow control, the DCB's speed, data bits, stop bits and parity, and checked
// parity marked by the driver. False, t untouched, for values the line cannot take. (A
// pseudo-terminal keeps 8 data bits and no parity whatever it is given.)
bool TermiosFromDcb(const DCB& dcb, termios& t);

// The device path that "COMn" opens (see the top of this file); empty for n < 1.
std::string SerialDevicePath(int n);

// The opener of the "COM" device namespace (registered by the handle table).
std::shared_ptr<KernelObject> OpenSerialPort(const std::string& name, DWORD access, DWORD share,
                                             DWORD disposition, DWORD* error);

// Tests: whether ClearCommError reports DSR hold for the device path (null: never).
void SetDsrHoldHook(std::function<bool(const std::string& device)> hook);

// Undoes termios' marking of received characters (PARMRK): "\377\377" is a 0xFF byte,
// "\377\0" and the next byte a character with a parity or framing error, which reads as
// errorChar when replace is set and as itself otherwise. Keeps a marker that a read split.
class ParityMarkDecoder {
 public:
  // Decodes n bytes in place; answers the decoded count. Counts the errors it meets.
  size_t Decode(unsigned char* bytes, size_t n, bool replace, char errorChar);
  // Forgets a split marker (the input queue was purged).
  void Reset() { m_pending = 0; }
  int TakeErrors() {
    const int e = m_errors;
    m_errors = 0;
    return e;
  }

 private:
  int m_pending = 0;  // 0 none, 1 after \377, 2 after \377\0
  int m_errors = 0;
};

}  // namespace vqwin

// Files in the manner of the application framework: CFile (raw bytes), CStdioFile (text
// mode: "\n" written as CRLF, LF or CRLF read, Windows-1252 bytes kept, 0x1A ends a read)
// and CFileException, which is thrown by value: catch (const CFileException& e).
// Share modes are advisory locks (flock) that every CFile of every process of this
// program honours; programs that do not lock are not kept out.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/win/win32.h"

using ULONGLONG = uint64_t;
using LONGLONG = int64_t;

class CFileException : public std::runtime_error {
 public:
  enum {
    none = 0,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
  };
  explicit CFileException(int cause = none, LONG osError = -1, const std::string& fileName = std::string());
  // Copies a one-line English description into buffer; answers TRUE.
  BOOL GetErrorMessage(LPSTR buffer, UINT maxChars, UINT* helpContext = nullptr) const;
  // The cause of an errno value.
  static int CauseFromErrno(int error);

  int m_cause;
  LONG m_lOsError;  // the errno value, -1 when there is none
  std::string m_strFileName;
};

class CFile {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

  CFile();
  // Opens at once; throws CFileException on failure.
  CFile(LPCSTR fileName, UINT openFlags);
  virtual ~CFile();  // closes without throwing; buffered data is written when it can be
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // modeCreate truncates unless modeNoTruncate; answers FALSE (filling *error) on failure.
  virtual BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr);
  virtual UINT Read(void* buffer, UINT count);         // fewer bytes at the end; throws on error
  virtual void Write(const void* buffer, UINT count);  // throws on error
  virtual void Flush();                                // throws on error
  virtual void Close();                                // throws on error; harmless when closed
  virtual void Abort();                                // closes, never throws
  virtual ULONGLONG Seek(LONGLONG offset, UINT from);  // throws badSeek
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  virtual ULONGLONG GetPosition() const;
  ULONGLONG GetLength() const;
  void SetLength(ULONGLONG length);
  const std::string& GetFilePath() const { return m_path; }
  bool IsOpen() const { return m_fd >= 0; }

  // Delete or rename a file; throw CFileException on failure.
  static void Remove(LPCSTR fileName);
  static void Rename(LPCSTR oldName, LPCSTR newName);

 protected:
  [[noreturn]] void ThrowErrno(int error) const;
  void RawWrite(const char* data, size_t size);  // all bytes or throw
  size_t RawRead(char* data, size_t size);       // throws on error

  int m_fd = -1;
  UINT m_flags = 0;
  std::string m_path;
};

class CStdioFile : public CFile {
 public:
  CStdioFile() = default;
  // Opens at once (text mode unless typeBinary); throws CFileException on failure.
  CStdioFile(LPCSTR fileName, UINT openFlags);
  ~CStdioFile() override;

  BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
  // Text mode: each "\n" is written as "\r\n".
  virtual void WriteString(LPCSTR text);
  void WriteString(const std::string& text) { WriteString(text.c_str()); }
  // The next line without its line end (LF or CRLF; a NUL cuts the line short); a last
  // line without a line end counts. FALSE at the end of the file.
  virtual BOOL ReadString(std::string& line);

  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  void Flush() override;
  void Close() override;
  void Abort() override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetPosition() const override;

 private:
  bool Text() const { return (m_flags & typeBinary) == 0; }
  int GetByte();  // next raw byte or -1; text mode stops at 0x1A
  int PeekByte();
  void FlushWrite();
  void DropRead();

  static constexpr size_t kBuffer = 4096;
  std::string m_out;  // bytes not yet written
  char m_in[kBuffer];
  size_t m_inPos = 0, m_inLen = 0;
  bool m_eof = false;  // the end (or 0x1A) was reached
};

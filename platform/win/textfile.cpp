/*
 * Raw file access over POSIX descriptors, with a buffered text layer on top. CFile::Open gets the
 * descriptor and an flock for the share mode, and marks the object open only after the last step
 * has passed. CStdioFile reads through GetByte and PeekByte, which turn CRLF into LF, and collects
 * writes in m_out until FlushWrite hands them to RawWrite. Both directions share one file offset,
 * so pending writes go out before a refill and unread bytes are given back before a write.
 * Failures become a CFileException holding a cause, and the errno value where there is one.
 */
#include "platform/win/textfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char* CauseText(int cause) {
  switch (cause) {
    case CFileException::none: return "no error";
    case CFileException::fileNotFound: return "the file was not found";
    case CFileException::badPath: return "the path is invalid";
    case CFileException::tooManyOpenFiles: return "too many open files";
    case CFileException::accessDenied: return "access was denied";
    case CFileException::invalidFile: return "the file is not open";
    case CFileException::directoryFull: return "the folder is full";
    case CFileException::badSeek: return "the file position could not be set";
    case CFileException::hardIO: return "a read or write error occurred";
    case CFileException::sharingViolation: return "the file is in use";
    case CFileException::lockViolation: return "the file is locked";
    case CFileException::diskFull: return "the disk is full";
    case CFileException::endOfFile: return "the end of the file was reached";
    default: return "an unexpected file error occurred";
  }
}

// Builds the text for what(): cause accessDenied with name a.txt gives "File a.txt: access was
// denied.", and an empty name gives "File error: access was denied."
std::string Describe(int cause, const std::string& fileName) {
  std::string s = fileName.empty() ? std::string("File error") : "File " + fileName;
  return s + ": " + CauseText(cause) + ".";
}

}  // namespace

// The message is fixed here, so changing m_cause or m_strFileName later does not change what().
CFileException::CFileException(int cause, LONG osError, const std::string& fileName)
    : std::runtime_error(Describe(cause, fileName)),
      m_cause(cause),
      m_lOsError(osError),
      m_strFileName(fileName) {}

BOOL CFileException::GetErrorMessage(LPSTR buffer, UINT maxChars, UINT* helpContext) const {
  if (helpContext) *helpContext = 0;
  if (!buffer || maxChars == 0) return FALSE;
  // snprintf cuts a long message to maxChars - 1 characters and still ends it with a NUL; the
  // answer is TRUE even then.
  std::snprintf(buffer, maxChars, "%s", what());
  return TRUE;
}

int CFileException::CauseFromErrno(int error) {
  switch (error) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case ESPIPE: return badSeek;
    case EIO: return hardIO;
    // flock with LOCK_NB reports a conflicting lock this way, so a refused share mode shows up as
    // a sharing violation.
    case EWOULDBLOCK: return sharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    default: return genericException;
  }
}

// ---- CFile ----------------------------------------------------------------------------

CFile::CFile() = default;

CFile::CFile(LPCSTR fileName, UINT openFlags) {
  CFileException error;
  if (!CFile::Open(fileName, openFlags, &error)) throw error;
}

CFile::~CFile() {
  if (m_fd >= 0) ::close(m_fd);
}

BOOL CFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error) {
  const std::string name = fileName ? fileName : "";
  auto fail = [&](int err) {
    if (error) *error = CFileException(CFileException::CauseFromErrno(err), err, name);
    return FALSE;
  };
  // An object that is already open keeps its file; EBUSY has no case of its own and maps to
  // genericException.
  if (m_fd >= 0) return fail(EBUSY);
  if (name.empty()) return fail(ENOENT);

  // The low two bits are a value, not flags: 0 reads, 1 writes, 2 does both, and 3 falls through
  // to read-only.
  const UINT access = openFlags & 0x3;
  const bool write = access == modeWrite || access == modeReadWrite;
  int oflags = O_CLOEXEC | (access == modeReadWrite ? O_RDWR : (access == modeWrite ? O_WRONLY : O_RDONLY));
  if (openFlags & modeCreate) oflags |= O_CREAT;
  int fd = ::open(name.c_str(), oflags, 0666);
  if (fd < 0) return fail(errno);
  struct stat st;
  // A read-only open of a folder succeeds on POSIX, so folders have to be refused here.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(EISDIR);
  }

  // The share mode as an advisory lock: denying others writing (or everything) takes the
  // exclusive lock when we write; a reader that denies writing shares with other readers.
  // The framework's compatibility mode is exclusive.
  int lock = 0;
  // The share bits are one value too. Two readers with shareDenyWrite both take LOCK_SH and
  // coexist, while a writer with shareDenyWrite wants LOCK_EX and is refused as long as they are
  // open. A reader with shareDenyNone takes no lock.
  switch (openFlags & 0x70) {
    case shareDenyWrite: lock = write ? LOCK_EX : LOCK_SH; break;
    case shareDenyNone: lock = write ? LOCK_SH : 0; break;
    default: lock = LOCK_EX; break;  // exclusive, deny read, compatibility
  }
  // LOCK_NB makes a conflict fail at once instead of waiting. The lock lasts as long as the open
  // file, so closing the descriptor releases it.
  if (lock != 0 && ::flock(fd, lock | LOCK_NB) != 0) {
    // Saved first because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    return fail(err == EWOULDBLOCK ? EWOULDBLOCK : err);
  }
  // Truncate only once the lock is ours, so a refused open never empties another's file.
  if ((openFlags & modeCreate) && !(openFlags & modeNoTruncate) && write && ::ftruncate(fd, 0) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(err);
  }
  // Set only now, so a failed open leaves the object closed.
  m_fd = fd;
  m_flags = openFlags;
  m_path = name;
  return TRUE;
}

void CFile::ThrowErrno(int error) const {
  throw CFileException(CFileException::CauseFromErrno(error), error, m_path);
}

// Loops over short reads, so a result smaller than size means the end of the file was met; an
// interrupted call is simply repeated.
size_t CFile::RawRead(char* data, size_t size) {
  if (m_fd < 0) throw CFileException(CFileException::invalidFile, -1, m_path);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(m_fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(errno);
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void CFile::RawWrite(const char* data, size_t size) {
  if (m_fd < 0) throw CFileException(CFileException::invalidFile, -1, m_path);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(m_fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(errno);
    // A write that makes no progress would loop forever, so it is reported as a full disk.
    if (n == 0) ThrowErrno(ENOSPC);
    done += static_cast<size_t>(n);
  }
}

UINT CFile::Read(void* buffer, UINT count) {
  return static_cast<UINT>(RawRead(static_cast<char*>(buffer), count));
}

void CFile::Write(const void* buffer, UINT count) { RawWrite(static_cast<const char*>(buffer), count); }

void CFile::Flush() {
  if (m_fd < 0) return;
  // fsync gives EINVAL or EROFS for descriptors that cannot be synchronized, such as pipes; that
  // is not treated as a failure.
  if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) ThrowErrno(errno);
}

void CFile::Close() {
  if (m_fd < 0) return;
  const int fd = m_fd;
  // Cleared before the close, so that a throw below leaves the object closed and the destructor
  // does not close the same number again.
  m_fd = -1;
  if (::close(fd) != 0 && errno != EINTR) ThrowErrno(errno);
}

void CFile::Abort() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  if (m_fd < 0) throw CFileException(CFileException::invalidFile, -1, m_path);
  // Values of from other than current and end count from the beginning.
  const int whence = from == current ? SEEK_CUR : (from == end ? SEEK_END : SEEK_SET);
  off_t r = ::lseek(m_fd, static_cast<off_t>(offset), whence);
  if (r < 0) throw CFileException(CFileException::badSeek, errno, m_path);
  return static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetPosition() const {
  if (m_fd < 0) throw CFileException(CFileException::invalidFile, -1, m_path);
  off_t r = ::lseek(m_fd, 0, SEEK_CUR);
  if (r < 0) throw CFileException(CFileException::badSeek, errno, m_path);
  return static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetLength() const {
  if (m_fd < 0) throw CFileException(CFileException::invalidFile, -1, m_path);
  struct stat st;
  if (::fstat(m_fd, &st) != 0) ThrowErrno(errno);
  return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG length) {
  if (m_fd < 0) throw CFileException(CFileException::invalidFile, -1, m_path);
  if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) ThrowErrno(errno);
}

void CFile::Remove(LPCSTR fileName) {
  if (!fileName || ::unlink(fileName) != 0) {
    // With a null name unlink was not called and errno means nothing, so ENOENT stands in.
    const int err = fileName ? errno : ENOENT;
    throw CFileException(CFileException::CauseFromErrno(err), err, fileName ? fileName : "");
  }
}

void CFile::Rename(LPCSTR oldName, LPCSTR newName) {
  if (!oldName || !newName || ::rename(oldName, newName) != 0) {
    const int err = oldName && newName ? errno : ENOENT;
    throw CFileException(CFileException::CauseFromErrno(err), err, oldName ? oldName : "");
  }
}

// ---- CStdioFile -----------------------------------------------------------------------

CStdioFile::CStdioFile(LPCSTR fileName, UINT openFlags) {
  CFileException error;
  if (!CStdioFile::Open(fileName, openFlags, &error)) throw error;
}

// Pending text must go out here: the base destructor, which closes the descriptor, runs after
// m_out is gone.
CStdioFile::~CStdioFile() {
  try {
    FlushWrite();
  } catch (const CFileException&) {
    // A destructor cannot report it; Close() does.
  }
}

BOOL CStdioFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error) {
  m_out.clear();
  m_inPos = m_inLen = 0;
  m_eof = false;
  return CFile::Open(fileName, openFlags, error);
}

// Empties m_out before writing, so a later Close or the destructor does not try the same bytes
// again after a failure.
void CStdioFile::FlushWrite() {
  if (m_out.empty() || m_fd < 0) return;
  std::string pending;
  pending.swap(m_out);  // dropped on failure: the error is reported once
  RawWrite(pending.data(), pending.size());
}

// Moves the file offset back over bytes read ahead but not consumed. With 4096 bytes buffered and
// 100 used, it steps back 3996, to where the caller believes the file stands.
void CStdioFile::DropRead() {
  if (m_inLen > m_inPos && m_fd >= 0) ::lseek(m_fd, -static_cast<off_t>(m_inLen - m_inPos), SEEK_CUR);
  m_inPos = m_inLen = 0;
}

// Returns the next byte without consuming it, refilling m_in when it is used up. The end is
// sticky: once m_eof is set the answer is -1 until a Seek, Write or Open clears it.
int CStdioFile::PeekByte() {
  if (m_eof) return -1;
  if (m_inPos == m_inLen) {
    FlushWrite();
    m_inPos = 0;
    m_inLen = RawRead(m_in, kBuffer);
    if (m_inLen == 0) {
      m_eof = true;
      return -1;
    }
  }
  const unsigned char b = static_cast<unsigned char>(m_in[m_inPos]);
  // The 0x1A is not consumed, so a Write that follows starts on top of it.
  if (b == 0x1A && Text()) {  // end of a text file
    m_eof = true;
    return -1;
  }
  return b;
}

int CStdioFile::GetByte() {
  const int b = PeekByte();
  if (b < 0) return -1;
  ++m_inPos;
  // The peek may refill the buffer, so a CRLF split across two refills is still joined. A CR
  // without an LF after it is returned as it is.
  if (Text() && b == '\r' && PeekByte() == '\n') {
    ++m_inPos;
    return '\n';
  }
  return b;
}

BOOL CStdioFile::ReadString(std::string& line) {
  line.clear();
  int b = GetByte();
  // FALSE only when not even one byte was left; an empty line has consumed its LF and answers
  // TRUE.
  if (b < 0) return FALSE;
  while (b >= 0 && b != '\n') {
    line += static_cast<char>(b);
    b = GetByte();
  }
  const size_t nul = line.find('\0');
  if (nul != std::string::npos) line.resize(nul);
  // Binary mode leaves CRLF alone in GetByte, so the CR is still at the end of the line here.
  if (!Text() && !line.empty() && line.back() == '\r') line.pop_back();
  return TRUE;
}

// Counts bytes after translation: in text mode a CRLF fills one place in buffer.
UINT CStdioFile::Read(void* buffer, UINT count) {
  char* out = static_cast<char*>(buffer);
  UINT n = 0;
  while (n < count) {
    const int b = GetByte();
    if (b < 0) break;
    out[n++] = static_cast<char>(b);
  }
  return n;
}

void CStdioFile::Write(const void* buffer, UINT count) {
  if (m_fd < 0) throw CFileException(CFileException::invalidFile, -1, m_path);
  // Puts the offset back to the logical position, otherwise the text would land after the
  // read-ahead.
  DropRead();
  m_eof = false;
  const char* in = static_cast<const char*>(buffer);
  for (UINT i = 0; i < count; ++i) {
    if (in[i] == '\n' && Text()) m_out += '\r';
    m_out += in[i];
  }
  // Checked once per call, so m_out can grow past kBuffer during a large write.
  if (m_out.size() >= kBuffer) FlushWrite();
}

void CStdioFile::WriteString(LPCSTR text) {
  if (!text) return;
  Write(text, static_cast<UINT>(std::strlen(text)));
}

// Hands the buffer to the system but, unlike CFile::Flush, does not call fsync.
void CStdioFile::Flush() { FlushWrite(); }

void CStdioFile::Close() {
  if (m_fd < 0) return;
  m_inPos = m_inLen = 0;
  try {
    FlushWrite();
  } catch (const CFileException&) {
    // The descriptor and its lock are released even when the last write fails; the caller still
    // gets that error.
    CFile::Abort();
    throw;
  }
  CFile::Close();
}

void CStdioFile::Abort() {
  m_out.clear();
  m_inPos = m_inLen = 0;
  CFile::Abort();
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
  // Both buffers are settled before the move: pending text belongs at the old position, and an
  // offset from current must count from the logical one.
  FlushWrite();
  DropRead();
  m_eof = false;
  return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetPosition() const {
  // Adds text not yet written and subtracts bytes not yet consumed. After a refill of 4096 bytes
  // with 100 consumed, this is 4096 + 0 - 3996 = 100.
  return CFile::GetPosition() + m_out.size() - (m_inLen - m_inPos);
}

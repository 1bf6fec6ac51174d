/*
 * Collects stored bytes in a buffer and hands them to the file in blocks, while loading reads
 * straight from the file. Once Close or Abort has dropped the file pointer, later reads and writes
 * do nothing.
 */
#include "platform/ui/archive.h"

#include <algorithm>

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*)
    : m_pFile(pFile), m_nMode(nMode), m_nBufSize(static_cast<size_t>(std::max(nBufSize, 128))) {}

CArchive::~CArchive() {
  if (!m_pFile || IsLoading() || (m_nMode & bNoFlushOnDelete)) return;
  try {
    Flush();
  } catch (const CFileException&) {
    // A destructor cannot report it; Close() does.
  }
}

UINT CArchive::Read(void* lpBuf, UINT nMax) {
  if (!m_pFile || !IsLoading() || !lpBuf || nMax == 0) return 0;
  return m_pFile->Read(lpBuf, nMax);
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
  if (!m_pFile || IsLoading() || !lpBuf || nMax == 0) return;
  const char* bytes = static_cast<const char*>(lpBuf);
  m_buffer.insert(m_buffer.end(), bytes, bytes + nMax);
  // The bytes go in whole before the size is tested, so the buffer can grow past its limit: with
  // 4096, 100 held and 5000 added give one write of 5100.
  if (m_buffer.size() >= m_nBufSize) Flush();
}

void CArchive::Flush() {
  if (!m_pFile || IsLoading() || m_buffer.empty()) return;
  std::vector<char> pending;
  pending.swap(m_buffer);  // a failed write is not written again by the destructor
  m_pFile->Write(pending.data(), static_cast<UINT>(pending.size()));
}

void CArchive::Close() {
  if (!m_pFile) return;
  if (IsStoring()) Flush();
  m_pFile = nullptr;
}

void CArchive::Abort() {
  m_buffer.clear();
  m_pFile = nullptr;
}

// The framework's archive over a file: raw bytes stored through a buffer or loaded, as
// documents and edit views serialise themselves. Errors are the file's CFileException.
#pragma once

#include <string>
#include <vector>

#include "platform/win/textfile.h"

class CDocument;

class CArchive {
 public:
  enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };

  // The archive neither opens nor closes the file.
  CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
  // Writes what is buffered unless bNoFlushOnDelete (never throws).
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return !IsLoading(); }
  CFile* GetFile() const { return m_pFile; }

  // Loading: up to nMax bytes, fewer at the end of the file.
  UINT Read(void* lpBuf, UINT nMax);
  void Write(const void* lpBuf, UINT nMax);
  void Flush();
  // Flushes a storing archive and detaches it from the file.
  void Close();
  // Detaches without writing what is buffered.
  void Abort();

  CDocument* m_pDocument = nullptr;

 private:
  CFile* m_pFile;
  UINT m_nMode;
  size_t m_nBufSize;
  std::vector<char> m_buffer;  // storing: bytes not yet written
};

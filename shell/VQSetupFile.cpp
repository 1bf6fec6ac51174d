/*
 * Reads a fixed-size accessory record from a binary file and accepts it only after its fields pass
 * a set of checks. The lens and detector functions share two templates, which take offsets and
 * sizes from the record type. ReadRecord reads and then calls CheckRecord; the result code it
 * answers is what SetupFileProblem turns into words.
 */
#include "shell/VQSetupFile.h"

#include <cmath>
#include <cstring>

#include "platform/win/textfile.h"

namespace {

// A text that fills all size bytes leaves no room for its zero and fails.
bool Terminated(const uint8_t* record, size_t offset, size_t size) {
  return std::memchr(record + offset, 0, size) != nullptr;
}

template <class Record>
int CheckRecord(const Record& r) {
  if (r.template Get<int16_t>(Record::kRecordWord) <= 0) return VQSETUP_RECORD_WORD;
  if (!Terminated(r.data(), Record::kName, Record::kNameSize) ||
      !Terminated(r.data(), Record::kSerial, Record::kSerialSize) ||
      !Terminated(r.data(), Record::kText, Record::kTextSize))
    return VQSETUP_TEXT;
  const float lo = r.template Get<float>(Record::kMinWavelength);
  const float hi = r.template Get<float>(Record::kMaxWavelength);
  // Equal bounds pass: 400 to 400 is taken, while 0 to 700 and 700 to 400 are refused, as are NaN
  // and infinity.
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo > 0.0f) || !(hi >= lo)) return VQSETUP_RANGE;
  return VQSETUP_OK;
}

template <class Record>
int ReadRecord(const std::string& path, Record& record) {
  CFile file;
  if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
    return VQSETUP_NOT_OPENED;
  }
  // Read into a local copy, so the caller's record keeps its old content on every failure.
  Record read;
  try {
    UINT got = 0;
    // Read may answer fewer bytes than asked before the end of the file.
    while (got < sizeof read.bytes) {
      const UINT n = file.Read(read.bytes + got, static_cast<UINT>(sizeof read.bytes - got));
      if (n == 0) break;
      got += n;
    }
    file.Close();
    if (got < sizeof read.bytes) return VQSETUP_TOO_SHORT;
  } catch (const CFileException&) {
    // Abort closes the file without throwing, unlike Close.
    file.Abort();
    return VQSETUP_READ_ERROR;
  }
  const int r = CheckRecord(read);
  if (r == VQSETUP_OK) record = read;
  return r;
}

}  // namespace

int CheckLensRecord(const hwl::VQLensRecord& record) { return CheckRecord(record); }

int CheckDetectorRecord(const hwl::VQDetectorRecord& record) { return CheckRecord(record); }

int ReadLensSetupFile(const std::string& path, hwl::VQLensRecord& record) { return ReadRecord(path, record); }

int ReadDetectorSetupFile(const std::string& path, hwl::VQDetectorRecord& record) {
  return ReadRecord(path, record);
}

std::string SetupFileProblem(int result) {
  switch (result) {
    case VQSETUP_READ_ERROR: return "the file could not be read";
    case VQSETUP_TOO_SHORT: return "the file is shorter than a record";
    case VQSETUP_RECORD_WORD: return "the record is marked as not valid";
    case VQSETUP_TEXT: return "a name or serial number is not terminated";
    case VQSETUP_RANGE: return "the wavelength range is not valid";
    default: return std::string();
  }
}

// Lens and detector setup files: what is taken and what is refused before anything can
// reach the head.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "shell/VQSetupFile.h"
#include "tests/platform_win/temp_dir.h"

namespace {

// Writes one sound record to a temporary file, spoilt in one respect per case, and compares the
// reader's answer and output with what the case expects. Cases builds the table for a record type
// and RunCases walks it against a reader passed as a function pointer; both use just the offsets
// and sizes that the lens and detector records have in common, so one table serves both readers.
// Record and output are made anew for each case, so nothing carries over between them. The last
// test takes paths that yield no record bytes at all.
template <class Record>
Record GoodRecord(const char* name) {
  Record r;
  r.template Set<int16_t>(Record::kRecordWord, 1);
  r.template Set<int16_t>(2, 1);
  // strcpy does not check the field's size but does write the terminator; a longer text here would
  // run into the next field, and a text without terminator is one of the refused cases.
  std::strcpy(reinterpret_cast<char*>(r.data() + Record::kName), name);
  std::strcpy(reinterpret_cast<char*>(r.data() + Record::kSerial), "SN-0001");
  std::strcpy(reinterpret_cast<char*>(r.data() + Record::kText), "setup file");
  r.template Set<float>(Record::kMinWavelength, 400.0f);
  r.template Set<float>(Record::kMaxWavelength, 1100.0f);
  return r;
}

// The length is given explicitly, so zero bytes inside the record do not end the string and a
// comparison covers the whole record.
template <class Record>
std::string Bytes(const Record& r) {
  return std::string(reinterpret_cast<const char*>(r.data()), sizeof r.bytes);
}

// One case: how the good record's file is spoilt, and what reading it answers.
template <class Record>
struct Case {
  const char* what;
  // Takes the record by value: a case spoils its own copy, and the good one stays intact for the
  // comparison afterwards.
  std::function<std::string(Record)> file;
  int result;
};

template <class Record>
void RunCases(int (*read)(const std::string&, Record&), const std::vector<Case<Record>>& cases) {
  TempDir dir;
  for (const Case<Record>& c : cases) {
    SCOPED_TRACE(c.what);
    const Record good = GoodRecord<Record>("2S-50 test");
    const std::string path = dir.File("accessory");
    // One path serves all cases, so each write has to replace what the case before left there.
    TempDir::Write(path, c.file(good));
    Record out;
    // Zeroed before the read, so that a refused file can be shown to have left the output alone:
    // the comparison below expects nothing but zero bytes.
    out.Clear();
    EXPECT_EQ(read(path, out), c.result);
    if (c.result == VQSETUP_OK) {
      EXPECT_EQ(Bytes(out), Bytes(good));
    } else {
      EXPECT_EQ(Bytes(out), std::string(sizeof out.bytes, '\0')) << "nothing taken from a refused file";
      EXPECT_FALSE(SetupFileProblem(c.result).empty());
    }
  }
}

template <class Record>
std::vector<Case<Record>> Cases() {
  // Turns an in-place change to a record into a function that yields the spoilt file's bytes. The
  // change is captured by copy because the returned function outlives this call.
  auto with = [](std::function<void(Record&)> spoil) {
    return [spoil](Record r) {
      spoil(r);
      return Bytes(r);
    };
  };
  // Comparisons with a NaN are false, so a check that merely asks whether the maximum is below the
  // minimum would let it through.
  const float nan = std::nanf("");
  return {
      {"a whole record", [](Record r) { return Bytes(r); }, VQSETUP_OK},
      {"bytes beyond the record", [](Record r) { return Bytes(r) + "trailing"; }, VQSETUP_OK},
      {"one byte short", [](Record r) { return Bytes(r).substr(0, sizeof r.bytes - 1); }, VQSETUP_TOO_SHORT},
      {"empty", [](Record) { return std::string(); }, VQSETUP_TOO_SHORT},
      {"record word 0", with([](Record& r) { r.template Set<int16_t>(Record::kRecordWord, 0); }),
       VQSETUP_RECORD_WORD},
      {"record word negative", with([](Record& r) { r.template Set<int16_t>(Record::kRecordWord, -1); }),
       VQSETUP_RECORD_WORD},
      {"a name without terminator",
       with([](Record& r) { std::memset(r.data() + Record::kName, 'A', Record::kNameSize); }), VQSETUP_TEXT},
      {"a serial without terminator",
       with([](Record& r) { std::memset(r.data() + Record::kSerial, '9', Record::kSerialSize); }),
       VQSETUP_TEXT},
      {"a text without terminator",
       with([](Record& r) { std::memset(r.data() + Record::kText, 'x', Record::kTextSize); }), VQSETUP_TEXT},
      {"minimum 0", with([](Record& r) { r.template Set<float>(Record::kMinWavelength, 0.0f); }),
       VQSETUP_RANGE},
      {"unset range", with([](Record& r) {
         // Both limits are equal here, so their order is in order; the refusal has to come from
         // the values not being positive.
         r.template Set<float>(Record::kMinWavelength, -1.0f);
         r.template Set<float>(Record::kMaxWavelength, -1.0f);
       }),
       VQSETUP_RANGE},
      {"maximum below minimum",
       with([](Record& r) { r.template Set<float>(Record::kMaxWavelength, 300.0f); }), VQSETUP_RANGE},
      {"maximum not a number", with([nan](Record& r) { r.template Set<float>(Record::kMaxWavelength, nan); }),
       VQSETUP_RANGE},
      {"minimum infinite", with([](Record& r) { r.template Set<float>(Record::kMinWavelength, -INFINITY); }),
       VQSETUP_RANGE},
  };
}

TEST(SetupFile, ALensFileIsTakenOnlyWhenItsRecordHoldsTogether) {
  RunCases<hwl::VQLensRecord>(&ReadLensSetupFile, Cases<hwl::VQLensRecord>());
}

TEST(SetupFile, ADetectorFileIsTakenOnlyWhenItsRecordHoldsTogether) {
  RunCases<hwl::VQDetectorRecord>(&ReadDetectorSetupFile, Cases<hwl::VQDetectorRecord>());
}

TEST(SetupFile, AFileThatCannotBeReadIsToldApartFromOneThatCannotBeOpened) {
  TempDir dir;
  hwl::VQLensRecord r;
  // A path that does not open has its own result, and its problem text is empty, whereas the
  // refused files above must each have one.
  EXPECT_EQ(ReadLensSetupFile(dir.File("missing.lns"), r), VQSETUP_NOT_OPENED);
  EXPECT_TRUE(SetupFileProblem(VQSETUP_NOT_OPENED).empty());
  // A folder opens but does not read.
  const int folder = ReadLensSetupFile(dir.path(), r);
  // Whether a folder can be opened as a file depends on the platform, so either answer passes.
  EXPECT_TRUE(folder == VQSETUP_READ_ERROR || folder == VQSETUP_NOT_OPENED) << folder;
}

}  // namespace

// Data files: tab-separated text in sections. A trimmed line "[NAME]" opens a section;
// every other line is a data line of the section above it, split at TABs into trimmed
// fields (runs of TABs separate like one, at most ten fields kept). Keys and value texts
// compare without regard to case. Written in text mode (every "\n" reaches the disk as
// CRLF), read with CRLF or LF line ends.
//
// This header holds what the header writer and the reader (VQSystem::WriteHeader,
// VQSystem::ReadDataFile) share with the modes' own writers and readers.
#pragma once

#include <array>
#include <string>
#include <vector>

class VQSystem;

// The file type of a data file's "Type" line (text files are recognised by extension).
enum VQFileType : int {
  VQFILE_UNKNOWN = -1,  // no "Type" line
  VQFILE_FRD = 1,       // single focus run
  VQFILE_PRD = 2,       // profile
  VQFILE_PTD = 3,       // pointing run
  VQFILE_SMD = 4,       // second moments
  VQFILE_NONE = 5,      // creates no views
  VQFILE_TEXT = 6,      // a settings text (".ini", ".txt"), not parsed
  VQFILE_STD = 7,       // multiple-focus summary
};

// Section ids (ids 7 to 9 are not used).
enum VQDataSection : int {
  VQSECTION_UNKNOWN = -1,  // a bracketed line naming no section below
  VQSECTION_NONE = 0,      // before the first section line
  VQSECTION_HEADER = 1,
  VQSECTION_INTERNAL_FOCUS_RESULTS = 2,
  VQSECTION_EXTERNAL_FOCUS_RESULTS = 3,
  VQSECTION_TRANSFORM_FOCUS_RESULTS = 4,
  VQSECTION_PROFILE_SETTINGS = 5,
  VQSECTION_PROFILE_DATA = 6,
  VQSECTION_INTERNAL_FOCUS_POINTS = 10,
  VQSECTION_EXTERNAL_FOCUS_POINTS = 11,
  VQSECTION_SECMOM_SETTINGS = 12,
  VQSECTION_SECMOM_RADIAL_EXTERNAL = 13,
  VQSECTION_SECMOM_RADIAL_INTERNAL = 14,
  VQSECTION_SECMOM_DS_ABSOLUTE = 15,
  VQSECTION_SECMOM_DS_RELATIVE = 16,
  VQSECTION_SECMOM_RAW_DATA = 17,
  VQSECTION_SECMOM_ADJUSTED_DATA = 18,
  VQSECTION_SECMOM_OVERLAY_DATA = 19,
  VQSECTION_POINTING_SETTINGS = 20,
  VQSECTION_POINTING_DATA = 21,
  VQSECTION_STATISTICS_SETTINGS = 22,
  VQSECTION_EXTERNAL_RESULTS = 23,
  VQSECTION_INTERNAL_RESULTS = 24,
  VQSECTION_TRANSFORM_RESULTS = 25,
};

// The program revision that every data file records.
inline constexpr char VQ_SOFTWARE_REVISION[] = "3.03";

// What the open command shows, followed by the file's error label, for a file that
// records a focus error condition.
inline constexpr char VQ_FOCUS_ERROR_FILE_TEXT[] =
    "Selected File was the result of a focus error condition: ";

// The section line of an id ("[HEADER]"), "" for an id without one.
const char* SectionLine(int section);
// The id whose section line equals the whole trimmed line (without regard to case), -1
// for any other line.
int SectionIdFromHeader(const std::string& line);

// The line without blanks, TABs, CRs and LFs at either end.
std::string TrimDataText(const std::string& text);
// A trimmed line that begins with "[" and ends with "]".
bool IsSectionLine(const std::string& trimmed);
// ASCII letters compared without regard to case.
bool SameText(const std::string& a, const char* b);

// The fields of one data line; a field beyond the line's reads as "".
struct VQDataFields {
  static constexpr int kMax = 10;
  std::array<std::string, kMax> field;
  int count = 0;
  const std::string& operator[](int n) const;
};
// Splits a data line at TABs into at most kMax trimmed, non-empty fields.
VQDataFields SplitDataLine(const std::string& line);

// The device-access library's version text of the live data set's device; "" when there
// is no live data set, it has no device or the device does not answer 0. Takes the device
// lock itself: call it without holding it.
std::string LiveLibraryVersion();

// Opens the file for reading (others may not write) and reads it into a fresh data set,
// as the open command does: ".ini" and ".txt" files are not parsed (type VQFILE_TEXT).
// Answers 0 with the file's type (-1 without a "Type" line), 5 for a file recording a
// focus error (the data set's error text holds its label), or -1 when the file cannot be
// opened or read (type -1).
int LoadDataFile(const std::string& path, VQSystem& system, int& type);

// One value that the reader stores, as a data file says it: the section line, the key
// (the row index for numeric rows) and the stored values, TAB-separated, numbers "%.17g".
struct VQStoredValue {
  std::string section;
  std::string key;
  std::string values;
};
// Every value that the reader stores for files of a type, read from the data set (none for
// a settings text).
std::vector<VQStoredValue> ListStoredValues(const VQSystem& system, int type);

// Lens (*.lns) and detector (*.det) setup files: the raw record of an accessory, delivered
// with it, to be written into a free slot of the head. A file is taken only when its record
// holds together: at least a whole record, a valid record word, text fields that end
// within their size and a wavelength range that can be used. Bytes beyond the record are
// ignored; the checksum byte is not checked (the library computes it when it writes).
#pragma once

#include <string>

#include "hwlink/Records.h"

enum VQSetupFileResult : int {
  VQSETUP_OK = 0,
  VQSETUP_NOT_OPENED,   // the file cannot be opened (nothing is said to the user)
  VQSETUP_READ_ERROR,   // a file error while reading
  VQSETUP_TOO_SHORT,    // fewer bytes than the record
  VQSETUP_RECORD_WORD,  // the record word is not above 0
  VQSETUP_TEXT,         // a text field runs past its size
  VQSETUP_RANGE,        // the wavelength range is not a usable range of nanometres
};

// Reads and checks the record of a setup file; the record is filled only for VQSETUP_OK.
int ReadLensSetupFile(const std::string& path, hwl::VQLensRecord& record);
int ReadDetectorSetupFile(const std::string& path, hwl::VQDetectorRecord& record);

// The checks alone, on a record already read.
int CheckLensRecord(const hwl::VQLensRecord& record);
int CheckDetectorRecord(const hwl::VQDetectorRecord& record);

// What is wrong with a file, for the message that refuses it ("" for VQSETUP_OK and for a
// file that was not opened).
std::string SetupFileProblem(int result);

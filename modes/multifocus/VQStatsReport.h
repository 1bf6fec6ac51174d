// The multiple-focus summary file (.std): the lines both of its writers (the run series
// and the statistics wizard) put before the report, and the statistics report itself:
// minimum, maximum, mean and standard deviation of every focus result over the kept runs,
// in three blocks (external, internal, transform). Text in Windows-1252 ("M\xB2"), written
// through a text-mode file so every line ends in CRLF on disk.
#pragma once

#include <string>
#include <vector>

#include "core/VQRecords.h"

class CStdioFile;

// Appends the report over the kept records at the file's current position: the
// [STATISTICS SETTINGS] lines with the count of kept records (and the gamma warning when
// gamma is non-zero), then, for one record or more, the three result blocks. The standard
// deviation needs five records; with fewer its cells read "-". Write errors throw
// CFileException; the records are not changed.
void VQStatsReport(CStdioFile& file, const std::vector<VQFocusResults>& records, int gamma);

// The statistics wizard's short header block: "[HEADER]", the time stamp and the revision
// line with the device-access library's revision text (empty without a device).
void VQStatsWriteWizardHeader(CStdioFile& file, const std::string& libraryRevision);
// "Type\t7" and an empty line.
void VQStatsWriteTypeLine(CStdioFile& file);
// "File n:\tpath", n from 1.
void VQStatsWriteFileLine(CStdioFile& file, int number, const std::string& path);

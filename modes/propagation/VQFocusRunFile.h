// The sections of a single-focus-run file (.frd) after the [HEADER] block: the "Type",
// "Azimuth" and "Error" lines that complete the header, the three result sections and the
// two point sections of one focus run. Both propagation plot views write them on
// VQM_WRITEDATAFILE: the live view from the live data set, the file view (re-saving an
// opened file) from its file's data set.
#pragma once

class CStdioFile;
class VQSystem;

// How the internal point widths are written: the live view as "%3.1f", the file view as
// whole numbers.
enum class VQPointWidths { kDecimal, kWhole };

// Writes the lines from the data set's focus results and points, whatever they hold (the
// caller makes sure there is something to save); both point sections get all 260 rows.
// Answers 0; a write error throws CFileException.
int WriteFocusRunSections(const VQSystem& system, CStdioFile& file, VQPointWidths widths);

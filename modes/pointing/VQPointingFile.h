// The pointing file (*.ptd, type 3): what a pointing plot view appends to the [HEADER]
// lines that the save command wrote (the "Type" and "Azimuth" lines, the run's settings,
// the raw samples, the live run's timestamped result records, the statistics), and how the
// file view takes the sample lines back. A file holds what the view held at its last
// redraw; nothing is computed for it. Statistics and result values are x 1000 (mr or mm);
// where none were computed they read "-".
#pragma once

#include <string>

class CStdioFile;
class VQPointingCalc;

namespace vqpointing {

struct RunSettings {
  int hours = 0;
  int minutes = 0;
  float azimuth = 0.0f;  // degrees
};

// Writes the view's lines at the file's position; withResults adds the live run's
// [POINTING RESULT DATA]. Write errors throw CFileException.
void WritePointingSections(CStdioFile& file, const VQPointingCalc& calc, const RunSettings& run,
                           bool withResults);

// One line of a pointing file's section into the calculation's count and samples: the
// "CurrentIndex" of [POINTING SETTINGS] (held within 0..600) and the sample lines of
// [POINTING DATA] (an index outside 0..599 is ignored, a field that is no number reads 0,
// numbers beyond a float's range are held at its ends). Other sections and keys are the
// data-file reader's.
void ParsePointingLine(VQPointingCalc& calc, int section, const std::string& line);
// Every line of the file from its position on, each in its section, through
// ParsePointingLine; the count and the samples start at 0. Read errors throw CFileException.
void ReadPointingSections(CStdioFile& file, VQPointingCalc& calc);

}  // namespace vqpointing

// Messages and the log. Every message the program shows goes through ShowMessage (a
// string of the resource library by number) or ShowMessageText; the flags word says
// whether it is shown and whether it is also logged. The log "VQLog.log" grows across
// runs, one time-stamped line per message.
#pragma once

#include <string>

#include "platform/win/textfile.h"
#include "platform/win/win32.h"

// Flags of ShowMessage and ShowMessageText.
constexpr unsigned VQMSG_SHOW = 0x80000000u;  // show a message box
constexpr unsigned VQMSG_LOG = 0x40000000u;   // log when (flags & logging mask) != 0
constexpr unsigned VQMSG_NOHELP = static_cast<unsigned>(-1);

// Shows the resource string (when VQMSG_SHOW is set) in a message box of the given
// type (MB_...) and logs it (when VQMSG_LOG is set and the flags word AND the registry's
// logging mask is not 0). Answers the box's answer (IDOK, IDYES, ...), or 0 when not shown.
// Callable from any thread.
int ShowMessage(unsigned stringId, unsigned type, unsigned helpId, unsigned flags);
// The same for a text of the caller.
int ShowMessageText(const std::string& text, unsigned type, unsigned helpId, unsigned flags);
// Forgets the logging masks read so far, so that the next calls read the registry again
// (for tests; the program reads each mask once).
void ResetLoggingMasks();

// The log file: a text-mode file whose lines are "%H:%M:%S -- %d %b, %Y -- " + text.
class VQLogFile : public CStdioFile {
 public:
  // Appends one line at the end of the file; write errors are not reported.
  void WriteLine(const std::string& text);
};

// Opens the log (once): the folder of the registry's LogPath, else the program folder,
// then "VQLog.log"; created when missing, never truncated, others may not write to it.
// A log that cannot be opened is left out without a word.
void OpenLogFile();
// Closes and deletes the log when there is one.
void CloseLogFile();
// The log, or null.
VQLogFile* GetLogFile();

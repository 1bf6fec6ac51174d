// Profile (INI) files in the Win32 manner. Sections and keys compare without regard to
// (ASCII) case and the first match wins; names (in the file and as passed to every
// function) and values are trimmed of blanks and TABs, and one pair of matching quotes is
// stripped from a value; there are no inline comments. Files are read with LF or CRLF line
// ends. A write replaces the key's line in place (or adds the key after its section's last
// key, or appends the section) and keeps every other byte of the file; names are written
// trimmed, new lines end with CRLF and start after a whole line end (a last line that ends
// in a lone CR gets its LF). Calls are serialised process-wide.
#pragma once

#include "platform/win/handles.h"  // GetLastError
#include "platform/win/win32.h"

// Copies the value (or default, trailing blanks removed) into buffer, at most size - 1
// characters plus NUL, and answers the number copied. A null key lists the section's keys,
// a null section the file's sections, each NUL-terminated with one more NUL at the end
// (size - 2 when cut short). A missing file, section or key gives the default.
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                              LPCSTR fileName);
// The leading decimal number of the value (optional sign), or the default when the key is
// missing or empty.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// Writes key=value (creating the file); a null value deletes the key, a null key the whole
// section. Texts that could not be read back as written (a line break anywhere, ']' in
// the section, '=' in the key, an empty key) are refused. Answers
// non-zero on success; on failure FALSE with the last error set and the file unchanged.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

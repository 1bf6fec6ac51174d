// The installed font families, in the manner of EnumFontFamiliesEx. No Qt here.
#pragma once

#include "platform/ui/gdi.h"

constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

// Called once per family: answer 0 to stop the enumeration.
using FONTENUMPROC = int (*)(const LOGFONT* font, const TEXTMETRIC* metrics, DWORD fontType, LPARAM lParam);

// With an empty face the families that offer the character set (ANSI_CHARSET: the Latin
// letters; DEFAULT_CHARSET: all), else that face alone when it is installed. Answers the
// last callback's answer (1 when there was none).
int EnumFontFamiliesEx(HDC hdc, const LOGFONT* lpLogfont, FONTENUMPROC lpProc, LPARAM lParam, DWORD dwFlags);

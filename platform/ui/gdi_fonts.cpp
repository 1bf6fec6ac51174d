/*
 * Walks Qt's list of font families, filters it by character set and face name, and passes each
 * match to a callback until that answers 0.
 */
#include "platform/ui/gdi_fonts.h"

#include <QFontDatabase>
#include <cstring>

#include "platform/ui/private/gdi_qt.h"

int EnumFontFamiliesEx(HDC, const LOGFONT* lpLogfont, FONTENUMPROC lpProc, LPARAM lParam, DWORD) {
  if (!lpLogfont || !lpProc) return 0;
  // The read is bounded because a face that fills all LF_FACESIZE bytes has no terminator.
  const std::string wanted(lpLogfont->lfFaceName, strnlen(lpLogfont->lfFaceName, LF_FACESIZE));
  int answer = 1;
  for (const QString& family : QFontDatabase::families()) {
    if (lpLogfont->lfCharSet == ANSI_CHARSET &&
        !QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin))
      continue;
    const std::string face = vqgdi::FromQString(family);
    if (face.empty() || face.size() >= static_cast<size_t>(LF_FACESIZE)) continue;  // no LOGFONT holds it
    if (!wanted.empty() && face != wanted) continue;
    LOGFONT lf{};
    std::memcpy(lf.lfFaceName, face.data(), face.size());
    lf.lfCharSet = lpLogfont->lfCharSet;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = QFontDatabase::isFixedPitch(family) ? FIXED_PITCH : VARIABLE_PITCH;
    // Apart from the character set every metric reaches the callback as 0, so a callback cannot
    // take sizes from it.
    TEXTMETRIC tm{};
    tm.tmCharSet = lf.lfCharSet;
    answer =
        lpProc(&lf, &tm, QFontDatabase::isScalable(family) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE, lParam);
    if (answer == 0) break;
  }
  return answer;
}

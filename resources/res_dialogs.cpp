// The shell's small windows inside the resource library: the information dialog (101), the
// confirmation dialog (128) and the start-up picture (130), drawn here as a BMP file.
#include "resources/res_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/ui/dlgres.h"
#include "platform/win/resource.h"
#include "resources/ids_dialogs.h"

namespace {

// Answers requests for two dialog templates and one bitmap by type and id. The templates are
// constant tables that point to their item arrays, so they are handed out as they stand. The
// bitmap is computed instead: DrawSplash paints background, beam, lens and text into a Picture, in
// that order, and then writes it out as a complete BMP file. FindDialogResource keeps that result
// in a static, so the drawing is done once and the pointers it returns need no freeing.
constexpr DWORD kText = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
// Holds no button type, so each item adds BS_DEFPUSHBUTTON or BS_PUSHBUTTON itself. kText differs
// in carrying SS_NOPREFIX, which shows an ampersand in a message as a character and not as an
// underline.
constexpr DWORD kPush = WS_VISIBLE | WS_TABSTOP;

// ---- 101: the information dialog ------------------------------------------------------------
const VQDialogItem kInfoItems[] = {
    {kStaticClass, "", IDC_INFO_TEXT, kText, 10, 10, 216, 56},
    {kButtonClass, "&Show this message again", IDC_INFO_CHECK,
     WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 10, 74, 150, 10},
    {kButtonClass, "OK", IDOK, kPush | BS_DEFPUSHBUTTON | WS_GROUP, 176, 72, 50, 14},
};
// DS_CENTER places the window, so its position stays 0, 0. The size follows from the items: they
// reach 226 across and 86 down, and 236 by 94 leaves a margin. The item count comes from the array
// and follows it when items are added.
const VQDialogTemplate kInfoTemplate = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                                        0,
                                        0,
                                        0,
                                        236,
                                        94,
                                        "",
                                        nullptr,
                                        0,
                                        kInfoItems,
                                        sizeof kInfoItems / sizeof kInfoItems[0]};

// ---- 128: the confirmation dialog -----------------------------------------------------------
const VQDialogItem kConfirmItems[] = {
    {kStaticClass, "", IDC_CONFIRM_TEXT, kText, 10, 10, 216, 48},
    {kButtonClass, "&Ask again next time", IDC_CONFIRM_CHECK,
     WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 10, 64, 120, 10},
    {kButtonClass, "OK", IDOK, kPush | BS_DEFPUSHBUTTON | WS_GROUP, 122, 80, 50, 14},
    {kButtonClass, "Cancel", IDCANCEL, kPush | BS_PUSHBUTTON, 176, 80, 50, 14},
};
// OK ends at 172 and Cancel starts at 176, ending at 226 like the text above. Moving either button
// or widening the text means checking these numbers and the 236 by 102 of the window together.
const VQDialogTemplate kConfirmTemplate = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                                           0,
                                           0,
                                           0,
                                           236,
                                           102,
                                           "",
                                           nullptr,
                                           0,
                                           kConfirmItems,
                                           sizeof kConfirmItems / sizeof kConfirmItems[0]};

// ---- 130: the start-up picture --------------------------------------------------------------
// A focused beam with its caustic over a dark blue ground, the product name above it in a
// 5 x 7 dot font.

constexpr int kWidth = 400;
// The text rows, the beam axis at 150 and the lens from 80 to 220 are fixed numbers chosen within
// this height. The width is freer: the titles and the waist are placed relative to kWidth.
constexpr int kHeight = 240;

// For example 'L' has six rows of 0x10, lighting only the leftmost dot, and a last row of 0x1F,
// lighting all five.
struct Glyph {
  char c;
  uint8_t rows[7];  // five bits per row, the leftmost dot in bit 4
};
// Capitals and the space only. Text leaves a gap for a character not found here, so new wording on
// the picture may need new glyphs.
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
};

// Pixels from the top row down, three bytes each in the order R, G, B and without row padding; the
// conversion to BMP order happens at the end of DrawSplash.
struct Picture {
  std::vector<uint8_t> rgb = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 3);
  // Overwrites the pixel, where Glow adds to it. Points outside the picture are dropped, so
  // callers may draw across the edges.
  void Put(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
  // Adds light, saturating.
  void Glow(int x, int y, double r, double g, double b) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
    const double add[3] = {r, g, b};
    // The limit is applied while the value is still a double, because converting one above 255 to
    // uint8_t is undefined. Red 18 plus 255 thus ends at 255.
    for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::min(255.0, p[k] + add[k]));
  }
  // x and y give the top left corner of the first character, and each font dot becomes a square of
  // scale by scale pixels.
  void Text(const char* s, int x, int y, int scale, uint8_t r, uint8_t g, uint8_t b) {
    // Five dots and one blank column per character; at scale 4 the next one starts 24 pixels on.
    for (; *s; ++s, x += 6 * scale) {
      for (const Glyph& glyph : kGlyphs) {
        if (glyph.c != *s) continue;
        for (int row = 0; row < 7; ++row)
          for (int col = 0; col < 5; ++col)
            if (glyph.rows[row] & (0x10 >> col))
              for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) Put(x + col * scale + dx, y + row * scale + dy, r, g, b);
      }
    }
  }
};

// Takes off the blank column after the last character so that centring comes out even. Ten
// characters at scale 4 give 240 - 4 = 236, which puts the title at x = (400 - 236) / 2 = 82.
int TextWidth(const char* s, int scale) { return static_cast<int>(std::strlen(s)) * 6 * scale - scale; }

void PutLittle16(std::vector<unsigned char>& out, uint32_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}
void PutLittle32(std::vector<unsigned char>& out, uint32_t v) {
  PutLittle16(out, v & 0xFFFF);
  PutLittle16(out, v >> 16);
}

std::vector<unsigned char> DrawSplash() {
  Picture pic;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Runs from 0 at the top to just under 1, so blue rises from 48 to 117. Put is right here
      // because this pass sets every pixel before any light is added.
      const double t = static_cast<double>(y) / kHeight;
      pic.Put(x, y, static_cast<uint8_t>(8 + 10 * t), static_cast<uint8_t>(16 + 24 * t),
              static_cast<uint8_t>(48 + 70 * t));
    }
  // The beam: a caustic w(z) = w0 sqrt(1 + ((z - z0) / zR)^2), its waist at the lens focus.
  const double z0 = kWidth * 0.58, zR = 34.0, w0 = 5.0, axis = 150.0;
  for (int x = 0; x < kWidth; ++x) {
    // The half-width in pixels: 5 at the waist and about 34.5 at the left edge.
    const double w = w0 * std::sqrt(1.0 + std::pow((x - z0) / zR, 2.0));
    const double width = std::min(w, 60.0);
    for (int y = 0; y < kHeight; ++y) {
      const double d = (y - axis) / width;
      // A Gaussian across the beam, down to 1/e^2 at d = 1. The second factor dims the wide parts:
      // it is 1 at the waist and about 0.66 at the left edge.
      const double intensity = std::exp(-2.0 * d * d) * std::min(1.0, 14.0 / width + 0.25);
      if (intensity > 0.01) pic.Glow(x, y, 255 * intensity, 110 * intensity, 40 * intensity);
    }
    // The 1/e^2 envelope.
    pic.Glow(x, static_cast<int>(axis - width), 70, 70, 90);
    pic.Glow(x, static_cast<int>(axis + width), 70, 70, 90);
  }
  // The lens, left of the waist.
  for (int y = 80; y <= 220; ++y) {
    // The lens is an ellipse of half-height 72 and half-width 9. The rows stop at 70 from the
    // axis, so its ends are blunt, 5 pixels wide against 19 in the middle. The max keeps the
    // root's argument from going negative if the rows are extended.
    const double h = (y - axis) / 72.0;
    const int half = static_cast<int>(9 * std::sqrt(std::max(0.0, 1 - h * h)));
    for (int x = -half; x <= half; ++x) pic.Glow(static_cast<int>(z0 - 120) + x, y, 40, 70, 110);
  }
  const char* title = "VANTRIQ PC";
  const char* subtitle = "BEAM PROPAGATION ANALYZER";
  pic.Text(title, (kWidth - TextWidth(title, 4)) / 2, 18, 4, 240, 240, 250);
  pic.Text(subtitle, (kWidth - TextWidth(subtitle, 2)) / 2, 60, 2, 170, 190, 220);

  // A bottom-up 24-bit BMP; rows padded to four bytes.
  const uint32_t rowBytes = (kWidth * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * kHeight;
  std::vector<unsigned char> bmp = {'B', 'M'};
  // 54 is the 14-byte file header plus the 40-byte info header; with 400 * 3 * 240 = 288000 bytes
  // of pixels the file has 288054.
  PutLittle32(bmp, 54 + imageBytes);
  PutLittle32(bmp, 0);
  PutLittle32(bmp, 54);
  PutLittle32(bmp, 40);
  PutLittle32(bmp, kWidth);
  PutLittle32(bmp, kHeight);
  PutLittle16(bmp, 1);
  PutLittle16(bmp, 24);
  PutLittle32(bmp, 0);
  PutLittle32(bmp, imageBytes);
  PutLittle32(bmp, 3780);  // 96 dpi
  PutLittle32(bmp, 3780);
  PutLittle32(bmp, 0);
  PutLittle32(bmp, 0);
  // The positive height in the header means that the bottom row is stored first, hence the
  // downward loop.
  for (int y = kHeight - 1; y >= 0; --y) {
    // Padding is counted from the row's own start, since the 54 header bytes are not a multiple of
    // four. At a width of 400 a row is 1200 bytes and needs none.
    const size_t start = bmp.size();
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = &pic.rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
      // BMP stores blue first, the reverse of Picture.
      bmp.push_back(p[2]);
      bmp.push_back(p[1]);
      bmp.push_back(p[0]);
    }
    while (bmp.size() - start < rowBytes) bmp.push_back(0);
  }
  return bmp;
}

}  // namespace

// The result points to static data that the caller must not free or change. size may be null; when
// nothing matches, null is returned and size is left as it was.
const void* FindDialogResource(unsigned type, unsigned id, unsigned* size) {
  const void* data = nullptr;
  unsigned bytes = 0;
  if (type == RT_DIALOG && id == IDD_INFO) {
    data = &kInfoTemplate;
    // The size of the template record alone: the items are reached through its pointer and are not
    // counted.
    bytes = sizeof kInfoTemplate;
  } else if (type == RT_DIALOG && id == IDD_CONFIRM) {
    data = &kConfirmTemplate;
    bytes = sizeof kConfirmTemplate;
  } else if (type == RT_BITMAP && id == IDB_SPLASH) {
    static const std::vector<unsigned char> splash = DrawSplash();  // drawn once, on first use
    data = splash.data();
    // Counts the whole file including its "BM" header, which a bitmap resource built by a resource
    // compiler normally omits, so the reader has to expect it.
    bytes = static_cast<unsigned>(splash.size());
  }
  if (data && size) *size = bytes;
  return data;
}

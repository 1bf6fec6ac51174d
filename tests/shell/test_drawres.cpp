// The shared drawing resources: ids, defaults, rebuilding on colour and face changes, the
// process-wide instance, and drawing with them.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/VQDrawResources.h"
#include "tests/platform_ui/test_gdi_util.h"

namespace {

class DrawResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { gditest::EnsureApp(); }
  // At 96 dpi a size of n points becomes n * 96 / 72 pixels, so 48 points give 64 and 10 points
  // about 13. The member is built with the fixture, before a test creates its resources.
  gditest::ScreenGuard screen_{1024, 768, 96};

  // Get returns an integer that holds the colour itself for colour ids and an object's address for
  // pen, brush and font ids. The cast back is valid for pen ids only. Get is asked on every call,
  // so the helper sees an object that Set has rebuilt.
  static LOGPEN Pen(const VQDrawResources& r, int id) {
    LOGPEN lp{};
    EXPECT_EQ(GetObjectType(reinterpret_cast<CPen*>(r.Get(id))->m_hObject), OBJ_PEN) << id;
    reinterpret_cast<CPen*>(r.Get(id))->GetLogPen(&lp);
    return lp;
  }
  static LOGBRUSH Brush(const VQDrawResources& r, int id) {
    LOGBRUSH lb{};
    EXPECT_EQ(GetObjectType(reinterpret_cast<CBrush*>(r.Get(id))->m_hObject), OBJ_BRUSH) << id;
    reinterpret_cast<CBrush*>(r.Get(id))->GetLogBrush(&lb);
    return lb;
  }
  static LOGFONT Font(const VQDrawResources& r, int id) {
    LOGFONT lf{};
    EXPECT_EQ(GetObjectType(reinterpret_cast<CFont*>(r.Get(id))->m_hObject), OBJ_FONT) << id;
    reinterpret_cast<CFont*>(r.Get(id))->GetLogFont(&lf);
    return lf;
  }
};

constexpr COLORREF kGreen = 0x00FF00;

TEST_F(DrawResourcesTest, DefaultsAndIdsWithoutAnObject) {
  VQDrawResources r;
  // COLORREF keeps red in its lowest byte, so 0x0000FF is red, 0x00FFFF yellow and 0xFFFF00 cyan.
  EXPECT_EQ(r.Get(VQRES_COLOR_X), 0x0000FF);
  EXPECT_EQ(r.Get(VQRES_COLOR_Y), 0x00FFFF);
  EXPECT_EQ(r.Get(VQRES_COLOR_R), 0xFFFF00);
  EXPECT_EQ(r.Get(VQRES_COLOR_BKGND), 0x000000);
  EXPECT_EQ(r.Get(VQRES_COLOR_PLOT), 0xFFFFFF);
  // The face can be set but not read back through Get, and the other four numbers belong to no
  // resource.
  for (int id : {VQRES_FONT_FACE, 0, 24, -1, 1000}) EXPECT_EQ(r.Get(id), 0) << id;
  EXPECT_EQ(r.GetFont(VQRES_PEN_X), nullptr);
  EXPECT_EQ(r.GetPen(VQRES_FONT_12), nullptr);
  EXPECT_EQ(r.GetColor(VQRES_COLOR_R), 0xFFFF00u);
}

TEST_F(DrawResourcesTest, PensBrushesAndFontsMatchTheirIds) {
  VQDrawResources r;
  struct PenCase {
    int id;
    COLORREF color;
    LONG width;
  };
  const PenCase pens[] = {{VQRES_PEN_X, 0x0000FF, 1},     {VQRES_PEN_Y, 0x00FFFF, 1},
                          {VQRES_PEN_R, 0xFFFF00, 1},     {VQRES_PEN_BKGND, 0x000000, 1},
                          {VQRES_PEN_PLOT2, 0xFFFFFF, 2}, {VQRES_PEN_PLOT3, 0xFFFFFF, 3},
                          {VQRES_PEN_PLOT, 0xFFFFFF, 1}};
  for (const PenCase& k : pens) {
    const LOGPEN lp = Pen(r, k.id);
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_SOLID)) << k.id;
    EXPECT_EQ(lp.lopnColor, k.color) << k.id;
    EXPECT_EQ(lp.lopnWidth.x, k.width) << k.id;
  }
  EXPECT_EQ(Brush(r, VQRES_BRUSH_BKGND).lbColor, 0x000000u);
  EXPECT_EQ(Brush(r, VQRES_BRUSH_PLOT).lbColor, 0xFFFFFFu);
  EXPECT_EQ(Brush(r, VQRES_BRUSH_PLOT).lbStyle, BS_SOLID);

  struct FontCase {
    int id;
    LONG height;
    bool bold;
  };
  // Negative heights ask for the character height without internal leading; 12 points give 12 * 96
  // / 72 = 16. The 10 and 10B rows are equal in height and weight, which is why the last check
  // makes sure that they are two objects.
  const FontCase fonts[] = {{VQRES_FONT_48, -64, false},     {VQRES_FONT_30, -40, false},
                            {VQRES_FONT_24, -32, false},     {VQRES_FONT_12, -16, false},
                            {VQRES_FONT_12_BOLD, -16, true}, {VQRES_FONT_10, -13, false},
                            {VQRES_FONT_10B, -13, false},    {VQRES_FONT_10_BOLD, -13, true}};
  for (const FontCase& k : fonts) {
    const LOGFONT lf = Font(r, k.id);
    EXPECT_EQ(lf.lfHeight, k.height) << k.id;
    EXPECT_EQ(lf.lfWeight == FW_BOLD, k.bold) << k.id;
    EXPECT_STREQ(lf.lfFaceName, "Tahoma") << k.id;
  }
  EXPECT_NE(r.Get(VQRES_FONT_10), r.Get(VQRES_FONT_10B));
}

TEST_F(DrawResourcesTest, SettingAColourRebuildsOnlyTheObjectsOfThatColour) {
  VQDrawResources r;
  r.Set(VQRES_COLOR_PLOT, kGreen);
  EXPECT_EQ(r.Get(VQRES_COLOR_PLOT), static_cast<intptr_t>(kGreen));
  for (int id : {VQRES_PEN_PLOT2, VQRES_PEN_PLOT3, VQRES_PEN_PLOT})
    EXPECT_EQ(Pen(r, id).lopnColor, kGreen) << id;
  // A rebuilt pen must keep its own width, or the three plot pens would become alike.
  EXPECT_EQ(Pen(r, VQRES_PEN_PLOT3).lopnWidth.x, 3);
  EXPECT_EQ(Brush(r, VQRES_BRUSH_PLOT).lbColor, kGreen);
  EXPECT_EQ(Brush(r, VQRES_BRUSH_BKGND).lbColor, 0x000000u);
  EXPECT_EQ(Pen(r, VQRES_PEN_BKGND).lopnColor, 0x000000u);
  EXPECT_EQ(r.Get(VQRES_COLOR_BKGND), 0);

  r.Set(VQRES_COLOR_BKGND, 0x404040);
  EXPECT_EQ(Brush(r, VQRES_BRUSH_BKGND).lbColor, 0x404040u);
  EXPECT_EQ(Pen(r, VQRES_PEN_BKGND).lopnColor, 0x404040u);
  EXPECT_EQ(Brush(r, VQRES_BRUSH_PLOT).lbColor, kGreen);

  const struct {
    int color, pen;
  } axes[] = {{VQRES_COLOR_X, VQRES_PEN_X}, {VQRES_COLOR_Y, VQRES_PEN_Y}, {VQRES_COLOR_R, VQRES_PEN_R}};
  for (const auto& a : axes) {
    // The three bytes differ, so a mix-up of red and blue would show.
    r.Set(a.color, 0x123456);
    EXPECT_EQ(r.Get(a.color), 0x123456);
    EXPECT_EQ(Pen(r, a.pen).lopnColor, 0x123456u);
    EXPECT_EQ(Pen(r, a.pen).lopnWidth.x, 1);
  }
  EXPECT_EQ(Pen(r, VQRES_PEN_PLOT).lopnColor, kGreen);

  // Ids without a colour ignore the value.
  r.Set(VQRES_PEN_X, 0xFFFFFF);
  r.Set(0, 0xFFFFFF);
  EXPECT_EQ(Pen(r, VQRES_PEN_X).lopnColor, 0x123456u);
}

TEST_F(DrawResourcesTest, SettingTheFaceRebuildsAllEightFontsInIt) {
  VQDrawResources r;
  // The face name travels as a text pointer inside the integer argument; the calls below pass a
  // std::string instead.
  r.Set(VQRES_FONT_FACE, reinterpret_cast<intptr_t>("DejaVu Serif"));
  const int ids[] = {VQRES_FONT_48,      VQRES_FONT_30, VQRES_FONT_24,  VQRES_FONT_12,
                     VQRES_FONT_12_BOLD, VQRES_FONT_10, VQRES_FONT_10B, VQRES_FONT_10_BOLD};
  for (int id : ids) EXPECT_STREQ(Font(r, id).lfFaceName, "DejaVu Serif") << id;
  EXPECT_EQ(Font(r, VQRES_FONT_12_BOLD).lfWeight, FW_BOLD);
  EXPECT_EQ(Font(r, VQRES_FONT_10_BOLD).lfWeight, FW_BOLD);
  EXPECT_NE(Font(r, VQRES_FONT_12).lfWeight, FW_BOLD);
  EXPECT_EQ(Font(r, VQRES_FONT_48).lfHeight, -64);

  r.Set(VQRES_FONT_FACE, std::string("Arial"));
  EXPECT_STREQ(Font(r, VQRES_FONT_10B).lfFaceName, "Arial");
  r.Set(VQRES_FONT_FACE, std::string(80, 'x'));  // longer than a face may be: cut to fit
  EXPECT_EQ(std::strlen(Font(r, VQRES_FONT_10B).lfFaceName), static_cast<size_t>(LF_FACESIZE - 1));
  // Zero is a null text pointer here, so the 31-character name left by the call above stays in the
  // fonts.
  r.Set(VQRES_FONT_FACE, intptr_t{0});  // no text: nothing changes
  EXPECT_EQ(std::strlen(Font(r, VQRES_FONT_10B).lfFaceName), static_cast<size_t>(LF_FACESIZE - 1));
}

TEST_F(DrawResourcesTest, OneProcessWideInstance) {
  // Holds only if no earlier test in the process left an instance behind. Below, a second create
  // keeps the existing object and a second destroy finds nothing to do.
  EXPECT_EQ(GetDrawResources(), nullptr);
  CreateDrawResources();
  VQDrawResources* first = GetDrawResources();
  ASSERT_NE(first, nullptr);
  CreateDrawResources();
  EXPECT_EQ(GetDrawResources(), first);
  DestroyDrawResources();
  EXPECT_EQ(GetDrawResources(), nullptr);
  DestroyDrawResources();
  EXPECT_EQ(GetDrawResources(), nullptr);
}

TEST_F(DrawResourcesTest, ObjectsDrawInTheirColoursAndWidths) {
  VQDrawResources r;
  // The grey ground differs from the red outline, the black filling and the white line, so an
  // untouched pixel cannot pass for a drawn one.
  gditest::Canvas c(40, 40, RGB(100, 100, 100));
  CPen* oldPen = c.dc->SelectObject(r.GetPen(VQRES_PEN_X));
  CBrush* oldBrush = c.dc->SelectObject(r.GetBrush(VQRES_BRUSH_BKGND));
  // The right and bottom bounds are exclusive, so the outline ends at row 29 and stays out of the
  // count that starts at row 30.
  c.dc->Rectangle(5, 5, 30, 30);
  c.dc->SelectObject(r.GetPen(VQRES_PEN_PLOT3));
  c.dc->MoveTo(2, 35);
  c.dc->LineTo(38, 35);
  EXPECT_EQ(c.At(5, 10), gditest::Rgb(0x0000FF));   // X pen: red
  EXPECT_EQ(c.At(15, 15), gditest::Rgb(0x000000));  // background brush
  int rows = 0;
  // Each white pixel in column 20 adds one. A line three wide around row 35 covers rows 34 to 36.
  for (int y = 30; y < 40; ++y) rows += c.At(20, y) == gditest::Rgb(0xFFFFFF);
  EXPECT_EQ(rows, 3);
  // SelectObject returns the object it replaces, which proves what was selected until now. Putting
  // the old pen and brush back also frees the resources' objects from the device context before r
  // goes out of scope.
  EXPECT_EQ(c.dc->SelectObject(oldPen), r.GetPen(VQRES_PEN_PLOT3));
  EXPECT_EQ(c.dc->SelectObject(oldBrush), r.GetBrush(VQRES_BRUSH_BKGND));
}

}  // namespace

// The large-font result view: a view of its own on form 104 that builds a table of rows
// as the result views do; the row object's cells (accessors, where they are drawn, what
// is clipped), the painting of the list box (background, fallback texts, no highlight),
// the row heights and another table shown over the same rows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dlgdriver.h"
#include "platform/ui/grab.h"
#include "platform/ui/recdc.h"
#include "platform/ui/ui.h"
#include "platform/win/module.h"
#include "resources/ids_draw.h"
#include "resources/ids_views.h"
#include "shell/VQDrawResources.h"
#include "shell/VQLargeFontView.h"
#include "tests/platform_ui/support_ui.h"
#include "tests/shell/support_frame.h"
#include "tests/support/artefacts.h"

namespace {

// The test colours have each channel fully on or fully off, so Near, which accepts a difference
// below 60 per channel, cannot take one for another.
constexpr COLORREF kRed = RGB(255, 0, 0);       // the X colour
constexpr COLORREF kYellow = RGB(255, 255, 0);  // the Y colour
constexpr COLORREF kCyan = RGB(0, 255, 255);    // the R colour

// A value here is the list box index and, up to kWide, also the row index in both tables.
// kNoObject has a string but no table row, so the list holds five rows and each table four.
enum Row { kTitle, kWaist, kPlain, kWide, kNoObject, kRowCount };
const char* const kStrings[kRowCount] = {"Focus Results", "Waist", "No cells here", "Wide", "Without object"};

// A result view with one table (and a second one over the same rows), built as every
// deriving view builds it.
class ResultView : public VQLargeFontView {
  DECLARE_DYNCREATE(ResultView)
 public:
  // Static because the view is created through its runtime class, which leaves no constructor
  // argument to pass it in. It has to be set before the view is created, since OnInitialUpdate
  // reads it.
  static bool s_empty;  // build no rows at all
  // The list's item data are plain pointers to the row objects of the table being shown, so these
  // tables must outlive the list's entries.
  VQLargeFontTable first, second;
  using VQLargeFontView::EndTableUpdate;
  using VQLargeFontView::RestyleTable;
  using VQLargeFontView::ShowTable;

  // Builds in a fixed order: BeginTable, the strings, the row objects of both tables, AttachTable,
  // EndTableUpdate. The empty case also ends the update it began.
  void OnInitialUpdate() override {
    VQLargeFontView::OnInitialUpdate();
    BeginTable();
    if (s_empty) {
      EndTableUpdate();
      return;
    }
    for (const char* s : kStrings) AddRowString(s);
    for (VQLargeFontTable* t : {&first, &second}) {
      // The tables differ in this colour alone, so a painted pixel tells which of them the list is
      // showing.
      const COLORREF x = t == &first ? kRed : kCyan;
      t->AddRow(VQRES_FONT_24)->AddSegment(DT_LEFT, RGB(255, 255, 255), 400, "Focus Results");
      VQLargeFontItem* waist = t->AddRow(VQRES_FONT_12);
      waist->AddSegment(DT_LEFT, RGB(255, 255, 255), 100, "2Wo");
      waist->AddSegment(DT_RIGHT, x, 80, "0.512");
      waist->AddSegment(DT_LEFT, kYellow, 40, "WWWWWWWWWWWW");  // far wider than its cell
      t->AddRow(VQRES_FONT_12);                                 // no cells: the string
      VQLargeFontItem* wide = t->AddRow(VQRES_FONT_12);
      // With the 2-pixel indent, this cell covers 2 to 302 and the next one 302 to 902. That is
      // beyond the 520-wide window, so the long text reaches the right edge of the list.
      wide->AddSegment(DT_LEFT, x, 300, "");
      wide->AddSegment(DT_LEFT, x, 600, "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");
    }
    // Comes after the strings and the rows, because it ties each existing list entry to the row
    // object of the same index.
    AttachTable(first);
    // The tables have no fifth row. Item data 0 sends this entry down the path that draws the
    // list's string without a row object.
    m_list.SetItemData(kNoObject, 0);
    EndTableUpdate();
  }
  // The list is cleared before the rows are deleted, because its item data point at them. The base
  // class handler runs last.
  void OnDestroy() {
    ClearList();
    first.DeleteAll();
    second.DeleteAll();
    VQLargeFontView::OnDestroy();
  }
  DECLARE_MESSAGE_MAP()
};
bool ResultView::s_empty = false;
IMPLEMENT_DYNCREATE(ResultView, VQLargeFontView)
BEGIN_MESSAGE_MAP(ResultView, VQLargeFontView)
ON_WM_DESTROY()
END_MESSAGE_MAP()

class LargeFontTest : public vqtest::UiTest {
 protected:
  // TearDown undoes these steps in reverse order. GoogleTest runs it even when the assertion here
  // fails, which is why it checks the frame and the library handle for null.
  void SetUp() override {
    UiTest::SetUp();
    resources = LoadLibrary("VQRes.dll");
    ASSERT_NE(resources, nullptr);
    CreateDrawResources();
  }
  void TearDown() override {
    // Cleared before the frame is destroyed, so the application keeps no pointer to a window that
    // is gone.
    app.m_pMainWnd = nullptr;
    if (frame) frame->DestroyWindow();
    // The flag is static and outlives the fixture. Without this reset, a test that creates the
    // view in another way would inherit an empty list.
    ResultView::s_empty = false;
    DestroyDrawResources();
    if (resources) FreeLibrary(resources);
    UiTest::TearDown();
  }
  void Open(bool empty = false) {
    // Must precede ShowViewInFrame, because the view reads the flag while it is being set up
    // there.
    ResultView::s_empty = empty;
    frame = new CFrameWnd;
    view = static_cast<ResultView*>(
        vqtest::ShowViewInFrame(*frame, app, RUNTIME_CLASS(ResultView), doc, 520, 260));
    ASSERT_NE(view, nullptr);
  }
  // The rectangle is in the list's client coordinates, the same ones GrabClientPixels uses, so it
  // can be handed straight to Near and Lit.
  CRect RowRect(int row) {
    CRect r;
    view->m_list.GetItemRect(row, &r);
    return r;
  }
  // Pixels of the list in the rectangle that are near the colour (text is smoothed).
  static int Near(const vqui::ClientPixels& p, const CRect& area, COLORREF c) {
    int n = 0;
    // The loops stay within both the area and the grabbed picture, so a rectangle reaching past
    // the window is cut, and one wholly outside counts 0.
    for (int y = std::max<LONG>(0, area.top); y < std::min<LONG>(p.height, area.bottom); ++y)
      for (int x = std::max<LONG>(0, area.left); x < std::min<LONG>(p.width, area.right); ++x) {
        const COLORREF v = p.At(x, y);
        // For red, a smoothed pixel of (200, 40, 40) counts, with differences 55, 40 and 40, while
        // (190, 0, 0) does not, being 65 off in red.
        if (std::abs(GetRValue(v) - GetRValue(c)) < 60 && std::abs(GetGValue(v) - GetGValue(c)) < 60 &&
            std::abs(GetBValue(v) - GetBValue(c)) < 60)
          ++n;
      }
    return n;
  }
  // Compares exactly, without Near's tolerance, so even a faint smoothed pixel counts. It suits
  // rows painted on a black background only.
  static int Lit(const vqui::ClientPixels& p, const CRect& area) {  // anything but black
    int n = 0;
    for (int y = std::max<LONG>(0, area.top); y < std::min<LONG>(p.height, area.bottom); ++y)
      for (int x = std::max<LONG>(0, area.left); x < std::min<LONG>(p.width, area.right); ++x)
        if (p.At(x, y) != RGB(0, 0, 0)) ++n;
    return n;
  }

  HMODULE resources = nullptr;
  CWinApp app{"ResultsTest"};
  CDocument doc;
  CFrameWnd* frame = nullptr;
  ResultView* view = nullptr;
};

TEST(LargeFontItemTest, SegmentAccessorsIgnoreEveryIndexOutsideTheCells) {
  VQLargeFontItem row;
  EXPECT_EQ(row.GetId(), 0u);
  std::string text = "kept";
  row.GetSegmentText(0, text);
  EXPECT_EQ(text, "kept") << "a row without cells";
  row.SetSegmentText(0, "lost");
  // Ten calls are made but nine cells are kept, indices 0 to 8. Cell i gets width 10 * (i + 1) and
  // text "s" plus i.
  for (int i = 0; i < 10; ++i) row.AddSegment(DT_RIGHT, RGB(0, 0, i), 10 * (i + 1), "s" + std::to_string(i));
  EXPECT_EQ(row.GetSegmentCount(), 9) << "a tenth cell is not added";

  struct Case {
    int index;
    bool inside;
  } const cases[] = {{0, true}, {8, true}, {9, false}, {10, false}, {-1, false}, {-100, false}};
  for (const Case& c : cases) {
    row.SetSegmentText(c.index, "new");
    row.SetSegmentWidth(c.index, 77);
    row.SetSegmentFormat(c.index, DT_CENTER);
    row.SetSegmentColor(c.index, RGB(1, 2, 3));
    // The getters answer through a reference and report no failure. The outputs therefore start
    // with values that no setter here stores, so an ignored index shows as an unchanged variable.
    std::string t = "untouched";
    int width = -5, format = -5;
    COLORREF color = 42;
    row.GetSegmentText(c.index, t);
    row.GetSegmentWidth(c.index, width);
    row.GetSegmentFormat(c.index, format);
    row.GetSegmentColor(c.index, color);
    if (c.inside) {
      EXPECT_EQ(t, "new") << c.index;
      EXPECT_EQ(width, 77) << c.index;
      EXPECT_EQ(format, static_cast<int>(DT_CENTER)) << c.index;
      EXPECT_EQ(color, RGB(1, 2, 3)) << c.index;
    } else {
      EXPECT_EQ(t, "untouched") << c.index;
      EXPECT_EQ(width, -5) << c.index;
      EXPECT_EQ(format, -5) << c.index;
      EXPECT_EQ(color, 42u) << c.index;
    }
  }
  int width = 0;
  // Cell 7 was not addressed by any case above, so it must still hold 10 * (7 + 1) = 80 and "s7".
  // A setter that moved a bad index to a neighbouring cell could show up here.
  row.GetSegmentWidth(7, width);
  EXPECT_EQ(width, 80) << "the cells between keep their own";
  row.GetSegmentText(7, text);
  EXPECT_EQ(text, "s7");
}

TEST(LargeFontItemTest, RowHeightsAreTheFontHeightTimesOnePointTwo) {
  const struct {
    // The sign of lfHeight is dropped and the product is cut, not rounded: 64 * 1.2 = 76.8 gives
    // 76 and 13 * 1.2 = 15.6 gives 15. Both -16 and 16 give 19.
    LONG lfHeight;
    int height;
  } cases[] = {{-64, 76}, {-40, 48}, {-32, 38}, {-16, 19}, {-13, 15}, {16, 19}, {0, 0}};
  for (const auto& c : cases) {
    LOGFONT lf{};
    lf.lfHeight = c.lfHeight;
    EXPECT_EQ(VQLargeFontTable::RowHeight(lf), c.height) << c.lfHeight;
  }
}

TEST_F(LargeFontTest, TheTableTakesItsRowsHeightsAndObjects) {
  Open();
  VQLargeFontListBox& list = view->m_list;
  ASSERT_EQ(list.GetCount(), kRowCount);
  // At 96 dpi, 24 points are 32 pixels, and 32 * 1.2 = 38.4 is cut to 38. In the same way 12
  // points are 16 pixels, and 19.2 becomes 19.
  EXPECT_EQ(list.GetItemHeight(kTitle), 38) << "the 24-point font";
  EXPECT_EQ(list.GetItemHeight(kWaist), 19) << "the 12-point font";
  EXPECT_EQ(list.GetItemData(kWaist), reinterpret_cast<DWORD_PTR>(view->first.GetRow(kWaist)));
  const VQLargeFontItem* waist = view->first.GetRow(kWaist);
  LOGFONT lf{};
  GetDrawResources()->GetFont(VQRES_FONT_12)->GetLogFont(&lf);
  // AddRow was given just the font's id, and the row took the font description and both colours
  // from the drawing resources itself.
  EXPECT_EQ(waist->GetFont().lfHeight, lf.lfHeight);
  EXPECT_EQ(waist->GetBackColor(), GetDrawResources()->GetColor(VQRES_COLOR_BKGND));
  EXPECT_EQ(waist->GetTextColor(), GetDrawResources()->GetColor(VQRES_COLOR_PLOT));
  // A row that comes in keeps the list box's own height: the view answers the request.
  const int added = list.AddString("later");
  EXPECT_EQ(list.GetItemHeight(added), list.GetItemHeight(-1));
  EXPECT_EQ(list.GetBkBrush(),
            reinterpret_cast<HBRUSH>(list.SendMessage(WM_REFLECT_BASE + WM_CTLCOLORLISTBOX)))
      << "the reflected colour request answers the background brush";
}

TEST_F(LargeFontTest, ARowDrawsItsCellsFromTwoPixelsInEachClippedToItself) {
  Open();
  CRecordingDC dc;
  // Font and background mode are noted before drawing, because DrawItem has to leave the DC as it
  // found it.
  const HGDIOBJ fontBefore = dc.GetCurrentFont()->m_hObject;
  const int modeBefore = dc.GetBkMode();
  // The request is filled by hand and passed straight to DrawItem. Selected and focused are both
  // set, so a highlight or focus mark would appear as an extra record.
  DRAWITEMSTRUCT di{ODT_LISTBOX,    IDC_LARGEFONT_LIST,       kWaist,
                    ODA_DRAWENTIRE, ODS_SELECTED | ODS_FOCUS, view->m_list.m_hWnd,
                    dc.m_hDC,       CRect(10, 5, 200, 24),    0};
  di.itemData = view->m_list.GetItemData(kWaist);
  view->m_list.DrawItem(&di);
  const auto texts = dc.Records(vqgdi::DrawOp::DrawText);
  ASSERT_EQ(texts.size(), 3u);
  // The first cell starts at 10 + 2 = 12 and each next one where the last ended: 12 + 100 = 112,
  // 112 + 80 = 192, 192 + 40 = 232. The last passes the row's right edge at 200 and is not
  // shortened.
  const struct {
    CRect cell;
    UINT format;
    COLORREF color;
  } cells[] = {{CRect(12, 5, 112, 24), DT_LEFT, RGB(255, 255, 255)},
               {CRect(112, 5, 192, 24), DT_RIGHT, kRed},
               {CRect(192, 5, 232, 24), DT_LEFT, kYellow}};  // past the row's right edge
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(vqtest::Str(texts[i].rect), vqtest::Str(cells[i].cell)) << i;
    // An exact match also rules out DT_NOCLIP, so DrawText itself cuts an overlong text at its
    // cell's rectangle.
    EXPECT_EQ(texts[i].format, cells[i].format) << i;
    EXPECT_EQ(texts[i].textColor, cells[i].color) << i;
    EXPECT_EQ(texts[i].bkMode, TRANSPARENT) << i;
    EXPECT_EQ(texts[i].logFont.lfHeight, view->first.GetRow(kWaist)->GetFont().lfHeight) << i;
    EXPECT_FALSE(texts[i].clipped) << "only the window clips the cells";
  }
  EXPECT_EQ(dc.Records().size(), 3u) << "no fill, no selection mark";
  EXPECT_EQ(dc.GetCurrentFont()->m_hObject, fontBefore);
  EXPECT_EQ(dc.GetBkMode(), modeBefore);

  // Without cells: the list's string in the row's colour and font over the whole row.
  dc.ClearRecords();
  di.itemID = kPlain;
  di.itemData = view->m_list.GetItemData(kPlain);
  view->m_list.DrawItem(&di);
  ASSERT_EQ(dc.Records().size(), 1u);
  EXPECT_EQ(dc.Records()[0].text, "No cells here");
  EXPECT_EQ(vqtest::Str(dc.Records()[0].rect), vqtest::Str(di.rcItem));
  // Format 0 is DT_LEFT with DT_TOP. This text also gets the full row rectangle, without the
  // 2-pixel indent of the cells.
  EXPECT_EQ(dc.Records()[0].format, 0u);
  EXPECT_EQ(dc.Records()[0].textColor, GetDrawResources()->GetColor(VQRES_COLOR_PLOT));

  // Without an object (item data 0): the string, transparent, left and top, in the DC's
  // own font and colour.
  dc.ClearRecords();
  // A colour used nowhere else in the test, so finding it in the record proves that the text
  // colour came from the DC.
  dc.SetTextColor(RGB(9, 9, 9));
  di.itemID = kNoObject;
  di.itemData = 0;
  view->m_list.DrawItem(&di);
  ASSERT_EQ(dc.Records().size(), 1u);
  EXPECT_EQ(dc.Records()[0].text, "Without object");
  EXPECT_EQ(dc.Records()[0].format, 0u);
  EXPECT_EQ(dc.Records()[0].bkMode, TRANSPARENT);
  EXPECT_EQ(dc.Records()[0].textColor, RGB(9, 9, 9));
  EXPECT_EQ(dc.Records()[0].font, fontBefore);

  // A row object that does not paint but has a text of its own.
  struct TextRow : VQPropertyItem {
    TextRow() : VQPropertyItem(0) {}
    // Column -1 stands for the row as a whole. Other columns answer FALSE with an empty text, so
    // "own text" appears only if DrawItem asks for -1.
    BOOL GetValueText(int column, std::string& text) override {
      text = column == -1 ? "own text" : "";
      return column == -1;
    }
  } own;
  dc.ClearRecords();
  di.itemData = reinterpret_cast<ULONG_PTR>(&own);
  // The pointer goes into both the request and the list, so the result does not depend on which of
  // them DrawItem reads.
  view->m_list.SetItemData(kNoObject, reinterpret_cast<DWORD_PTR>(&own));
  view->m_list.DrawItem(&di);
  // The object lives on the stack, so its address must leave the list before this test ends and
  // the view is torn down.
  view->m_list.SetItemData(kNoObject, 0);
  ASSERT_EQ(dc.Records().size(), 1u);
  EXPECT_EQ(dc.Records()[0].text, "own text");

  dc.ClearRecords();
  // Windows sends item id -1 for a list box without entries. The item data still point at the
  // object above, so DrawItem has to stop on the id alone.
  di.itemID = static_cast<UINT>(-1);
  view->m_list.DrawItem(&di);
  EXPECT_TRUE(dc.Records().empty()) << "an empty list draws nothing";
}

TEST_F(LargeFontTest, ThePaintedRowsShowTheirCellsOnTheBackgroundWithoutHighlight) {
  Open();
  vqui::ClickListEntry(&view->m_list, kWaist);  // selected: still no highlight
  ASSERT_EQ(view->m_list.GetCurSel(), kWaist);
  const vqui::ClientPixels p = vqui::GrabClientPixels(&view->m_list);
  const CRect waist = RowRect(kWaist);
  // Takes full-height strips of the row by column. The cells lie at 2 to 102, 102 to 182 and 182
  // to 222.
  auto band = [&](int left, int right) { return CRect(left, waist.top, right, waist.bottom); };
  EXPECT_GT(Near(p, band(2, 102), RGB(255, 255, 255)), 0) << "the label";
  EXPECT_GT(Near(p, band(102, 182), kRed), 0) << "the value in the X colour";
  // Neither count can be negative, so a sum of 0 means that both sides of the value's cell are
  // free of red.
  EXPECT_EQ(Near(p, band(0, 102), kRed) + Near(p, band(182, p.width), kRed), 0) << "only in its cell";
  EXPECT_GT(Near(p, band(182, 222), kYellow), 0);
  EXPECT_EQ(Near(p, band(222, p.width), kYellow), 0) << "the long text is cut at its cell's edge";
  EXPECT_EQ(Lit(p, band(0, 2)), 0) << "the first cell begins 2 pixels in";
  EXPECT_EQ(Lit(p, band(240, p.width)), 0) << "nothing fills the rest of the selected row";

  const CRect wide = RowRect(kWide);
  EXPECT_GT(wide.Width(), 400);
  // The second cell spans 302 to 902, so the row's last 40 pixels lie inside it and must show its
  // text.
  EXPECT_GT(Near(p, CRect(wide.right - 40, wide.top, wide.right, wide.bottom), kRed), 0)
      << "the cells run on to the list box's edge";

  const CRect plain = RowRect(kPlain);
  EXPECT_GT(Near(p, plain, RGB(255, 255, 255)), 0) << "the string of a row without cells";
  EXPECT_EQ(p.At(p.width - 1, p.height - 1), GetDrawResources()->GetColor(VQRES_COLOR_BKGND))
      << "below the rows the background";
  EXPECT_TRUE(vqui::SaveWindowPng(frame, vqtest::ArtefactPath("LargeFont", "Table", "png")));
}

TEST_F(LargeFontTest, AnEmptyListShowsTheBackgroundLastSet) {
  Open(true);
  ASSERT_EQ(view->m_list.GetCount(), 0);
  view->m_list.SetBkColor(RGB(0, 0, 128));
  const vqui::ClientPixels p = vqui::GrabClientPixels(&view->m_list);
  // Without this check, an empty grab would pass, as the loop below would find no differing pixel.
  ASSERT_GT(p.width * p.height, 0);
  int other = 0;
  for (COLORREF c : p.pixels) other += c != RGB(0, 0, 128);
  EXPECT_EQ(other, 0);
}

TEST_F(LargeFontTest, AnotherTableIsShownOverTheSameRows) {
  Open();
  VQLargeFontListBox& list = view->m_list;
  // Exchanges the row objects behind the entries. The strings stay, as the count and the text
  // check below show.
  view->ShowTable(view->second);
  EXPECT_EQ(list.GetCount(), kRowCount) << "no row inserted again";
  // Stops after kWide because the tables have no row for kNoObject.
  for (int row = 0; row < kWide + 1; ++row)
    EXPECT_EQ(list.GetItemData(row), reinterpret_cast<DWORD_PTR>(view->second.GetRow(row))) << row;
  std::string text;
  list.GetText(kWaist, text);
  EXPECT_EQ(text, "Waist");
  const vqui::ClientPixels p = vqui::GrabClientPixels(&list);
  const CRect waist = RowRect(kWaist);
  EXPECT_GT(Near(p, CRect(102, waist.top, 182, waist.bottom), kCyan), 0) << "the second table's colour";
  EXPECT_EQ(Near(p, CRect(102, waist.top, 182, waist.bottom), kRed), 0);
}

TEST_F(LargeFontTest, ASettingsChangeRestylesTheRowsFromTheDrawingResources) {
  Open();
  VQDrawResources* res = GetDrawResources();
  res->Set(VQRES_COLOR_BKGND, static_cast<intptr_t>(RGB(0, 0, 96)));
  res->Set(VQRES_COLOR_PLOT, static_cast<intptr_t>(RGB(200, 200, 200)));
  // The rows hold their own copies of the colours, so new resource values reach them through this
  // call, which must follow both Set calls.
  view->RestyleTable(view->first);
  view->EndTableUpdate();
  const VQLargeFontItem* plain = view->first.GetRow(kPlain);
  EXPECT_EQ(plain->GetBackColor(), RGB(0, 0, 96));
  EXPECT_EQ(plain->GetTextColor(), RGB(200, 200, 200));
  // The fonts were not changed, so restyling must arrive at the same height again.
  EXPECT_EQ(view->m_list.GetItemHeight(kTitle), 38);
  const vqui::ClientPixels p = vqui::GrabClientPixels(&view->m_list);
  EXPECT_EQ(p.At(p.width - 1, p.height - 1), RGB(0, 0, 96)) << "the new background";
  EXPECT_GT(Near(p, RowRect(kPlain), RGB(200, 200, 200)), 0) << "the new plot colour";
}

}  // namespace

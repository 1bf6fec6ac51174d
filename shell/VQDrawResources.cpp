/*
 * Owns the shared drawing objects and hands them out by resource id. The constructor builds them
 * all from default colours and a default face; Set changes one colour or the face and rebuilds
 * what depends on it. Rebuilding happens inside the same member objects, so a pointer from Get
 * stays good for the life of the instance, while the GDI handle behind it changes.
 * CreateDrawResources has to run before GetDrawResources gives anything but null.
 */
#include "shell/VQDrawResources.h"

namespace {

constexpr const char* kDefaultFace = "Tahoma";

VQDrawResources* g_drawResources = nullptr;

// Everything but the weight comes from the base font, so that one must exist already, and the
// target must be empty.
void MakeBoldCopy(CFont& bold, const CFont& base) {
  LOGFONT lf{};
  base.GetLogFont(&lf);
  lf.lfWeight = FW_BOLD;
  bold.CreateFontIndirect(&lf);
}

// The old pen goes first because the wrapper holds one handle at a time. On a wrapper that is
// still empty the delete does nothing, so the constructor can use the same path. The pen must not
// be selected into a DC at this moment, as GDI objects in use cannot be deleted properly.
void Recreate(CPen& pen, int width, COLORREF color) {
  pen.DeleteObject();
  pen.CreatePen(PS_SOLID, width, color);
}

void Recreate(CBrush& brush, COLORREF color) {
  brush.DeleteObject();
  brush.CreateSolidBrush(color);
}

}  // namespace

// A COLORREF is 0x00BBGGRR, so 0x0000FF is red, 0x00FFFF yellow and 0xFFFF00 cyan.
VQDrawResources::VQDrawResources()
    : m_colorX(0x0000FF),
      m_colorY(0x00FFFF),
      m_colorR(0xFFFF00),
      m_colorBkgnd(0x000000),
      m_colorPlot(0xFFFFFF) {
  CreateFonts(kDefaultFace);
  CreateAxisPen(m_penX, m_colorX);
  CreateAxisPen(m_penY, m_colorY);
  CreateAxisPen(m_penR, m_colorR);
  CreateBackgroundObjects();
  CreatePlotObjects();
}

VQDrawResources::~VQDrawResources() = default;  // the members delete their objects

void VQDrawResources::CreateFonts(const char* face) {
  CFont* fonts[] = {&m_font48,     &m_font30, &m_font24,  &m_font12,
                    &m_font12Bold, &m_font10, &m_font10b, &m_font10Bold};
  for (CFont* f : fonts) f->DeleteObject();
  // CreatePointFont counts in tenths of a point: 480 gives 48 points.
  m_font48.CreatePointFont(480, face);
  m_font30.CreatePointFont(300, face);
  m_font24.CreatePointFont(240, face);
  m_font12.CreatePointFont(120, face);
  m_font10.CreatePointFont(100, face);
  m_font10b.CreatePointFont(100, face);
  // The bold fonts come last, since they are copied from the new regular ones.
  MakeBoldCopy(m_font12Bold, m_font12);
  MakeBoldCopy(m_font10Bold, m_font10b);
}

void VQDrawResources::CreateAxisPen(CPen& pen, COLORREF color) { Recreate(pen, 1, color); }

void VQDrawResources::CreateBackgroundObjects() {
  Recreate(m_brushBkgnd, m_colorBkgnd);
  Recreate(m_penBkgnd, 1, m_colorBkgnd);
}

void VQDrawResources::CreatePlotObjects() {
  Recreate(m_brushPlot, m_colorPlot);
  Recreate(m_penPlot2, 2, m_colorPlot);
  Recreate(m_penPlot3, 3, m_colorPlot);
  Recreate(m_penPlot, 1, m_colorPlot);
}

intptr_t VQDrawResources::Get(int id) const {
  // The typed getters cast this address back to the derived class, which relies on CGdiObject
  // lying at its start.
  auto ptr = [](const CGdiObject& o) { return reinterpret_cast<intptr_t>(&o); };
  switch (id) {
    case VQRES_FONT_48: return ptr(m_font48);
    case VQRES_FONT_30: return ptr(m_font30);
    case VQRES_FONT_24: return ptr(m_font24);
    case VQRES_FONT_12: return ptr(m_font12);
    case VQRES_COLOR_X: return static_cast<intptr_t>(m_colorX);
    case VQRES_COLOR_Y: return static_cast<intptr_t>(m_colorY);
    case VQRES_COLOR_R: return static_cast<intptr_t>(m_colorR);
    case VQRES_COLOR_BKGND: return static_cast<intptr_t>(m_colorBkgnd);
    case VQRES_COLOR_PLOT: return static_cast<intptr_t>(m_colorPlot);
    case VQRES_PEN_X: return ptr(m_penX);
    case VQRES_PEN_Y: return ptr(m_penY);
    case VQRES_PEN_R: return ptr(m_penR);
    case VQRES_PEN_BKGND: return ptr(m_penBkgnd);
    case VQRES_PEN_PLOT2: return ptr(m_penPlot2);
    case VQRES_BRUSH_BKGND: return ptr(m_brushBkgnd);
    case VQRES_BRUSH_PLOT: return ptr(m_brushPlot);
    case VQRES_PEN_PLOT3: return ptr(m_penPlot3);
    case VQRES_FONT_12_BOLD: return ptr(m_font12Bold);
    case VQRES_PEN_PLOT: return ptr(m_penPlot);
    case VQRES_FONT_10: return ptr(m_font10);
    case VQRES_FONT_10B: return ptr(m_font10b);
    case VQRES_FONT_10_BOLD: return ptr(m_font10Bold);
    default: return 0;  // VQRES_FONT_FACE and unknown ids
  }
}

void VQDrawResources::Set(int id, intptr_t value) {
  // Keeps the three colour bytes and clears the top one: 0x12345678 becomes 0x00345678.
  const COLORREF color = static_cast<COLORREF>(value) & 0x00FFFFFF;
  switch (id) {
    case VQRES_COLOR_X:
      m_colorX = color;
      CreateAxisPen(m_penX, m_colorX);
      break;
    case VQRES_COLOR_Y:
      m_colorY = color;
      CreateAxisPen(m_penY, m_colorY);
      break;
    case VQRES_COLOR_R:
      m_colorR = color;
      CreateAxisPen(m_penR, m_colorR);
      break;
    case VQRES_COLOR_BKGND:
      m_colorBkgnd = color;
      CreateBackgroundObjects();
      break;
    case VQRES_COLOR_PLOT:
      m_colorPlot = color;
      CreatePlotObjects();
      break;
    case VQRES_FONT_FACE:
      // A null face name leaves the present fonts as they are.
      if (value) CreateFonts(reinterpret_cast<const char*>(value));
      break;
    default: break;
  }
}

void VQDrawResources::Set(int id, const std::string& faceName) {
  if (id == VQRES_FONT_FACE) CreateFonts(faceName.c_str());
}

CFont* VQDrawResources::GetFont(int id) const {
  // Listing the ids keeps a pen, brush or colour value from being cast to a font.
  switch (id) {
    case VQRES_FONT_48:
    case VQRES_FONT_30:
    case VQRES_FONT_24:
    case VQRES_FONT_12:
    case VQRES_FONT_12_BOLD:
    case VQRES_FONT_10:
    case VQRES_FONT_10B:
    case VQRES_FONT_10_BOLD: return reinterpret_cast<CFont*>(Get(id));
    default: return nullptr;
  }
}

CPen* VQDrawResources::GetPen(int id) const {
  switch (id) {
    case VQRES_PEN_X:
    case VQRES_PEN_Y:
    case VQRES_PEN_R:
    case VQRES_PEN_BKGND:
    case VQRES_PEN_PLOT2:
    case VQRES_PEN_PLOT3:
    case VQRES_PEN_PLOT: return reinterpret_cast<CPen*>(Get(id));
    default: return nullptr;
  }
}

CBrush* VQDrawResources::GetBrush(int id) const {
  return id == VQRES_BRUSH_BKGND || id == VQRES_BRUSH_PLOT ? reinterpret_cast<CBrush*>(Get(id)) : nullptr;
}

COLORREF VQDrawResources::GetColor(int id) const {
  // The range test needs the colour ids to stay consecutive. 0 is also black, so the answer alone
  // does not reveal a wrong id.
  return id >= VQRES_COLOR_X && id <= VQRES_COLOR_PLOT ? static_cast<COLORREF>(Get(id)) : 0;
}

void CreateDrawResources() {
  // A second call keeps the existing instance with the colours and fonts set so far.
  if (!g_drawResources) g_drawResources = new VQDrawResources;
}

void DestroyDrawResources() {
  // Pointers handed out earlier are invalid from here on. Clearing the global lets a later create
  // start afresh and makes a repeated destroy harmless.
  delete g_drawResources;
  g_drawResources = nullptr;
}

VQDrawResources* GetDrawResources() { return g_drawResources; }

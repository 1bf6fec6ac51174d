// The shared drawing resources: eight fonts of one face, the five colours of the colour
// settings and the pens and brushes made from them. One object for the whole process,
// used on the user-interface thread only; views select its objects for one drawing pass
// and never create or delete them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/gdi.h"
#include "resources/ids_draw.h"

class VQDrawResources {
 public:
  VQDrawResources();
  virtual ~VQDrawResources();
  VQDrawResources(const VQDrawResources&) = delete;
  VQDrawResources& operator=(const VQDrawResources&) = delete;

  // The object of a resource id as a pointer-sized value: a CFont*, CPen* or CBrush* for
  // those ids, the COLORREF itself for ids 5 to 9, 0 for id 19 and any id outside 1 to 23.
  intptr_t Get(int id) const;
  // A COLORREF for ids 5 to 9 (rebuilding the pens and brushes of that colour), a face
  // name (const char*) for id 19 (rebuilding all fonts); other ids are ignored.
  void Set(int id, intptr_t value);
  void Set(int id, const std::string& faceName);

  // Typed views of Get: null (or 0) when the id is not of that kind.
  CFont* GetFont(int id) const;
  CPen* GetPen(int id) const;
  CBrush* GetBrush(int id) const;
  COLORREF GetColor(int id) const;

 private:
  void CreateFonts(const char* face);
  void CreateAxisPen(CPen& pen, COLORREF color);
  void CreateBackgroundObjects();
  void CreatePlotObjects();

  // fonts: 48, 30, 24, 12, bold 12, 10, second 10, bold second 10 points
  CFont m_font48, m_font30, m_font24, m_font12, m_font12Bold, m_font10, m_font10b, m_font10Bold;
  // colours
  COLORREF m_colorX, m_colorY, m_colorR, m_colorBkgnd, m_colorPlot;
  // pens of the axis colours, width 1
  CPen m_penX, m_penY, m_penR;
  // brushes of the background and plot colours
  CBrush m_brushBkgnd, m_brushPlot;
  // background pen width 1; plot pens widths 2, 3 and 1
  CPen m_penBkgnd, m_penPlot2, m_penPlot3, m_penPlot;
};

// Creates the process-wide instance when there is none.
void CreateDrawResources();
// Deletes the instance when there is one.
void DestroyDrawResources();
// The instance, or null before creation and after destruction.
VQDrawResources* GetDrawResources();

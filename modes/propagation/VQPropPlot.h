// The page of the propagation plot views: the internal plot of the 260 width samples per
// axis, or the external plot of the fitted caustics with its distance axis and lens
// marker and, below it, the projected 3D view; captions, cursor readouts, the cursor
// marker and, on paper, the status-bar footer. The page is 1024 x 768 logical units in
// the anisotropic mapping; it is composed in a memory bitmap of the screen's (or the
// printer page's) size and copied to the target in one transfer.
//
// The renderer draws from what the view hands it and calls nothing of a data set: the
// live view fills the input from the live data set at every drawing, the file view from
// the copies it took of its file.
#pragma once

#include "core/VQRecords.h"
#include "platform/ui/gdi.h"

struct CPrintInfo;

namespace vqprop {

// The logical page and the plot box, whose bottom edge is the zero line of every width.
constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 768;
constexpr int kPlotLeft = 10;
constexpr int kPlotTop = 60;
constexpr int kPlotRight = 528;
constexpr int kPlotBottom = 310;
constexpr int kFullScaleHeight = 250;  // page units of the full scale
// Cursors count from the plot's left edge: the internal one in steps of two units per
// sample, the external one over the 520 units of the distance axis.
constexpr int kInternalCursorMax = 518;
constexpr int kExternalCursorMax = 520;
constexpr int kDistanceAxisWidth = 520;
// The cursor hit rectangle before the marker was ever drawn.
constexpr RECT kInitialCursorHit = {3, 310, 17, 317};
// 2D selections.
constexpr int kSelectExternal = 1;
constexpr int kSelectInternal = 2;
// The lower edge of a printed page's status-bar footer.
constexpr int kFooterBottom = 691;
// Millimetres per internal width count.
constexpr double kMmPerWidthCount = 0.000354;

}  // namespace vqprop

struct VQPropPlotInput {
  const VQFocusPoints* points = nullptr;  // the view's copy
  bool fileView = false;
  int hasFocusPoints = 0;  // live view only
  int hasResults = 0;
  int select2D = vqprop::kSelectInternal;
  int show3D = 0;
  int internalCursor = 0;
  int externalCursor = 0;
  int internalCursorShown = 0;
  int externalCursorShown = 0;
  // Live view: the manual-scale flags and the full scales as the data set holds them at
  // the start of the drawing, and its distance range (far end first, as it keeps them).
  int internalManual = 0;
  int externalManual = 0;
  double internalFullScale = 0.0;
  double externalFullScale = 0.0;
  float scanFar = 0.0f;
  float scanNear = 0.0f;
  // External Zo as the data set stores it (the tables show it negated).
  float zo[3] = {0.0f, 0.0f, 0.0f};
  float azimuth = 0.0f;
  int specialWeights = 0;
};

struct VQPropPlotOutput {
  // The live view stores these back into its data set (an automatic scale was computed).
  bool storeFullScales = false;
  double internalFullScale = 0.0;
  double externalFullScale = 0.0;
  // The cursor marker was drawn; its hit rectangle in page units.
  bool markerDrawn = false;
  RECT cursorHit = vqprop::kInitialCursorHit;
  // The page went straight onto the target: no page bitmap could be made.
  bool drawnDirect = false;
};

// Renders the page on target: a window's DC, or the printer DC of a print job (info given,
// m_bPreview telling a preview).
VQPropPlotOutput DrawPropPlotPage(CDC& target, const CPrintInfo* info, const VQPropPlotInput& input);

// A client position (device pixels) in page units; the page spans the whole screen.
POINT VQPropPageFromClient(POINT client);

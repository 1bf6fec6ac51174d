/*
 * Builds a view by class inside a caller's frame through a creation context, then drains pending
 * events before handing it back.
 */
#include "tests/shell/support_frame.h"

#include "platform/ui/uicore.h"

namespace vqtest {

CView* ShowViewInFrame(CFrameWnd& frame, CWinApp& app, const CRuntimeClass* viewClass, CDocument& doc,
                       int width, int height) {
  if (!frame.Create(nullptr, "View", WS_OVERLAPPEDWINDOW, CRect(0, 0, width, height))) return nullptr;
  app.m_pMainWnd = &frame;
  CCreateContext context;
  context.m_pNewViewClass = viewClass;
  context.m_pCurrentDoc = &doc;
  CView* view = dynamic_cast<CView*>(frame.CreateView(&context, AFX_IDW_PANE_FIRST));
  if (!view) return nullptr;
  frame.RecalcLayout();
  // The initial update follows the layout, so the view already has its size when it first reads
  // the document.
  frame.InitialUpdateFrame(&doc, TRUE);
  frame.ShowWindow(SW_SHOW);
  frame.SetActiveView(view);
  vqui::ProcessPendingEvents();
  return view;
}

}  // namespace vqtest

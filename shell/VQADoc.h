// The document of the single-document template and the placeholder view.
//
// VQADoc holds no data of its own (every data set is a VQSystem of the view manager): it
// exists so that every view can be attached to it and receive the update hints through
// its UpdateAllViews. VQAView is the template's view class: it fills the splitter panes
// until the mode views take their places, and draws nothing; the one that holds the inner
// splitter keeps it filling its pane.
#pragma once

#include "platform/ui/view.h"

class VQADoc : public CDocument {
  DECLARE_DYNCREATE(VQADoc)
 public:
  VQADoc() = default;
  BOOL OnNewDocument() override;
  // Nothing is stored or loaded.
  void Serialize(CArchive& ar) override;
  DECLARE_MESSAGE_MAP()
};

class VQAView : public CView {
  DECLARE_DYNCREATE(VQAView)
 public:
  VQAView() = default;
  void OnDraw(CDC* pDC) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

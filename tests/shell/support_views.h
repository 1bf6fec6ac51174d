// Stand-ins for the views of the alignment, propagation and pointing modes and of a
// profile file, under the class names the view manager makes: they note every program
// message and update hint they get, and store their pane sizes when they are resized as
// the modes' views do (the plot view its width, the panel its height, into the mode's
// keys of their data set). The second-moment and user-setup modes have no views here.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace vqtest {

struct ViewNote {
  std::string view;  // the class name
  UINT message;      // a VQM_ message, WM_COMMAND for a print command, or 0 for an update hint
  WPARAM wParam;
  LPARAM lParam;  // the hint for an update
};

// Everything the fake views noted, in order; cleared by the tests.
std::vector<ViewNote>& ViewNotes();
// Notes of one message (0: hints) by view class, in order.
std::vector<std::string> ViewsThatGot(UINT message, WPARAM wParam);
// Fake views alive now.
int LiveFakeViews();

class FakeModeView : public CView {
 public:
  FakeModeView(int mode, int pane, bool fileView);
  ~FakeModeView() override;
  void OnDraw(CDC*) override {}
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void StoreSize(int cx, int cy);
  int m_mode;
  int m_pane;
  bool m_fileView;
};

}  // namespace vqtest

// A view of a class alone in a frame window of the test's, as the program shows a pane:
// made by class on the frame's document, laid out, given its initial update and shown.
#pragma once

#include "platform/ui/app.h"
#include "platform/ui/frame.h"
#include "platform/ui/view.h"

namespace vqtest {

// Creates the frame's window (width x height, client coordinates from the screen's
// corner), makes it the application's main window and puts the view in it. Answers the
// view, or null when the frame or the view cannot be made.
CView* ShowViewInFrame(CFrameWnd& frame, CWinApp& app, const CRuntimeClass* viewClass, CDocument& doc,
                       int width, int height);

}  // namespace vqtest

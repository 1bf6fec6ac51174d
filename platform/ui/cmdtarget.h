// The root of everything that takes commands: its message map and the command routing
// step OnCmdMsg, which windows, documents and the application override to pass a command
// on to other targets.
#pragma once

#include "platform/ui/msgmap.h"
#include "platform/ui/object.h"

// Filled by OnCmdMsg, instead of calling the handler, when the caller only asks whether
// some target would handle the command.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
};

// pExtra of a WM_NOTIFY routed through OnCmdMsg (nCode = VQ_CN_NOTIFY(code)).
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};
inline int VQ_CN_NOTIFY(UINT notifyCode) {
  return static_cast<int>(MAKELONG(static_cast<WORD>(notifyCode), static_cast<WORD>(WM_NOTIFY)));
}

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;

  // nCode: CN_COMMAND (or a control's notification code) with ON_COMMAND/ON_CONTROL
  // entries, CN_UPDATE_COMMAND_UI with pExtra = CCmdUI*, VQ_CN_NOTIFY(code) with
  // pExtra = AFX_NOTIFY*. Answers TRUE when a handler of this target took it.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  // The application's wait cursor (nestable).
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

  static const vqui::MessageMap* GetThisMessageMap();
  virtual const vqui::MessageMap* GetMessageMap() const;
};

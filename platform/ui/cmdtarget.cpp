/*
 * Looks up handlers in message maps and runs them for a command target. OnCmdMsg turns the
 * notification code into an entry kind, then asks FindEntry for matches one at a time, from the
 * object's own map down through its bases. Handlers that decline let the search go on, except for
 * update requests, where the first match decides.
 */
#include "platform/ui/cmdtarget.h"

#include "platform/ui/app.h"
#include "platform/ui/cmdui.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace vqui {

// With after set, entries are skipped up to and including that one, then matching resumes in the
// same map and its bases, so passing back the last result walks through all matches.
const MsgEntry* FindEntry(const MessageMap* map, MsgKind kind, UINT message, UINT code, UINT id,
                          const MsgEntry* after) {
  bool skipping = after != nullptr;
  for (; map; map = map->base ? map->base() : nullptr) {
    for (const MsgEntry* e = map->entries; e && e->kind != MsgKind::End; ++e) {
      if (skipping) {
        if (e == after) skipping = false;
        continue;
      }
      if (e->kind != kind) continue;
      switch (kind) {
        case MsgKind::Message:
          if (e->message == message) return e;
          break;
        case MsgKind::Registered:
          // The id is read through the pointer at each lookup; 0 counts as not registered and
          // never matches.
          if (e->registered && *e->registered != 0 && *e->registered == message) return e;
          break;
        case MsgKind::Command:
        case MsgKind::Notify:
          // Only the low 16 bits are compared: a notify code of -2 stored as 0xFFFFFFFE still
          // matches the 0xFFFE that OnCmdMsg passes after LOWORD.
          if (static_cast<WORD>(e->code) == static_cast<WORD>(code) && id >= e->idFirst && id <= e->idLast)
            return e;
          break;
        case MsgKind::UpdateUI:
          if (id >= e->idFirst && id <= e->idLast) return e;
          break;
        case MsgKind::ReflectCommand:
        case MsgKind::ReflectNotify:
          if (static_cast<WORD>(e->code) == static_cast<WORD>(code)) return e;
          break;
        case MsgKind::End: break;
      }
    }
  }
  return nullptr;
}

}  // namespace vqui

const vqui::MessageMap* CCmdTarget::GetThisMessageMap() {
  // The root map has no entries and no base, which ends the walk in FindEntry.
  static const vqui::MsgEntry entries[] = {{vqui::MsgKind::End, 0, 0, 0, 0, nullptr, nullptr}};
  static const vqui::MessageMap map = {nullptr, entries};
  return &map;
}

const vqui::MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  vqui::MsgKind kind = vqui::MsgKind::Command;
  UINT code = static_cast<UINT>(nCode);
  if (nCode == CN_UPDATE_COMMAND_UI) {
    kind = vqui::MsgKind::UpdateUI;
    code = 0;
  } else if (HIWORD(static_cast<DWORD>(nCode)) == WM_NOTIFY) {
    kind = vqui::MsgKind::Notify;
    code = LOWORD(static_cast<DWORD>(nCode));
  }
  const vqui::MessageMap* map = GetMessageMap();
  for (const vqui::MsgEntry* e = vqui::FindEntry(map, kind, 0, code, nID); e;
       e = vqui::FindEntry(map, kind, 0, code, nID, e)) {
    // A query stops at the first match, before pExtra is looked at or a handler runs.
    if (pHandlerInfo) {
      pHandlerInfo->pTarget = this;
      return TRUE;
    }
    LRESULT scratch = 0;
    vqui::MsgCall call{WM_COMMAND, 0, 0, nID, code, pExtra, &scratch};
    if (kind == vqui::MsgKind::UpdateUI) {
      auto* ui = static_cast<CCmdUI*>(pExtra);
      if (!ui) return FALSE;
      // Cleared first so that only this handler's ContinueRouting counts; the thunk's own result
      // is ignored.
      ui->m_bContinueRouting = FALSE;
      e->thunk(this, call);
      const BOOL handled = ui->m_bContinueRouting ? FALSE : TRUE;
      ui->m_bContinueRouting = FALSE;
      return handled;
    }
    if (kind == vqui::MsgKind::Notify) {
      auto* n = static_cast<AFX_NOTIFY*>(pExtra);
      if (!n) return FALSE;
      call.extra = n->pNMHDR;
      // The handler can write a result even when the sender gave no place for it.
      call.result = n->pResult ? n->pResult : &scratch;
    }
    if (e->thunk(this, call)) return TRUE;
  }
  return FALSE;
}

void CCmdTarget::BeginWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
}
void CCmdTarget::EndWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
}
void CCmdTarget::RestoreWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(0);
}

// Per-class message maps. A class declares DECLARE_MESSAGE_MAP() in its body; its source
// file lists the entries between BEGIN_MESSAGE_MAP(theClass, baseClass) and
// END_MESSAGE_MAP(). Handlers are named without the class (ON_COMMAND(ID_X, OnX)); each
// entry's thunk unpacks WPARAM and LPARAM into the handler's arguments.
//
// Entry kinds:
//   window messages   ON_MESSAGE, ON_REGISTERED_MESSAGE (the id is read at dispatch time),
//                     ON_WM_* (the crackers below)
//   commands          ON_COMMAND, ON_COMMAND_EX(_RANGE), ON_COMMAND_RANGE, ON_CONTROL and the
//                     ON_BN_/ON_EN_/ON_CBN_ shorthands, ON_UPDATE_COMMAND_UI(_RANGE)
//   notifications     ON_NOTIFY, ON_NOTIFY_EX, ON_NOTIFY_RANGE
//   reflected to the sending control
//                     ON_CONTROL_REFLECT(_EX), ON_NOTIFY_REFLECT(_EX)
#pragma once

#include <cstdint>

#include "platform/ui/ctlmsg.h"
#include "platform/ui/winmsg.h"

class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;
class CMenu;

namespace vqui {

enum class MsgKind : uint8_t {
  End,
  Message,         // message == msg
  Registered,      // *registered == msg
  Command,         // WM_COMMAND with notification code `code` from ids [idFirst, idLast]
  UpdateUI,        // CN_UPDATE_COMMAND_UI for ids [idFirst, idLast]
  Notify,          // WM_NOTIFY with NMHDR::code == code from ids [idFirst, idLast]
  ReflectCommand,  // WM_COMMAND notification `code` reflected to the control that sent it
  ReflectNotify,   // WM_NOTIFY `code` reflected to the control that sent it
};

// The arguments a thunk unpacks. For commands `id` and `code` are set; for notifications
// `extra` is the NMHDR*; for update handlers `extra` is the CCmdUI*.
struct MsgCall {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  UINT id;
  UINT code;
  void* extra;
  LRESULT* result;
};

// Answers whether the entry handled the call (the _EX entries may answer FALSE to let the
// call go on to the next handler).
using MsgThunk = BOOL (*)(CCmdTarget* target, MsgCall& call);

struct MsgEntry {
  MsgKind kind;
  UINT message;
  UINT code;
  UINT idFirst;
  UINT idLast;
  const UINT* registered;
  MsgThunk thunk;
};

struct MessageMap {
  const MessageMap* (*base)();  // null at the root
  const MsgEntry* entries;      // ends with an End entry
};

// First entry of this map chain (most derived first) that matches; null when none does.
const MsgEntry* FindEntry(const MessageMap* map, MsgKind kind, UINT message, UINT code, UINT id,
                          const MsgEntry* after = nullptr);

}  // namespace vqui

#define DECLARE_MESSAGE_MAP()                         \
 public:                                              \
  static const vqui::MessageMap* GetThisMessageMap(); \
  const vqui::MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                            \
  const vqui::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const vqui::MessageMap* theClass::GetThisMessageMap() {                                 \
    using ThisClass = theClass;                                                           \
    using TheBaseClass = baseClass;                                                       \
    static_assert(sizeof(ThisClass) > 0, "complete class");                               \
    static const vqui::MsgEntry s_entries[] = {
#define END_MESSAGE_MAP()                                                              \
  { vqui::MsgKind::End, 0, 0, 0, 0, nullptr, nullptr }                                 \
  }                                                                                    \
  ;                                                                                    \
  static const vqui::MessageMap s_map = {&TheBaseClass::GetThisMessageMap, s_entries}; \
  return &s_map;                                                                       \
  }

#define VQ_THUNK(...)                                 \
  [](CCmdTarget* vq_t, vqui::MsgCall& vq_c) -> BOOL { \
    auto* vq_self = static_cast<ThisClass*>(vq_t);    \
    (void)vq_self;                                    \
    (void)vq_c;                                       \
    __VA_ARGS__                                       \
  }

#define VQ_MSG_ENTRY(msg, ...) {vqui::MsgKind::Message, (msg), 0, 0, 0, nullptr, VQ_THUNK(__VA_ARGS__)},

// ---- window messages ------------------------------------------------------------------
// LRESULT OnX(WPARAM, LPARAM)
#define ON_MESSAGE(message, fn) \
  VQ_MSG_ENTRY(message, *vq_c.result = vq_self->fn(vq_c.wParam, vq_c.lParam); return TRUE;)
// The message id is read from the variable when a message is dispatched.
#define ON_REGISTERED_MESSAGE(idVariable, fn)                                        \
  {                                                                                  \
    vqui::MsgKind::Registered, 0, 0, 0, 0, &(idVariable),                            \
        VQ_THUNK(*vq_c.result = vq_self->fn(vq_c.wParam, vq_c.lParam); return TRUE;) \
  }                                                                                  \
  ,

// ---- commands --------------------------------------------------------------------------
// void OnX()
#define ON_COMMAND(id, fn)                                                                     \
  { vqui::MsgKind::Command, 0, 0, (id), (id), nullptr, VQ_THUNK(vq_self->fn(); return TRUE;) } \
  ,
// BOOL OnX(UINT id): FALSE lets the command go on to the next handler.
#define ON_COMMAND_EX(id, fn)                                                                                \
  {                                                                                                          \
    vqui::MsgKind::Command, 0, 0, (id), (id), nullptr, VQ_THUNK(return vq_self->fn(vq_c.id) ? TRUE : FALSE;) \
  }                                                                                                          \
  ,
// BOOL OnX(UINT id) for a range of ids: FALSE lets the command go on.
#define ON_COMMAND_EX_RANGE(idFirst, idLast, fn)                \
  {                                                             \
    vqui::MsgKind::Command, 0, 0, (idFirst), (idLast), nullptr, \
        VQ_THUNK(return vq_self->fn(vq_c.id) ? TRUE : FALSE;)   \
  }                                                             \
  ,
// void OnX(UINT id)
#define ON_COMMAND_RANGE(idFirst, idLast, fn)                                                                \
  {                                                                                                          \
    vqui::MsgKind::Command, 0, 0, (idFirst), (idLast), nullptr, VQ_THUNK(vq_self->fn(vq_c.id); return TRUE;) \
  }                                                                                                          \
  ,
// void OnUpdateX(CCmdUI*)
#define ON_UPDATE_COMMAND_UI(id, fn)                                          \
  {                                                                           \
    vqui::MsgKind::UpdateUI, 0, 0, (id), (id), nullptr,                       \
        VQ_THUNK(vq_self->fn(static_cast<CCmdUI*>(vq_c.extra)); return TRUE;) \
  }                                                                           \
  ,
#define ON_UPDATE_COMMAND_UI_RANGE(idFirst, idLast, fn)                       \
  {                                                                           \
    vqui::MsgKind::UpdateUI, 0, 0, (idFirst), (idLast), nullptr,              \
        VQ_THUNK(vq_self->fn(static_cast<CCmdUI*>(vq_c.extra)); return TRUE;) \
  }                                                                           \
  ,
// void OnX(): a control notification in WM_COMMAND
#define ON_CONTROL(notifyCode, id, fn)                                                                    \
  { vqui::MsgKind::Command, 0, (notifyCode), (id), (id), nullptr, VQ_THUNK(vq_self->fn(); return TRUE;) } \
  ,
#define ON_CONTROL_RANGE(notifyCode, idFirst, idLast, fn)                  \
  {                                                                        \
    vqui::MsgKind::Command, 0, (notifyCode), (idFirst), (idLast), nullptr, \
        VQ_THUNK(vq_self->fn(vq_c.id); return TRUE;)                       \
  }                                                                        \
  ,
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(CBN_SETFOCUS, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_SELENDCANCEL(id, fn) ON_CONTROL(CBN_SELENDCANCEL, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_MAXTEXT(id, fn) ON_CONTROL(EN_MAXTEXT, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_LBN_SETFOCUS(id, fn) ON_CONTROL(LBN_SETFOCUS, id, fn)
#define ON_LBN_KILLFOCUS(id, fn) ON_CONTROL(LBN_KILLFOCUS, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_STN_DBLCLK(id, fn) ON_CONTROL(STN_DBLCLK, id, fn)

// ---- notifications ---------------------------------------------------------------------
// void OnX(NMHDR*, LRESULT*)
#define ON_NOTIFY(notifyCode, id, fn)                                                     \
  {                                                                                       \
    vqui::MsgKind::Notify, 0, static_cast<UINT>(notifyCode), (id), (id), nullptr,         \
        VQ_THUNK(vq_self->fn(static_cast<NMHDR*>(vq_c.extra), vq_c.result); return TRUE;) \
  }                                                                                       \
  ,
// BOOL OnX(UINT id, NMHDR*, LRESULT*)
#define ON_NOTIFY_EX(notifyCode, id, fn)                                                                    \
  {                                                                                                         \
    vqui::MsgKind::Notify, 0, static_cast<UINT>(notifyCode), (id), (id), nullptr,                           \
        VQ_THUNK(return vq_self->fn(vq_c.id, static_cast<NMHDR*>(vq_c.extra), vq_c.result) ? TRUE : FALSE;) \
  }                                                                                                         \
  ,
// void OnX(UINT id, NMHDR*, LRESULT*)
#define ON_NOTIFY_RANGE(notifyCode, idFirst, idLast, fn)                                           \
  {                                                                                                \
    vqui::MsgKind::Notify, 0, static_cast<UINT>(notifyCode), (idFirst), (idLast), nullptr,         \
        VQ_THUNK(vq_self->fn(vq_c.id, static_cast<NMHDR*>(vq_c.extra), vq_c.result); return TRUE;) \
  }                                                                                                \
  ,

// ---- reflected to the control ------------------------------------------------------------
// void OnX()
#define ON_CONTROL_REFLECT(notifyCode, fn)                                                                 \
  { vqui::MsgKind::ReflectCommand, 0, (notifyCode), 0, 0, nullptr, VQ_THUNK(vq_self->fn(); return TRUE;) } \
  ,
// BOOL OnX(): FALSE lets the parent handle the notification as well.
#define ON_CONTROL_REFLECT_EX(notifyCode, fn)                      \
  {                                                                \
    vqui::MsgKind::ReflectCommand, 0, (notifyCode), 0, 0, nullptr, \
        VQ_THUNK(return vq_self->fn() ? TRUE : FALSE;)             \
  }                                                                \
  ,
// void OnX(NMHDR*, LRESULT*)
#define ON_NOTIFY_REFLECT(notifyCode, fn)                                                 \
  {                                                                                       \
    vqui::MsgKind::ReflectNotify, 0, static_cast<UINT>(notifyCode), 0, 0, nullptr,        \
        VQ_THUNK(vq_self->fn(static_cast<NMHDR*>(vq_c.extra), vq_c.result); return TRUE;) \
  }                                                                                       \
  ,
// BOOL OnX(NMHDR*, LRESULT*): FALSE lets the parent's ON_NOTIFY see it too.
#define ON_NOTIFY_REFLECT_EX(notifyCode, fn)                                                       \
  {                                                                                                \
    vqui::MsgKind::ReflectNotify, 0, static_cast<UINT>(notifyCode), 0, 0, nullptr,                 \
        VQ_THUNK(return vq_self->fn(static_cast<NMHDR*>(vq_c.extra), vq_c.result) ? TRUE : FALSE;) \
  }                                                                                                \
  ,

// ---- message crackers --------------------------------------------------------------------
#define VQ_POINT_LP CPoint(GET_X_LPARAM(vq_c.lParam), GET_Y_LPARAM(vq_c.lParam))

// int OnCreate(LPCREATESTRUCT): -1 fails the creation
#define ON_WM_CREATE()                                                                                     \
  VQ_MSG_ENTRY(WM_CREATE, *vq_c.result = vq_self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(vq_c.lParam)); \
               return TRUE;)
#define ON_WM_DESTROY() VQ_MSG_ENTRY(WM_DESTROY, vq_self->OnDestroy(); return TRUE;)
#define ON_WM_NCDESTROY() VQ_MSG_ENTRY(WM_NCDESTROY, vq_self->OnNcDestroy(); return TRUE;)
#define ON_WM_CLOSE() VQ_MSG_ENTRY(WM_CLOSE, vq_self->OnClose(); return TRUE;)
// void OnSize(UINT type, int cx, int cy)
#define ON_WM_SIZE()                                                                               \
  VQ_MSG_ENTRY(WM_SIZE, vq_self->OnSize(static_cast<UINT>(vq_c.wParam), GET_X_LPARAM(vq_c.lParam), \
                                        GET_Y_LPARAM(vq_c.lParam));                                \
               return TRUE;)
#define ON_WM_MOVE() \
  VQ_MSG_ENTRY(WM_MOVE, vq_self->OnMove(GET_X_LPARAM(vq_c.lParam), GET_Y_LPARAM(vq_c.lParam)); return TRUE;)
// void OnWindowPosChanged(WINDOWPOS*)
#define ON_WM_WINDOWPOSCHANGED()                                                                            \
  VQ_MSG_ENTRY(WM_WINDOWPOSCHANGED, vq_self->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(vq_c.lParam)); \
               return TRUE;)
#define ON_WM_WINDOWPOSCHANGING()                                                       \
  VQ_MSG_ENTRY(WM_WINDOWPOSCHANGING,                                                    \
               vq_self->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(vq_c.lParam)); \
               return TRUE;)
#define ON_WM_PAINT() VQ_MSG_ENTRY(WM_PAINT, vq_self->OnPaint(); return TRUE;)
// BOOL OnEraseBkgnd(CDC*): non-zero = erased
#define ON_WM_ERASEBKGND()                                                                               \
  VQ_MSG_ENTRY(WM_ERASEBKGND, *vq_c.result = vq_self->OnEraseBkgnd(reinterpret_cast<CDC*>(vq_c.wParam)); \
               return TRUE;)
// void OnTimer(UINT_PTR id)
#define ON_WM_TIMER() \
  VQ_MSG_ENTRY(WM_TIMER, vq_self->OnTimer(static_cast<UINT_PTR>(vq_c.wParam)); return TRUE;)
// void OnX(UINT nChar, UINT nRepCnt, UINT nFlags)
#define VQ_KEY_ENTRY(msg, fn)                                                                                \
  VQ_MSG_ENTRY(msg, vq_self->fn(static_cast<UINT>(vq_c.wParam), LOWORD(static_cast<uintptr_t>(vq_c.lParam)), \
                                HIWORD(static_cast<uintptr_t>(vq_c.lParam)));                                \
               return TRUE;)
#define ON_WM_CHAR() VQ_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_KEYDOWN() VQ_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() VQ_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_SYSKEYDOWN() VQ_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
// void OnX(UINT nFlags, CPoint point)
#define VQ_MOUSE_ENTRY(msg, fn) \
  VQ_MSG_ENTRY(msg, vq_self->fn(static_cast<UINT>(vq_c.wParam), VQ_POINT_LP); return TRUE;)
#define ON_WM_MOUSEMOVE() VQ_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() VQ_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() VQ_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() VQ_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() VQ_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() VQ_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() VQ_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() VQ_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() VQ_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
// Non-client buttons: void OnX(UINT nHitTest, CPoint screenPoint)
#define ON_WM_NCMOUSEMOVE() VQ_MOUSE_ENTRY(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() VQ_MOUSE_ENTRY(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCRBUTTONDOWN() VQ_MOUSE_ENTRY(WM_NCRBUTTONDOWN, OnNcRButtonDown)
#define ON_WM_NCMBUTTONDOWN() VQ_MOUSE_ENTRY(WM_NCMBUTTONDOWN, OnNcMButtonDown)
// BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint screenPoint)
#define ON_WM_MOUSEWHEEL()                                                                                 \
  VQ_MSG_ENTRY(WM_MOUSEWHEEL,                                                                              \
               *vq_c.result = vq_self->OnMouseWheel(LOWORD(vq_c.wParam),                                   \
                                                    static_cast<short>(HIWORD(vq_c.wParam)), VQ_POINT_LP); \
               return TRUE;)
// void OnSetFocus(CWnd* old) / OnKillFocus(CWnd* next)
#define ON_WM_SETFOCUS()                                                                                \
  VQ_MSG_ENTRY(WM_SETFOCUS, vq_self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(vq_c.wParam))); \
               return TRUE;)
#define ON_WM_KILLFOCUS()                                                                                 \
  VQ_MSG_ENTRY(WM_KILLFOCUS, vq_self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(vq_c.wParam))); \
               return TRUE;)
// void OnContextMenu(CWnd* window, CPoint screenPoint); (-1, -1) = from the keyboard
#define ON_WM_CONTEXTMENU()                                                                                \
  VQ_MSG_ENTRY(WM_CONTEXTMENU,                                                                             \
               vq_self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(vq_c.wParam)), VQ_POINT_LP); \
               return TRUE;)
// void OnCaptureChanged(CWnd* gaining)
#define ON_WM_CAPTURECHANGED()                                                                   \
  VQ_MSG_ENTRY(WM_CAPTURECHANGED,                                                                \
               vq_self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(vq_c.lParam))); \
               return TRUE;)
// void OnShowWindow(BOOL show, UINT status)
#define ON_WM_SHOWWINDOW()                                                                            \
  VQ_MSG_ENTRY(WM_SHOWWINDOW,                                                                         \
               vq_self->OnShowWindow(static_cast<BOOL>(vq_c.wParam), static_cast<UINT>(vq_c.lParam)); \
               return TRUE;)
// void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
#define ON_WM_INITMENUPOPUP()                                                                    \
  VQ_MSG_ENTRY(WM_INITMENUPOPUP,                                                                 \
               vq_self->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(vq_c.wParam)), \
                                        LOWORD(static_cast<uintptr_t>(vq_c.lParam)),             \
                                        HIWORD(static_cast<uintptr_t>(vq_c.lParam)));            \
               return TRUE;)
// int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message)
#define ON_WM_MOUSEACTIVATE()                                                               \
  VQ_MSG_ENTRY(WM_MOUSEACTIVATE, *vq_c.result = vq_self->OnMouseActivate(                   \
                                     CWnd::FromHandle(reinterpret_cast<HWND>(vq_c.wParam)), \
                                     LOWORD(static_cast<uintptr_t>(vq_c.lParam)),           \
                                     HIWORD(static_cast<uintptr_t>(vq_c.lParam)));          \
               return TRUE;)
// UINT OnGetDlgCode()
#define ON_WM_GETDLGCODE() VQ_MSG_ENTRY(WM_GETDLGCODE, *vq_c.result = vq_self->OnGetDlgCode(); return TRUE;)
#define ON_WM_SYSCOLORCHANGE() VQ_MSG_ENTRY(WM_SYSCOLORCHANGE, vq_self->OnSysColorChange(); return TRUE;)
#define ON_WM_FONTCHANGE() VQ_MSG_ENTRY(WM_FONTCHANGE, vq_self->OnFontChange(); return TRUE;)
// HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT nCtlColor): a null brush lets the control
// use its own colours. One entry per control kind (WM_CTLCOLORMSGBOX .. WM_CTLCOLORSTATIC).
#define VQ_CTLCOLOR_ENTRY(msg)                                                                             \
  VQ_MSG_ENTRY(                                                                                            \
      msg, *vq_c.result = reinterpret_cast<LRESULT>(vq_self->OnCtlColor(                                   \
               reinterpret_cast<CDC*>(vq_c.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(vq_c.lParam)), \
               vq_c.message - WM_CTLCOLORMSGBOX));                                                         \
      return TRUE;)
#define ON_WM_CTLCOLOR()                                                                                    \
  VQ_CTLCOLOR_ENTRY(WM_CTLCOLORMSGBOX)                                                                      \
  VQ_CTLCOLOR_ENTRY(WM_CTLCOLOREDIT)                                                                        \
  VQ_CTLCOLOR_ENTRY(WM_CTLCOLORLISTBOX) VQ_CTLCOLOR_ENTRY(WM_CTLCOLORBTN) VQ_CTLCOLOR_ENTRY(WM_CTLCOLORDLG) \
      VQ_CTLCOLOR_ENTRY(WM_CTLCOLORSCROLLBAR) VQ_CTLCOLOR_ENTRY(WM_CTLCOLORSTATIC)
// In a control: HBRUSH CtlColor(CDC* dc, UINT nCtlColor), offered before the parent's
// default; a null brush leaves the colours to the parent.
#define VQ_CTLCOLOR_REFLECT_ENTRY(msg)                                                                       \
  VQ_MSG_ENTRY(WM_REFLECT_BASE + (msg), HBRUSH vq_b = vq_self->CtlColor(reinterpret_cast<CDC*>(vq_c.wParam), \
                                                                        (msg)-WM_CTLCOLORMSGBOX);            \
               if (!vq_b) return FALSE; *vq_c.result = reinterpret_cast<LRESULT>(vq_b); return TRUE;)
#define ON_WM_CTLCOLOR_REFLECT()                                                            \
  VQ_CTLCOLOR_REFLECT_ENTRY(WM_CTLCOLOREDIT)                                                \
  VQ_CTLCOLOR_REFLECT_ENTRY(WM_CTLCOLORLISTBOX)                                             \
  VQ_CTLCOLOR_REFLECT_ENTRY(WM_CTLCOLORBTN) VQ_CTLCOLOR_REFLECT_ENTRY(WM_CTLCOLORSCROLLBAR) \
      VQ_CTLCOLOR_REFLECT_ENTRY(WM_CTLCOLORSTATIC)
// void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT) / OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT)
#define ON_WM_DRAWITEM()                                                                         \
  VQ_MSG_ENTRY(WM_DRAWITEM, vq_self->OnDrawItem(static_cast<int>(vq_c.wParam),                   \
                                                reinterpret_cast<DRAWITEMSTRUCT*>(vq_c.lParam)); \
               *vq_c.result = TRUE; return TRUE;)
#define ON_WM_MEASUREITEM()                                                                               \
  VQ_MSG_ENTRY(WM_MEASUREITEM, vq_self->OnMeasureItem(static_cast<int>(vq_c.wParam),                      \
                                                      reinterpret_cast<MEASUREITEMSTRUCT*>(vq_c.lParam)); \
               *vq_c.result = TRUE; return TRUE;)

// The application-framework stand-in: everything the program code includes.
#pragma once

#include "platform/win/messaging.h"
#include "platform/win/msgbox.h"
#include "platform/win/win32.h"

#include "platform/ui/app.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/frame.h"
#include "platform/ui/gdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgmap.h"
#include "platform/ui/object.h"
#include "platform/ui/uicore.h"
#include "platform/ui/view.h"
#include "platform/ui/winmsg.h"
#include "platform/ui/wintypes.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wnddc.h"

// The application-framework stand-in: everything the program code includes.
#pragma once

#include "platform/win/messaging.h"
#include "platform/win/msgbox.h"
#include "platform/win/win32.h"

#include "app.h"
#include "cmdtarget.h"
#include "cmdui.h"
#include "frame.h"
#include "gdi.h"
#include "menu.h"
#include "modal.h"
#include "msgmap.h"
#include "object.h"
#include "uicore.h"
#include "view.h"
#include "winmsg.h"
#include "wintypes.h"
#include "wnd.h"
#include "wnddc.h"

// All resource ids that the program refers to. Each family lives in its own ids_*.h.
#pragma once

#include "resources/ids_accessories.h"
#include "resources/ids_commands.h"
#include "resources/ids_dialogs.h"
#include "resources/ids_draw.h"
#include "resources/ids_frame.h"
#include "resources/ids_pointing.h"
#include "resources/ids_small.h"
#include "resources/ids_strings.h"
#include "resources/ids_ui.h"
#include "resources/ids_views.h"

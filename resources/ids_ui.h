// Resource ids of the framework windows of the shell: the busy window's template.
#pragma once

// Modeless dialog shown during long device steps (RT_DIALOG, a VQDialogTemplate).
constexpr unsigned IDD_BUSY_WINDOW = 107;

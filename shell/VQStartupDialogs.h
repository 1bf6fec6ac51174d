// The dialogs of the device's start-up, installed as the core's start-up hooks: the busy
// window, the information dialog and the start-up wavelength dialog. The application
// installs them once, before the hardware start-up.
#pragma once

void InstallStartupDialogs();

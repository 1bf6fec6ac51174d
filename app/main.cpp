// VantriqPC: the analyzer program. The application object exists before main() runs; the
// simulated scan head is offered to the USB stand-in before anything opens the device.
#include "headsim/sim_driver.h"
#include "platform/ui/app.h"
#include "platform/usb/ezusb.h"
#include "shell/VQApp.h"

VQApp theApp;

int main(int argc, char** argv) {
  vqusb::RegisterBackend("sim", &headsim::MakeSimDriverFromEnvironment);
  return AfxWinMain(argc, argv);
}

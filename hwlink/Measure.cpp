// Placeholders until the measuring commands are written: each answers 0 and touches nothing.
#include "Measure.h"

namespace hwl {

uint16_t CmdSetLambda(HwLink&, char*, void*) { return 0; }
uint16_t CmdFocus(HwLink&, char*, void*) { return 0; }
uint16_t CmdGetFocusData(HwLink&, char*, void*) { return 0; }
uint16_t CmdGetResultsData(HwLink&, char*, void*) { return 0; }
uint16_t CmdGetSecondMomentData(HwLink&, char*, void*) { return 0; }
uint16_t CmdGetAzimuth(HwLink&, char*, void*) { return 0; }
uint16_t CmdCurveFit(HwLink&, char*, void*) { return 0; }

}  // namespace hwl

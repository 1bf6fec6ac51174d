// The measuring commands of the library: wavelength setting, focus scan, focus data,
// results, second moments, azimuth and refit. The dispatcher routes their command
// numbers here; each function does the whole row (record copies, message text, result).
#pragma once

#include <cstdint>

namespace hwl {

class HwLink;

uint16_t CmdSetLambda(HwLink& lib, char* msg, void* record);            // 4
uint16_t CmdFocus(HwLink& lib, char* msg, void* record);                // 5
uint16_t CmdGetFocusData(HwLink& lib, char* msg, void* record);         // 7
uint16_t CmdGetResultsData(HwLink& lib, char* msg, void* record);       // 11
uint16_t CmdGetSecondMomentData(HwLink& lib, char* msg, void* record);  // 13
uint16_t CmdGetAzimuth(HwLink& lib, char* msg, void* record);           // 14
uint16_t CmdCurveFit(HwLink& lib, char* msg, void* record);             // 25

}  // namespace hwl

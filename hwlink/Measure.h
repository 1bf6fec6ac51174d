// The measuring commands of the library: wavelength setting, focus scan, focus data,
// results, second moments, azimuth and refit. The dispatcher routes their command
// numbers here; each function does the whole row (record copies, message text, result).
#pragma once

#include <cstdint>

namespace hwl {

class HwLink;
struct Edges;
struct FocusInputs;
struct FocusResults;

uint16_t CmdSetLambda(HwLink& lib, char* msg, void* record);            // 4
uint16_t CmdFocus(HwLink& lib, char* msg, void* record);                // 5
uint16_t CmdGetFocusData(HwLink& lib, char* msg, void* record);         // 7
uint16_t CmdGetResultsData(HwLink& lib, char* msg, void* record);       // 11
uint16_t CmdGetSecondMomentData(HwLink& lib, char* msg, void* record);  // 13
uint16_t CmdGetAzimuth(HwLink& lib, char* msg, void* record);           // 14
uint16_t CmdCurveFit(HwLink& lib, char* msg, void* record);             // 25

// The steps behind the commands, for the commands above and for tests.
// The focus scan: sweep, edge search, fit and results; answers the focus valid flag.
int32_t RunFocusScan(HwLink& lib);
// What the result computation takes from the library for the kept scan with these edges.
FocusInputs ScanResultInputs(const HwLink& lib, const Edges& edges);
// Fit of both channels on the kept samples (into the kept fits), their edges and the
// result computation into results; no device request, nothing else kept.
void FitAndCompute(HwLink& lib, FocusResults& results);
// FitAndCompute, then the results kept, the status set and the lens moved to the R edge.
// False (nothing kept) when a result is not a number.
bool FitBothChannels(HwLink& lib);
// Refit of the kept scan; answers the focus valid flag.
int32_t RunRefit(HwLink& lib);
// Rebuilds the focus data image from the kept scan and results.
void PackFocusData(HwLink& lib);

}  // namespace hwl

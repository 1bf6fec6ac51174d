// Ready-made scenarios. Each has a file of the same name in headsim/scenarios/.
#pragma once

#include <string>
#include <vector>

#include "headsim/scenario.h"

namespace headsim {

Scenario PresetRoundBeam();   // "round": W0 0.5 mm, M² 1.2, waist 260 mm in front of the head
Scenario PresetAstigmatic();  // "astigmatic": X and Y differ in waist, M² and waist location
// "limit26" .. "limit34": a beam that trips exactly that focus limit (26 internal Rayleigh
// range above 250 mm, 28 below 2.2 mm, 30 internal waist below 0.025 mm, 32 beam too large
// for the lens, 34 Gamma·s above F²/16). Other statuses give the round beam.
Scenario PresetFocusLimit(int status);
Scenario PresetNoDetector();                      // "no-detector": detector byte stalls, home answers 0xFF
Scenario PresetDetectorNotReady();                // "detector-not-ready": detector byte 0
Scenario PresetBlankMemory();                     // "blank-memory": every memory byte 0xFF
Scenario PresetWrongDescriptor();                 // "wrong-descriptor": product id 0x1003
Scenario PresetLineDrop(int afterRequests = 60);  // "line-drop": the line drops after N calls
// "accuracy-m2-<1.0|1.5|3.0>-segment<0|1>": round beams for the accuracy table; segment 1
// puts the internal waist on plane 1.
Scenario PresetAccuracy(double m2, int segment);
// "pointing": a round beam whose internal waist lies on plane 1 (the rear position sensor)
// with the lens at the waist, as the two-plane pointing formula takes it.
Scenario PresetPointing();

std::vector<std::string> PresetNames();
bool FindPreset(const std::string& name, Scenario* scenario);

}  // namespace headsim

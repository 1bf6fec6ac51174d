// The measuring commands: their rows (record copies, message texts, results) and the
// device steps of the focus scan, the refit, the packing of the focus data and results
// records and the loading of the second-moment analysis.
#include "hwlink/Measure.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "hwlink/LensOptics.h"
#include "hwlink/Library.h"
#include "hwlink/SecondMoment.h"
#include "platform/win/numeric.h"

namespace hwl {
namespace {

using S = VQStateRecord;
constexpr int kEdgeRetries = 2;

// A motor target of the lens travel from an edge (counts within its segment).
uint16_t MotorTarget(int32_t counts) { return static_cast<uint16_t>(vq::TruncClamp(counts, 0, 0xFFFF)); }

void ReadMotorIntoState(HwLink& lib) {
  uint16_t position = 0;
  if (lib.transport.ReadMotorPosition(&position)) lib.state.Set<int32_t>(S::kMotorPosition, position);
}

void MoveLensTo(HwLink& lib, int32_t edge) {
  uint16_t reached = 0;
  lib.transport.MoveMotor(MotorTarget(edge), &reached);
  ReadMotorIntoState(lib);
}

// The end of a scan without a usable waist.
void FailScan(HwLink& lib) {
  lib.focusValid = 0;
  SetDefaultEdges(lib.measure.edges);
  uint8_t answer = 0;
  lib.transport.LensRecalibration(0, &answer);
}

// The end of a scan that measured nothing (a request it depends on failed): failed as a
// scan without a usable waist, with no edge counts; the stored scan stays for a refit.
int32_t ScanMeasuredNothing(HwLink& lib) {
  FailScan(lib);
  lib.measure.edgeCountWord = 0;
  return lib.focusValid;
}

// What a scan or refit computes with: the head's scan geometry, the wavelength and, for a
// doublet, optics that know the element separation the operator set.
bool ReadyToMeasure(const HwLink& lib) {
  return lib.HasScanGeometry() && lib.HasWavelength() &&
         (lib.LensIsSinglet() || !lib.measure.doubletAdjusting);
}

// After a valid scan or refit: the focus data image, the results azimuth, the wavelength.
void RefreshAfterValidFocus(HwLink& lib) {
  PackFocusData(lib);
  double azimuth = 0.0;
  if (lib.ReadAzimuth(&azimuth) == kTransferOk) lib.results.Set<double>(VQResultsData::kAzimuth, azimuth);
  lib.state.Set<double>(S::kWavelength, lib.wavelength);
}

}  // namespace

FocusInputs ScanResultInputs(const HwLink& lib, const Edges& edges) {
  const MeasureState& ms = lib.measure;
  FocusInputs in;
  for (int a = 0; a < 2; ++a) {
    in.w0[a] = ms.fit[a].A;
    in.zR[a] = ms.fit[a].zR;
  }
  in.edges = edges;
  in.F = ms.scanFocalLength;
  in.P = ms.principalTerm;
  in.D = ms.principalOffset;
  in.T = ms.potTerm;
  in.L = lib.lensDistanceSum;
  in.K = lib.backDistance;
  in.f = lib.ScanStepFactor();
  in.o = lib.ScanOffset();
  in.wavelength = lib.wavelength;
  in.scanWavelength = ms.scanWavelength;
  in.sampleScale = ms.sampleScale;
  in.lensTypeChar = static_cast<char>(lib.lens.bytes[VQLensRecord::kName + 1]);
  in.samplesA = ms.samplesA;
  in.samplesB = ms.samplesB;
  return in;
}

void FitAndCompute(HwLink& lib, FocusResults& results) {
  MeasureState& ms = lib.measure;
  float y[2][kScanSamples];
  BuildFitPoints(ms.samplesA, ms.sampleScale, y[0]);
  BuildFitPoints(ms.samplesB, ms.sampleScale, y[1]);
  for (int a = 0; a < 2; ++a) ms.fit[a] = FitCaustic(ms.z, y[a], kScanSamples, lib.refitFlag != 0);
  Edges edges = ms.edges;
  EdgesFromFit(ms.fit[0].z0, ms.fit[1].z0, lib.ScanStepFactor(), lib.ScanOffset(), edges);
  ComputeFocusResults(ScanResultInputs(lib, edges), results);
}

bool FitBothChannels(HwLink& lib) {
  MeasureState& ms = lib.measure;
  auto results = std::make_unique<FocusResults>();
  FitAndCompute(lib, *results);
  if (!results->finite) return false;

  ms.results = *results;
  ms.haveResults = true;
  ms.resultsPrincipalOffset = ms.principalOffset;
  ms.edges = results->edges;
  lib.state.Set<int32_t>(S::kFocusStatus, results->status);
  MoveLensTo(lib, ms.edges.edge[kEdgeR]);
  PackFocusCurves(*results, lib.focusData.data());
  return true;
}

int32_t RunFocusScan(HwLink& lib) {
  MeasureState& ms = lib.measure;
  lib.state.Set<int32_t>(S::kFocusStatus, CNV_NO_LIMIT);
  if (!ReadyToMeasure(lib) || !lib.HasPositionScale()) {
    // No head record yet, a corrupt one, or no wavelength to measure at: nothing to scan with.
    lib.focusValid = 0;
    ms.edgeCountWord = 0;
    return lib.focusValid;
  }

  // 1. z table and the reference values of the computation.
  BuildZTable(lib.ScanStepFactor(), lib.ScanOffset(), ms.z);
  ms.scanWavelength = lib.wavelength;
  ms.sampleScale = lib.positionScale;
  ms.scanWidthAdjust = lib.widthAdjust;
  ms.scanFocalLength = ms.focalLength;

  // 2.-4. Home the lens, one discarded sample, start the sweep. A lens that did not go home
  //    or a sweep that did not start leaves the lens at a position nobody knows: nothing is
  //    measured from there.
  uint8_t answer = 0;
  if (lib.transport.LensRecalibration(0, &answer) != kTransferOk) return ScanMeasuredNothing(lib);
  ReadMotorIntoState(lib);
  uint16_t discard[4];
  lib.transport.ReadSamples(&discard[0], &discard[1], &discard[2], &discard[3]);
  uint16_t answered = 0;
  if (lib.transport.StartSweep(static_cast<uint16_t>(kLensSegment), &answered) != kTransferOk)
    return ScanMeasuredNothing(lib);
  lib.state.Set<int32_t>(S::kMotorPosition, answered);
  ReadMotorIntoState(lib);

  // 5. The sweep: two samples per channel at every step. A sample that was not read leaves
  //    a gap no other scan may fill: the scan fails and the stored scan stays as it was.
  uint16_t sweepA[kScanSamples], sweepB[kScanSamples];
  for (int k = 0; k < kScanSteps; ++k)
    if (lib.transport.ReadSamples(&sweepA[k], &sweepB[k], &sweepA[kScanSteps + k], &sweepB[kScanSteps + k]) !=
        kTransferOk)
      return ScanMeasuredNothing(lib);
  std::memcpy(ms.samplesA, sweepA, sizeof sweepA);
  std::memcpy(ms.samplesB, sweepB, sizeof sweepB);
  ms.haveScan = true;

  // 6. Edge search, once more with a doubled window when a channel shows several edges.
  ms.edgeWindow = kEdgeWindow;
  for (int retry = 0;;) {
    int counts[2] = {0, 0};
    ms.edgeCountWord = FindEdges(ms.samplesA, ms.samplesB, ms.edgeWindow, ms.edges, counts);
    if (counts[0] == 1 && counts[1] == 1) {
      lib.focusValid = 1;
      for (int a : {kEdgeX, kEdgeY}) {
        MoveLensTo(lib, ms.edges.edge[a]);
        lib.transport.ReadSamples(&discard[0], &discard[1], &discard[2], &discard[3]);
      }
      if (!FitBothChannels(lib)) {
        // The fit gave values that are no numbers: a scan without a usable waist.
        FailScan(lib);
        ms.edgeCountWord = 0;
        break;
      }
      MoveLensTo(lib, ms.edges.edge[kEdgeR]);
      break;
    }
    if (counts[0] == 0 || counts[1] == 0) {
      FailScan(lib);
      break;
    }
    lib.focusValid = 0;
    if (++retry == kEdgeRetries) {
      ms.edgeWindow = kEdgeWindow;
      FailScan(lib);
      break;
    }
    ms.edgeWindow = 2 * ms.edgeWindow;
  }
  return lib.focusValid;
}

int32_t RunRefit(HwLink& lib) {
  MeasureState& ms = lib.measure;
  if (!ReadyToMeasure(lib) || !ms.haveScan) {
    lib.focusValid = 0;
    return lib.focusValid;
  }
  const bool finite = FitBothChannels(lib);
  lib.focusValid = finite ? 1 : 0;
  for (int a = 0; a < 3; ++a) {
    const int32_t absolute = ms.edges.Absolute(a);
    if (absolute < 0 || absolute > 2 * kLensSegment) lib.focusValid = 0;
  }
  if (!lib.focusValid) SetDefaultEdges(ms.edges);
  MoveLensTo(lib, ms.edges.edge[kEdgeR]);
  return lib.focusValid;
}

void PackFocusData(HwLink& lib) {
  using fd = VQFocusData;
  const MeasureState& ms = lib.measure;
  uint8_t* rec = lib.focusData.data();
  StoreAt<int32_t>(rec, fd::kValid, lib.focusValid);
  std::memcpy(rec + fd::kChannelA, ms.samplesA, sizeof ms.samplesA);
  std::memcpy(rec + fd::kChannelB, ms.samplesB, sizeof ms.samplesB);
  for (int a = 0; a < 3; ++a) {
    StoreAt<int32_t>(rec, fd::Edge(a), ms.edges.edge[a]);
    StoreAt<int32_t>(rec, fd::Flag(a), ms.edges.flag[a]);
  }
  StoreAt<float>(rec, fd::kRangeLower, static_cast<float>(ms.results.rangeLower));
  StoreAt<float>(rec, fd::kRangeUpper, static_cast<float>(ms.results.rangeUpper));
  StoreAt<double>(rec, fd::kPrincipalPlane, ms.resultsPrincipalOffset);
}

uint16_t CmdSetLambda(HwLink& lib, char* msg, void* record) {
  const int step = vq::TruncToInt32(LoadAt<float>(record, 0));
  lib.wavelength = lib.state.Get<double>(S::kWavelength);
  float out = 0.0f;
  const int answer = WavelengthStep(lib, step, &out);
  switch (answer) {
    case kLambdaSinglet:
      StoreAt<float>(record, 0, out);
      WriteMessage(msg, "Lambda set finished(singlet).");
      return 1;
    case kLambdaDoublet:
      StoreAt<float>(record, 0, static_cast<float>(lib.wavelength));
      WriteMessage(msg, "Doublet Lambda set finished.");
      return 1;
    case kLambdaPotError:
      StoreAt<float>(record, 0, out);
      WriteMessage(msg, "Doublet pot error value returned.");
      return 0;
    default:
      StoreAt<float>(record, 0, 0.0f);
      WriteMessage(msg, "Failed Lambda set.");
      return 0;
  }
}

uint16_t CmdFocus(HwLink& lib, char* msg, void* record) {
  const int32_t valid = RunFocusScan(lib);
  if (valid) RefreshAfterValidFocus(lib);
  StoreAt<int32_t>(record, 0, lib.measure.edgeCountWord);
  WriteMessage(msg, valid ? "FOCUS successful." : "FOCUS unsuccessful.");
  return 0;
}

uint16_t CmdGetFocusData(HwLink& lib, char* msg, void* record) {
  PackFocusData(lib);
  lib.focusData.CopyTo(record);
  WriteMessage(msg, "Testing vqxGET_FOCUS_DATA.");
  return 0;
}

uint16_t CmdGetResultsData(HwLink& lib, char* msg, void* record) {
  using rd = VQResultsData;
  WriteMessage(msg, "Test vqxGET_RESULTS_DATA.");
  uint16_t words[8];
  if (lib.transport.ReadPositions(words) == kTransferOk)
    for (int i = 0; i < 8; ++i) lib.positionWords[i] = static_cast<float>(words[i]);
  const MeasureState& ms = lib.measure;
  if (lib.focusValid && ms.haveResults) {
    uint8_t* rec = lib.results.data();
    double azimuth = 0.0;
    if (lib.ReadAzimuth(&azimuth) == kTransferOk) StoreAt<double>(rec, rd::kAzimuth, azimuth);
    StoreAt<int32_t>(rec, rd::kValid, lib.focusValid);
    lib.state.Set<double>(S::kWavelength, lib.wavelength);
    uint16_t position = 0;
    if (lib.transport.ReadMotorPosition(&position)) {
      StoreAt<int32_t>(rec, rd::kMotorPosition, position);
      lib.motorPosition = position;
      lib.state.Set<int32_t>(S::kMotorPosition, position);
    }
    lib.state.Set<int32_t>(S::kConstant, 1);
    for (int a = 0; a < 3; ++a) {
      lib.focusData.Set<int32_t>(VQFocusData::Edge(a), ms.edges.edge[a]);
      lib.focusData.Set<int32_t>(VQFocusData::Flag(a), ms.edges.flag[a]);
    }
    PackResults(ms.results, rec);
  }
  lib.results.CopyTo(record);
  return 0;
}

uint16_t CmdGetSecondMomentData(HwLink& lib, char* msg, void* record) {
  using sm = VQSecondMomentData;
  WriteMessage(msg, "Test vqxGET_SECOND_MOMENT_DATA.");
  uint8_t* image = lib.secondMoment.data();
  lib.secondMoment.CopyFrom(record);
  StoreAt<int32_t>(image, sm::kStatus, 0);

  // The profile: the caller's, or a fresh one from the stream (channel B).
  uint8_t profile[kProfileSamples];
  int32_t widthValue = 0;
  if (LoadAt<int32_t>(image, sm::kAnalyseGiven) != 0) {
    std::memcpy(profile, image + sm::kProfile, kProfileSamples);
    widthValue = lib.state.bytes[S::kRegA029];
  } else {
    lib.transport.StartProfileStream();
    lib.transport.AcquisitionControl(1);
    lib.transport.ReadProfileBlocks(lib.channelA, lib.channelB);
    lib.transport.AcquisitionControl(3);
    lib.transport.StopProfileStream();
    std::memcpy(profile, lib.channelB, kProfileSamples);
    widthValue = lib.profileChannel == 1 ? lib.state.bytes[S::kRegA028] : lib.state.bytes[S::kRegA029];
  }
  StoreAt<int32_t>(image, sm::kWidthValue, widthValue);
  std::memcpy(lib.channelB, profile, kProfileSamples);
  int32_t raw[kProfileSamples];
  for (int i = 0; i < kProfileSamples; ++i) raw[i] = profile[i];
  lib.secMom.profileReady = 1;

  if (!lib.focusValid || !lib.initialised) return 0;

  const FocusResults& r = lib.measure.results;
  SecondMomentBeam beam;
  beam.m2R = r.extM2R;
  beam.w0R = r.intWaistR;
  beam.WeR = r.extWaistR;
  beam.magnification = r.magnification;
  RunSecondMomentPasses(image, raw, widthValue, lib.secMom, beam);
  lib.secondMoment.CopyTo(record);
  return 1;
}

uint16_t CmdGetAzimuth(HwLink& lib, char* msg, void* record) {
  WriteMessage(msg, "Testing vqxGET_AZIMUTH.");
  double azimuth = 0.0;
  const int answer = lib.ReadAzimuth(&azimuth);
  if (answer == kTransferOk) {
    StoreAt<float>(record, 0, static_cast<float>(azimuth));
    lib.results.Set<double>(VQResultsData::kAzimuth, azimuth);
    return 1;
  }
  return answer == kDeviceNotOpened ? CNV_LINE_DROPPED : 0;
}

uint16_t CmdCurveFit(HwLink& lib, char* msg, void* record) {
  const int32_t valid = RunRefit(lib);
  StoreAt<int32_t>(record, 0, valid);
  if (valid) {
    RefreshAfterValidFocus(lib);
    WriteMessage(msg, "Curvefit sucessful.");
    return 1;
  }
  WriteMessage(msg, "Curvefit unsucessful.");
  return 0;
}

}  // namespace hwl

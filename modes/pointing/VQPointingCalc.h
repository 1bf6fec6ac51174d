// The pointing computation behind both pointing plot views (the live run and an opened
// .ptd file): the two-plane formula that turns one sample's front and rear beam positions
// into the beam's angle and translation, the first-N means with the filter's seed, and the
// pass that every redraw runs over all samples (exponential filter, vertical full scale,
// statistics, cursor readout; for the live view also the result records and the live data
// set's value tables). Nothing is carried from one pass to the next except what the run
// start set, so a change of mode, option, filter or distance applies to every sample.
//
// Units: positions in sensor counts, angles in radians, translations and distances in
// metres; what the views show and write is x 1000 (mr, mm).
//
// Both options take zero references, that is positions from the sensor centres: Absolute
// shows where the beam is, Relative how far it moved from the mean of the first samples.
// The rear sensor reads mirrored, so its counts enter negated.
#pragma once

#include <array>
#include <string>

#include "core/VQRecords.h"

class VQSystem;

// One timestamped result record of the live view: the filtered values x 1000 (mr or mm)
// after sample `index`, stamped when that sample was taken.
struct VQPointingResult {
  int index = 0;
  std::string timeStamp;  // "%m/%d/%Y %H:%M:%S", empty until the sample is taken
  float x = 0.0f;
  float y = 0.0f;
  int present = 0;  // 1 when a computing pass wrote x and y
};

// The filter's value before and after one sample, per axis: the strip charts draw one
// segment per sample from the first to the second.
struct VQPointingTrace {
  double xBefore = 0.0;
  double xAfter = 0.0;
  double yBefore = 0.0;
  double yAfter = 0.0;
};

class VQPointingCalc {
 public:
  static constexpr int kSamples = 600;
  static constexpr int kRecords = 601;
  static constexpr int kStartReadings = 10;
  static constexpr double kCountScale = 3.54e-7;            // metres per sensor count
  static constexpr double kSensorDistance = 81.45 * 0.001;  // front to rear sensor, m
  static constexpr double kUndefinedCrossing = 100.0;       // when its denominator is 0
  static constexpr double kStartFullScale = 1e-5;           // before automatic doubling
  static constexpr double kStartMinimum = 100000.0;         // statistics before a pass
  static constexpr int kUndefinedX = 1, kUndefinedY = 2;    // ComputeAngleTranslation bits
  enum Mode : int { kAngular = 1, kTranslational = 2 };
  enum Option : int { kAbsolute = 1, kRelative = 2 };
  enum Statistic : int { kMin, kMax, kMean, kSDev };

  // Samples averaged for the first-N means by filter 0..3 (None, 95, 90, 80 %): 1, 20,
  // 10, 5; 0 for any other filter, which computes nothing.
  static int FirstNCount(int filter);
  // The filter's weight a (single precision): 0, 0.95, 0.90, 0.80; 0 for any other.
  static float FilterWeight(int filter);
  // The percentage that captions, reports and files show: 95, 90, 80; 0 for None.
  static int FilterPercent(int filter);
  // The fixed vertical full scale of a code 1, 2, 4 ... 65536: code x 0.01 mr or mm.
  static double FullScaleFromCode(int code);

  // The two-plane formula. rx, ry, fx, fy: rear and front positions in metres (the rear
  // already negated); zo2: lens to rear sensor (m); f: focal length (m); d: translation
  // distance (m); rh1b: h1 of axis R (mm). Answers kUndefinedX / kUndefinedY for an axis
  // whose crossing distance had a zero denominator (it is then kUndefinedCrossing).
  static int TwoPlaneFormula(double zo2, double f, double d, double rh1b, double rx, double ry, double fx,
                             double fy, double& angleX, double& angleY, double& transX, double& transY);
  // A sample's positions in metres: counts truncated toward zero, less the references
  // (front X, front Y, rear X, rear Y), the rear negated.
  static void SampleMetres(const VQPointingSample& s, const float refs[4], double& rx, double& ry, double& fx,
                           double& fy);
  // A statistic x 1000 as the table, the report and the file show it: "%3.2f" (Min, Max,
  // Mean) or "%3.3f" (SDev), without a sign on a zero; "-" when none was computed.
  static std::string StatText(double value, int statistic, bool present);

  // The two-plane formula with this run's h1 (m_rh1b).
  int ComputeAngleTranslation(double zo2, double f, double d, double rx, double ry, double fx, double fy,
                              double& angleX, double& angleY, double& transX, double& transY) const;
  // m_firstMeans over samples 0 .. N - 1 and the filter's seed in m_filterState.
  void ComputeStartMeans();

  // The pass of the live view: computes when the live data set has focus results and
  // pointing data and m_count reaches N; then rewrites the result records 0 .. m_count - 1
  // and stores the newest sample's values at index m_count of the data set's two value
  // tables. Answers 1 when it computed.
  int ComputeLivePass(VQSystem& live);
  // The pass of the file view: computes whenever m_count reaches N; stores nothing.
  int ComputeFilePass();

  // The numbers of a run start on the live data set: sample 0 and the start means from
  // ten readings of the live positions (sample 0 also into the data set's table, whose
  // count becomes 1), the run constants, zero references, m_count 1; the result records
  // and both value tables cleared, record 0 stamped now.
  void BeginRun(VQSystem& live);
  // One run tick's sample: the live positions into sample m_count and the data set's
  // table, stamped now; m_count and the data set's count go up by one. Answers 0 without
  // a sample once 600 are taken.
  int TakeSample(VQSystem& live);
  // The file view's references and run constants from its file's data set, sample 0
  // averaged again as the run start did.
  void ComputeFileReferences(const VQSystem& file);
  // Option row: both options take zero references.
  void ApplyOption(int option);

  // A value in plot units of the strip charts (90 units = fs), truncated.
  int PlotUnits(double value) const;
  // The live polar plot's clamp: max(m_minR, m_maxR) in plot units, 90 when that is 0 or
  // above 90.
  int PolarLimit() const;

  // ---- Inputs (the views' members) ------------------------------------------------------
  std::array<VQPointingSample, kSamples> m_samples{};
  std::array<VQPointingResult, kRecords> m_results{};  // live view only
  int m_count = 0;                                     // samples taken, 0..600
  int m_cursorIndex = 0;                               // 0..600
  int m_filter = 0;
  int m_mode = kAngular;
  int m_option = kRelative;
  int m_fullScaleAngular = 0;  // 0 (or below) automatic, else a code
  int m_fullScaleTranslational = 0;
  float m_refs[4] = {};
  float m_startMeans[4] = {};  // of -front X, -front Y, rear X, rear Y over the start readings
  float m_zo2 = 0.0f;          // m
  double m_focalLength = 0.0;  // m
  double m_rh1b = 0.0;         // mm
  float m_transDistance = 0.0f;

  // ---- Results of the last pass ---------------------------------------------------------
  double m_firstMeans[4] = {};  // angle X, angle Y, translation X, translation Y
  double m_filterState[2] = {};
  double m_minX = 0.0, m_minY = 0.0, m_minR = 0.0;  // the R extremes only in the live pass
  double m_maxX = 0.0, m_maxY = 0.0, m_maxR = 0.0;
  double m_meanX = 0.0, m_meanY = 0.0;
  double m_sdevX = 0.0, m_sdevY = 0.0;
  int m_statsPresent = 0;  // 0: no statistics (too few samples, no data): shown as "-"
  double m_fullScale = kStartFullScale;
  double m_cursorReadout[2] = {};  // filter state before the cursor's sample
  int m_cursorPresent = 0;         // 0: no sample at the cursor (shown as "-")
  std::array<VQPointingTrace, kSamples> m_trace{};

 private:
  int Pass(bool allowed, VQSystem* live);
  void Reset();
  void AverageStartReadings(const VQPointingSample (&readings)[kStartReadings]);
  void LoadRunConstants(const VQSystem& s);
  void Stamp(int index);
};

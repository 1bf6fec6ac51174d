// A scenario of the simulated scan head: the beam in front of it, the lens and detector
// it carries, its memory, noise and faults. Plain data; files are small INI texts
// (headsim/scenarios/*.ini, keys and units in headsim/scenarios/README.md).
#pragma once

#include <cstdint>
#include <string>

namespace headsim {

// One transverse axis of the beam in front of the head (the beam that is measured).
struct AxisBeam {
  double w0_mm = 0.5;       // waist radius (1/e^2 intensity), mm
  double m2 = 1.2;          // beam quality
  double zo_mm = 260.0788;  // distance from the waist to the head's reference plane, positive
                            // when the waist lies in front of the head (the library's Zo sign)
};

enum class DetectorKind { Silicon = 0, Germanium = 1, Pyro = 2, None = 3 };
enum class Caustic { Rigid, Physical };
enum class Plane1Timing { Late, Gap };
enum class MemoryKind { Standard, Blank };
enum class AccessoryKind { None, Lens, Detector };

struct Scenario {
  std::string name = "default";

  // [Beam]
  double wavelength_nm = 632.8;
  double power_mw = 1.0;
  AxisBeam x, y;
  double centroid_x_mm = 0.0;  // beam centre at the reference plane
  double centroid_y_mm = 0.0;
  double tilt_x_mrad = 0.0;  // beam direction
  double tilt_y_mrad = 0.0;
  // Drift per minute of the head's clock (the process's monotonic clock, from the head's
  // creation); only the position sensors see it.
  double centroid_drift_x_mm_per_min = 0.0;
  double centroid_drift_y_mm_per_min = 0.0;
  double tilt_drift_x_mrad_per_min = 0.0;
  double tilt_drift_y_mrad_per_min = 0.0;
  double azimuth_deg = 90.0;  // what the azimuth encoder reads

  // [Head]
  uint16_t vendor_id = 0x0547;
  uint16_t product_id = 0x1002;
  MemoryKind memory = MemoryKind::Standard;
  int lens = 0;  // installed lens: slot 0 BK7 singlet, 1 doublet, 2 fused-silica singlet
  DetectorKind detector = DetectorKind::Silicon;
  bool detector_ready = true;
  double step_mm = 0.0508;        // lens travel per motor count (head record 168)
  double plane_gap_mm = 81.4832;  // plane 0 to plane 1 (head record 176)
  Caustic caustic = Caustic::Rigid;
  Plane1Timing plane1 = Plane1Timing::Late;
  double doublet_gap_mm =
      0.0;  // element gap set on the doublet's ring; 0: what the lens asks at the wavelength
  double mount_error_mm = 0.0;  // the real lens sits this much further from the planes than its record says
  double index_error = 0.0;     // added to the real glass index
  int motor_max = 3300;         // motor counts

  // [Profile]
  int pinhole_um = 10;                   // 10, 50, 100 or 500 (a knob on the head)
  double profile_counts_per_uw = 240.0;  // profile counts per microwatt through the pinhole, gain code 0
  double profile_background = 4.0;       // counts
  double delay_offset = 0.0;             // delay counts by which the beam sits off the default centring delay
  double power_counts_per_mw = 2000.0;   // power converter counts per milliwatt at gain code 0
  double power_dark_counts = 12.0;

  // [Noise]
  uint32_t seed = 1;
  double width_noise = 0.0;        // relative sigma of every width sample
  double profile_noise = 0.0;      // counts sigma
  double position_noise_um = 0.0;  // sigma of the position sensors
  double tilt_noise_mrad = 0.0;    // sigma of the tilt of each axis, drawn at every position reading
  double power_noise = 0.0;        // counts sigma

  // [Faults]
  int drop_after_requests = 0;  // the line drops after this many driver calls; 0 never
  int busy_polls = 0;           // acquisition-status polls that answer busy after a profile read; -1 forever
  int iso_offset = 0;           // the stream starts this many packets into a frame
  int iso_drop_block = -1;      // block id whose packet is lost (first frame of each read)
  int iso_dup_block = -1;       // block id whose packet comes twice
  int iso_short_block = -1;     // block id whose descriptor says 101 bytes
  int iso_short_bytes = 0;      // a read answers this many bytes; 0 the full buffer
  int adc_tag = 0;              // 0..15 in the upper nibble of every converter answer

  // [Accessory]
  AccessoryKind accessory = AccessoryKind::None;
  int accessory_slot = 0;  // which lens or detector of the catalogue the module holds
  bool accessory_plugged = false;

  // [Timing]
  bool realtime = false;  // pace answers like the instrument ($VQ_SIM_REALTIME)
  double motor_counts_per_s = 4000.0;
  double sweep_ms = 1300.0;  // one 130-step sweep
  double packet_ms = 1.0;    // one isochronous packet
};

// Reads a scenario text over the defaults. Unknown sections or keys and malformed values
// are errors (the message names the line); nothing partial is kept on failure.
bool ParseScenario(const std::string& text, Scenario* scenario, std::string* error);
bool LoadScenarioFile(const std::string& path, Scenario* scenario, std::string* error);
// The scenario as an INI text that ParseScenario reads back to the same values; with
// onlyChanged, just the keys whose values differ from the defaults (and the name).
std::string FormatScenario(const Scenario& scenario, bool onlyChanged = false);

}  // namespace headsim

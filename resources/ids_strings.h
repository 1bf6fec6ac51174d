// String numbers of the resource library: messages (ShowMessage), texts of the
// information and confirmation dialogs, captions of sheets and wizards, help texts of
// the property-grid rows (numbered like the rows), status-pane formats and command
// prompts ("prompt\ntip", numbered like the commands).
#pragma once

// ---- Messages and dialog texts -----------------------------------------------------------
constexpr unsigned IDS_DRIVER_MISSING = 10003;      // Retry/Cancel: no scan head on the bus
constexpr unsigned IDS_HEAD_FOUND = 10005;          // information dialog, 5 s, before initialisation
constexpr unsigned IDS_WAVELENGTH_CHANGED = 10006;  // Yes/No: take the entered wavelength?
constexpr unsigned IDS_MULTIPLE_WAISTS = 10009;     // Yes/No: multiple waists, refit?
constexpr unsigned IDS_IDENTITY_CHANGED = 10010;    // OK: head, lens or detector changed, defaults taken
constexpr unsigned IDS_FOCUS_CONFIRM = 10011;       // confirmation before a focus or multiple-focus run
constexpr unsigned IDS_AZIMUTH_WARNING = 10012;     // information dialog: azimuth not 45 degrees
constexpr unsigned IDS_REMEMBER_TO = 10013;         // start-up reminder, 15 s
constexpr unsigned IDS_LEAVE_R_WAIST = 10014;       // Yes/No: leaving the R waist drops the calibration
constexpr unsigned IDS_CALIBRATE_NEEDS_FOCUS =
    10015;                                          // Yes/No: power calibration without results, run focus?
constexpr unsigned IDS_SPWTS_SINGLET = 10016;       // information dialog: special weights with a singlet lens
constexpr unsigned IDS_NO_DETECTOR = 10017;         // Yes/No: no detector answers, cycle its power?
constexpr unsigned IDS_DETECTOR_POWER_OFF = 10018;  // OK/Cancel: detector power is off, switch on again
constexpr unsigned IDS_POWER_ZERO = 10019;          // OK: power calibration with power 0
constexpr unsigned IDS_POINTING_NEEDS_FOCUS = 10020;     // OK: pointing run without focus results
constexpr unsigned IDS_POINTING_TOO_SHORT = 10021;       // OK: pointing run under two minutes
constexpr unsigned IDS_NO_WAISTS = 10022;                // Yes/No: no waists, refit?
constexpr unsigned IDS_BEAM_OUT_OF_RANGE = 10023;        // stop: beam out of range
constexpr unsigned IDS_COLORS_WARNING = 10024;           // information dialog before the colours page
constexpr unsigned IDS_POINTING_RESUME = 10025;          // Yes/No: continue an interrupted pointing run?
constexpr unsigned IDS_WAVELENGTH_RANGE = 10026;         // OK: wavelength outside the accessories' range
constexpr unsigned IDS_DEVICE_LOST = 10027;              // stop: the scan head was lost
constexpr unsigned IDS_SECMOM_LIVE = 10028;              // information: second moments update while live
constexpr unsigned IDS_SECMOM_NEEDS_FOCUS = 10029;       // Yes/No: second moments without results, run focus?
constexpr unsigned IDS_SECMOM_REPLACE = 10030;           // Yes/No: second-moment results exist
constexpr unsigned IDS_SECMOM_SETTINGS = 10031;          // information: clip levels or factor not standard
constexpr unsigned IDS_FOCUSING_LIMIT = 10032;           // focus status 26
constexpr unsigned IDS_SAMPLE_SIZE_LIMIT = 10033;        // focus status 28
constexpr unsigned IDS_RESOLUTION_LIMIT = 10034;         // focus status 30
constexpr unsigned IDS_ABERRATION_LIMIT = 10035;         // focus status 32
constexpr unsigned IDS_GAMMA_LIMIT = 10036;              // focus status 34
constexpr unsigned IDS_NO_TIPS_FILE = 10037;             // tip text without a tips file
constexpr unsigned IDS_TIPS_FILE_ERROR = 10038;          // the tips file cannot be positioned
constexpr unsigned IDS_TIP_HEADING = 10039;              // heading of the tip dialog
constexpr unsigned IDS_SAVE_NO_SECMOM = 10040;           // nothing to save: no second-moment results
constexpr unsigned IDS_SAVE_POINTING_RUNNING = 10041;    // nothing to save: pointing run in progress
constexpr unsigned IDS_SAVE_NO_FOCUS = 10042;            // nothing to save: no focus results
constexpr unsigned IDS_SAVE_PROFILE_LIVE = 10043;        // nothing to save: profile updated live
constexpr unsigned IDS_TOO_MANY_FILES = 10044;           // stop: ten files open
constexpr unsigned IDS_FILE_WRITE_FAILED = 10045;        // stop: data file not created or written
constexpr unsigned IDS_FILE_READ_FAILED = 10046;         // stop: file not opened, read or recognised
constexpr unsigned IDS_SAVE_MODIFIED = 10047;            // Yes/No(/Cancel): save the modified data?
constexpr unsigned IDS_TEMP_FILE_FAILED = 10048;         // temporary file not created or opened
constexpr unsigned IDS_INTERVAL_RANGE = 10049;           // custom interval outside 60 s .. 24 h
constexpr unsigned IDS_POINTING_RUNNING = 10050;         // information: refused during a pointing run
constexpr unsigned IDS_SERIES_NO_FOLDER = 10051;         // information: empty series folder
constexpr unsigned IDS_SERIES_NO_NAME = 10052;           // information: empty series name
constexpr unsigned IDS_SERIES_FOLDER_FAILED = 10053;     // error: series folder not created
constexpr unsigned IDS_SERIES_RUNNING = 10054;           // information: Cancel refused while running
constexpr unsigned IDS_SAVE_NO_POINTING = 10055;         // nothing to save: no pointing data
constexpr unsigned IDS_LENS_NOT_AT_WAIST = 10056;        // OK: the lens is moved to the R waist
constexpr unsigned IDS_LENS_MOVE_REFUSED = 10057;        // stop: lens move refused during a pointing run
constexpr unsigned IDS_SCALE_BELOW_WAIST = 10058;        // information: fixed scale below the smallest waist
constexpr unsigned IDS_SETTINGS_CHANGED = 10059;         // information: clip or knife-edge settings changed
constexpr unsigned IDS_STATS_NO_FILES = 10060;           // information: no focus-run file listed
constexpr unsigned IDS_SUMMARY_FAILED = 10061;           // information: summary file not created
constexpr unsigned IDS_KNIFE_EDGE_M2 = 10062;            // warning: knife-edge conversion with M2 above 6.5
constexpr unsigned IDS_BEAM_OUT_OF_RANGE_FIELD = 10063;  // result field text while the beam is out of range
constexpr unsigned IDS_SECMOM_POINTING_RUNNING = 10064;  // information: second moments during a pointing run
constexpr unsigned IDS_SERIES_EXISTS = 10065;            // information: the series path exists
constexpr unsigned IDS_ACCESSORY_RESTART = 10066;  // warning: the program ends after a lens/detector change
constexpr unsigned IDS_ACCESSORY_SELECT_FAILED = 10067;  // warning: lens or detector slot not selected
constexpr unsigned IDS_RESOLUTION_HINT = 10069;          // information dialog: screen not 1024 x 768
constexpr unsigned IDS_NO_DETECTOR_SLOT = 10070;         // warning: no free detector slot
constexpr unsigned IDS_NO_LENS_SLOT = 10071;             // warning: no free lens slot
constexpr unsigned IDS_WAVELENGTH_NOT_CONFIRMED =
    10072;                                           // information: focus run without a confirmed wavelength
constexpr unsigned IDS_DEVICE_CHECK_FAILED = 10073;  // Retry/Cancel: device check failed
constexpr unsigned IDS_3D_EXTERNAL_ONLY = 10074;     // stop: 3D view with the internal plot
constexpr unsigned IDS_RESETTING = 10075;            // information dialog, 15 s, during a reset
constexpr unsigned IDS_WRITE_AXIS_OFFSETS = 10076;   // OK/Cancel: write the axis offsets into the head
constexpr unsigned IDS_WAVELENGTH_NOT_ACCEPTED = 10090;  // information: the head refused the wavelength
constexpr unsigned IDS_HARDWARE_INIT_FAILED = 10091;     // stop: the head did not initialise
constexpr unsigned IDS_WAVELENGTH_SET_FAILED = 10092;    // the wavelength dialog's live reading: not set
constexpr unsigned IDS_SETUP_FILE_BAD = 10093;           // warning: a setup file refused, %s says why
constexpr unsigned IDS_FOCUS_FAILED = 10094;             // stop: the focus run ended with a device failure

// ---- Captions of sheets and wizards --------------------------------------------------------
constexpr unsigned IDS_CAPTION_FIND_PINHOLE = 10203;
constexpr unsigned IDS_CAPTION_POWER_CALIBRATION = 10804;
constexpr unsigned IDS_CAPTION_OPTIONS = 11106;
constexpr unsigned IDS_CAPTION_CUSTOMIZE = 11210;
constexpr unsigned IDS_CAPTION_SECMOM_SETUP = 12102;
constexpr unsigned IDS_CAPTION_MULTI_FOCUS = 12704;
constexpr unsigned IDS_CAPTION_STATISTICS = 13203;
constexpr unsigned IDS_CAPTION_ACCESSORIES = 13800;

// ---- Help texts of the property-grid rows (the number is the row id) -----------------------
constexpr unsigned IDS_HELP_ALIGN_ZOOM = 15000;
constexpr unsigned IDS_HELP_ALIGN_PINHOLE = 15001;
constexpr unsigned IDS_HELP_ALIGN_PLANE = 15002;
constexpr unsigned IDS_HELP_ALIGN_WIDTH = 15003;
constexpr unsigned IDS_HELP_ALIGN_DELAY = 15005;
constexpr unsigned IDS_HELP_ALIGN_GAIN = 15007;
constexpr unsigned IDS_HELP_ALIGN_PD_PLOT = 15009;
constexpr unsigned IDS_HELP_ALIGN_FIND_PINHOLE = 15013;
constexpr unsigned IDS_HELP_ALIGN_CALIBRATE = 15014;
constexpr unsigned IDS_HELP_ALIGN_PD_RESET = 15015;
constexpr unsigned IDS_HELP_ALIGN_LARGE_FONT = 15016;
constexpr unsigned IDS_HELP_ALIGN_PROFILE_PLOT = 15017;
constexpr unsigned IDS_HELP_ALIGN_CLOSE = 15018;
constexpr unsigned IDS_HELP_PROP_2D_SELECT = 15050;
constexpr unsigned IDS_HELP_PROP_CURSOR = 15051;
constexpr unsigned IDS_HELP_PROP_DISPLAY_SELECT = 15053;
constexpr unsigned IDS_HELP_PROP_DATA_SELECT = 15054;
constexpr unsigned IDS_HELP_PROP_3D_PLOT = 15055;
constexpr unsigned IDS_HELP_PROP_MOVE_LENS = 15056;
constexpr unsigned IDS_HELP_PROP_CLOSE = 15057;
constexpr unsigned IDS_HELP_PT_MODE = 15100;
constexpr unsigned IDS_HELP_PT_OPTION = 15101;
constexpr unsigned IDS_HELP_PT_FILTER = 15102;
constexpr unsigned IDS_HELP_PT_AUX = 15103;
constexpr unsigned IDS_HELP_PT_CURSOR = 15104;
constexpr unsigned IDS_HELP_PT_DISTANCE = 15105;
constexpr unsigned IDS_HELP_PT_HOURS = 15107;
constexpr unsigned IDS_HELP_PT_MINUTES = 15108;
constexpr unsigned IDS_HELP_PT_START = 15109;
constexpr unsigned IDS_HELP_PT_FULL_SCALE = 15110;
constexpr unsigned IDS_HELP_PT_CLOSE = 15111;
constexpr unsigned IDS_HELP_SM_WIDTH = 15152;
constexpr unsigned IDS_HELP_SM_DELAY = 15154;
constexpr unsigned IDS_HELP_SM_GAIN = 15156;
constexpr unsigned IDS_HELP_SM_TRUNCATION = 15158;
constexpr unsigned IDS_HELP_SM_NOISE_CLIP = 15159;
constexpr unsigned IDS_HELP_SM_DIAMETER = 15160;
constexpr unsigned IDS_HELP_SM_BKGND_SUB = 15161;
constexpr unsigned IDS_HELP_SM_SETUP = 15162;
constexpr unsigned IDS_HELP_SM_UPDATE = 15163;
constexpr unsigned IDS_HELP_SM_CLOSE = 15164;
constexpr unsigned IDS_HELP_TEXT_CLOSE = 15180;

// ---- Status panes: formats of info texts, "pane text\ntool tip" ----------------------------
constexpr unsigned IDS_PANE_BAUD = 20130;        // %s baud rate
constexpr unsigned IDS_PANE_OPTICS = 20131;      // %s focal length, %s wavelength
constexpr unsigned IDS_PANE_HEAD = 20132;        // %s head serial, %s head serial
constexpr unsigned IDS_PANE_LENS = 20133;        // %s type, %s name, %s next word, %s serial
constexpr unsigned IDS_PANE_DETECTOR = 20134;    // %s type, %s type, %s min nm, %s max nm, %s serial
constexpr unsigned IDS_PANE_SPWTS = 20135;       // %s "Sp.Wts.On" / "Sp.Wts.Off"
constexpr unsigned IDS_PANE_ALIGNED = 20136;     // %s "OK" / "OUT", %s "" / "Not"
constexpr unsigned IDS_PANE_WAVELENGTH = 20137;  // %s wavelength
constexpr unsigned IDS_PANE_CLIP = 20138;        // %s low clip %, %s high clip %
constexpr unsigned IDS_PANE_LENSPOS = 20139;     // %s lens position

// ---- Framework strings ---------------------------------------------------------------------
constexpr unsigned IDS_DOC_TEMPLATE = 128;    // the document template's strings
constexpr unsigned IDS_APP_TITLE = 57344;     // AFX_IDS_APP_TITLE
constexpr unsigned IDS_IDLE_MESSAGE = 57345;  // AFX_IDS_IDLEMESSAGE
constexpr unsigned IDS_INDICATOR_CAPS = 59137;
constexpr unsigned IDS_INDICATOR_NUM = 59138;
constexpr unsigned IDS_INDICATOR_SCRL = 59139;

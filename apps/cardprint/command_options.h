// What each subcommand was asked to do, as the command line gave it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "picture_fit.h"

namespace cardprint {

// "-" for a file names standard output (or input), as for most tools.
inline bool NamesStandardStream(const std::string& path) { return path == "-"; }

struct CommonOptions {
  std::string root;  // "" = CARDPRINT_ROOT, else the per-user state directory
  bool clockScaleGiven = false;  // --clock-scale was given: the clock runs as told, whatever the printer
};

// How much faster than real time the clock runs for a virtual printer, whose panels take no time, when
// --clock-scale does not say: the monitor's waits for a real printer's panels then pass in moments.
inline constexpr double kVirtualClockScale = 200;

enum class OnError { Ask, Cancel, Wait };

struct JobOptions {
  std::string printer;               // "" = the default printer
  std::vector<std::string> settings; // FIELD=VALUE, after the document's own
  std::optional<int> copies;
  std::optional<short> orientation;  // 1 portrait, 2 landscape
  std::string dataFile;              // CSV: one card per row
  std::optional<int> rows;           // only the data file's first rows
  std::vector<std::string> documents;
  PictureFit pictureFit = PictureFit::Contain;  // how a picture given as a page takes the page
  bool pictureFitGiven = false;                  // --fit: there must be such a picture
};

// Who answers the printer's message boxes.
struct ErrorAnswers {
  OnError onError = OnError::Ask;  // Ask on a terminal; otherwise Cancel unless told to wait
  bool onErrorGiven = false;
  int waitSeconds = 0;
};

struct PrintOptions {
  JobOptions job;
  ErrorAnswers answers;
  bool quiet = false;
  bool json = false;  // one JSON object per card printed, instead of the summary and the picture paths
};

// The printer is asked only for its ribbon, at a job start, when no job start has told it yet.
struct StreamOptions {
  JobOptions job;
  ErrorAnswers answers;
  std::string output;
};

// Rows of a data file that preview reads unless told.
inline constexpr int kPreviewRows = 3;

// The job is spooled and read back as the virtual printer reads it; it never reaches the printer.
struct PreviewOptions {
  JobOptions job;
  ErrorAnswers answers;
  std::string outDir;
  bool force = false;  // a folder that holds things already: its cards are replaced
};

struct StatusOptions {
  std::string printer;
  bool json = false;
};

struct DecodeOptions {
  std::string stream;
  std::string outDir;
  bool force = false;  // a folder that holds things already: its cards are replaced
};

struct RequestOptions {
  std::string printer;
  std::string text;
};

struct SettingsOptions {
  std::string printer;
  std::string action;  // show, set, reset
  std::vector<std::string> assignments;
};

// cardprint properties document|device: the commands in the order given (short forms turned into commands).
struct SheetOptions {
  bool device = false;               // the device sheet instead of the document sheet
  std::string printer;
  std::vector<std::string> commands;  // front-end commands: "ITEM=OPTION", "push ITEM", "click 1605", ...
  bool shortFormsOnly = true;        // only --select/--push/--ext: the sheet closes with OK after them
  bool interactive = false;          // then read commands from the terminal
  std::string pictures;              // folder for a picture of every dialog and sheet shown
  bool apply = false;                // store the result as the printer's default
};

struct JobsOptions {
  std::string printer;
  std::optional<unsigned> deleteId;
  bool json = false;
};

struct PrintersOptions {
  bool json = false;
  bool add = false;
  bool remove = false;
  bool makeDefault = false;  // printers default NAME
  std::string name;
  std::string port;
  std::string device;
};

struct PrinterOptions {
  std::string action;  // state, set, fault, button, serve
  std::string faultCode;
  std::string assignment;  // set: KEY=VALUE of a state field
  std::string printer;  // state, fault, button: the virtual printer behind this printer's port
  std::string socket;   // serve: where to serve; otherwise the server to reach
  int faultAfter = 0;
};

}  // namespace cardprint

// The printer's persistent state and its faults, with their text form (state file, control).
#pragma once

#include <array>
#include <string>
#include <vector>

namespace vprinter {

struct PrinterState {
  unsigned ribbonCode = 2;      // YMCKO
  long ribbonRemaining = 200;   // prints left on the ribbon
  std::string model = "Tessel 5600 V1.07 0iD";
  bool encoderPresent = true;
  long hopperCards = -1;        // cards in the hopper; -1: the hopper never runs out
  long offsetFrontX = 0;
  long offsetFrontY = 0;
  long offsetBackX = 0;
  long offsetBackY = 0;
  bool singleFeed = false;
  std::string serial = "QT5600-0001234";
  std::string headResistance = "1250";
  std::string firmwareVersion = "1.07";
  std::array<std::string, 3> readTracks;  // what the encoder reads back from a card, tracks 1..3
  std::vector<unsigned> cleaningSequence{1, 4, 16};  // action bit sets of the cleaning dialogue
  bool strict = false;          // unknown commands and bad arguments raise errors 10 and 40
  unsigned long panelsPrinted = 0;
  unsigned nextCard = 1;        // number of the next card taken from the hopper
  // The card taken from the hopper and not yet out (0: none). One still there when a job begins and the
  // printer does not hold it was left by a program stopped in the middle of it.
  unsigned cardInPrinter = 0;
  unsigned long cardInPrinterJob = 0;  // the spooler's job it was taken for (0: none known)
  unsigned panelTimeMs = 0;     // print time per panel (0: none)
  bool panelPictures = false;   // a picture of every printed panel beside each side's composite
  // Encoder configuration as last received.
  long encoderPosition = 0;     // &W
  long encoderCoercivity = 1;   // &C
  std::array<long, 3> density{210, 75, 210};
  std::array<std::string, 3> writeFormat{"A", "B", "C"};
  std::array<std::string, 3> readFormat{"Q", "R", "S"};
  unsigned long firmwareDownloads = 0;
  unsigned long lastFirmwareSize = 0;
};

struct Faults {
  int error = 0;             // standing error code (0: none); cleared by the button
  int pendingError = 0;      // raised when the printer takes a card after pendingAfterCards more
  long pendingAfterCards = 0;
  bool silent = false;       // no answer at all
  bool garbled = false;      // answers are neither ACK nor NAK
  bool statusUnreadable = false;
  unsigned long shortWrites = 0;  // most bytes one write takes (0: all)
  // Faults of the line rather than of the printer: the button leaves them as they are.
  unsigned statusBits = 0;         // added to every status byte the port reports
  unsigned long garbleEvery = 0;   // every n-th answer is garbled (0: none)
  unsigned long answerDelayMs = 0; // an answer is there to read only this long after it was asked for
  bool unplugged = false;          // the port is gone: writes, reads and the status fail
};

// A fault armed to strike at a chosen point of the stream. Kept by the running printer only (not in the
// state file); the button leaves it armed, striking disarms it.
struct FaultTrigger {
  int code = 0;             // the error raised, 1..99 (0 with unplug, garble or stall)
  bool unplug = false;      // the port disappears instead
  bool garble = false;      // or the next answer is garbled (the command itself runs)
  bool stall = false;       // or the port takes nothing more until the stall is ended (a busy printer)
  std::string mnemonic;     // at the occurrence-th command with this mnemonic from now ("IS", "MO", "&E*") ...
  long occurrence = 1;
  long image = 0;           // ... or, when above 0, inside the image-th image block from now,
  long afterBytes = 0;      //     once that many of its data bytes are read
  long clearsAfterMs = -1;  // the error clears by itself this long after it stood (-1: only the button)
};
// An error at the occurrence-th command with the mnemonic, or inside the image-th image block after afterBytes.
FaultTrigger ErrorAtCommand(int code, const std::string& mnemonic, long occurrence = 1, long clearsAfterMs = -1);
FaultTrigger ErrorInImage(int code, long image, long afterBytes, long clearsAfterMs = -1);
// "error 51 at IS 2 clears-after 5000", "unplug in-image 3 after 4000": the control language's form.
std::string TriggerText(const FaultTrigger& trigger);

// Names of every settable field, in the order StateText lists them.
std::vector<std::string> StateKeys();
// "key=value" lines of every field of both records.
std::string StateText(const PrinterState& state, const Faults& faults);
bool GetStateField(const PrinterState& state, const Faults& faults, const std::string& key,
                   std::string* value);
// Sets one field from its text; false with *error (nothing changed) on an unknown key or bad value.
bool SetStateField(PrinterState* state, Faults* faults, const std::string& key,
                   const std::string& value, std::string* error);
// Reads "key=value" lines; unknown keys and bad values are reported in *error and skipped.
bool ParseStateText(const std::string& text, PrinterState* state, Faults* faults, std::string* error);

}  // namespace vprinter

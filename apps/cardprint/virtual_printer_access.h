// The virtual printer behind a printer's port, reached the way the port reaches it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "printer_connection.h"
#include "printer_requests.h"  // kFileAnswersNothing

namespace cardprint {

struct PrinterDevice {
  std::string port;
  std::string device;    // "sim:", "sim:unix:PATH", "usblp:...", "file:..."
  std::string stateDir;  // "sim:": where the printer keeps its state and card pictures
  std::string socket;    // "sim:unix:PATH": the PATH where the printer is served
  bool IsVirtual() const { return !stateDir.empty() || !socket.empty(); }
  // A file takes jobs and answers nothing: no status, ribbon or encoder.
  bool IsFile() const { return device.rfind("file:", 0) == 0; }
};

bool FindPrinterDevice(const PrinterConnection& printer, PrinterDevice* out, std::string* error);

// <root>/virtual-printer: the state of the printer that "sim:" ports use.
std::string VirtualPrinterStateDir();

// Numbers of the cards whose folders the printer has written (cards/NNNN).
std::set<unsigned> CardFolders(const std::string& stateDir);

struct CardResult {
  unsigned finished = 0;
  unsigned rejected = 0;
  std::vector<std::string> pictures;  // front.png and back.png of the finished cards
  std::vector<std::size_t> firstPicture;  // per finished card, in order: where its pictures begin
  unsigned others = 0;                // cards of other jobs, or of none
  std::set<unsigned long> otherJobs;  // the jobs those were known to be for
};
// The cards of job `job` written since `before` was taken, in card order; the printer notes every card's job.
CardResult NewCards(const std::string& stateDir, const std::set<unsigned>& before, unsigned long job);

// The device as a port bound to it names it ("sim:", "sim:unix:PATH", ...).
PrinterDevice DeviceOfAddress(const std::string& port, const std::string& address);
// The root's own virtual printer, the one "sim:" ports use.
PrinterDevice RootVirtualPrinter();

// One control line ("button", "error 4", "state", ...) on a virtual printer: the one this process's "sim:"
// ports use, or the server of a "sim:unix:" port. false with the refusal or the reason in *reply.
bool ControlPrinter(const PrinterDevice& device, const std::string& line, std::string* reply);

}  // namespace cardprint

/*
 * Brings up the print path step by step; the first step that fails leaves its reason in error_,
 * which ok() reads, and the later ones are skipped. Despooling starts last, once the printer is
 * held and its ribbon is set.
 */
#include "print_setup.h"

#include "host/spooler.h"
#include "platform/port/sim_access.h"
#include "virtual_printer/printer.h"

namespace endtoend {

PrintSetup::PrintSetup() {
  if (!host::EnsureDefaultPrinter()) {
    error_ = "the default printer could not be made in " + root_.path();
    return;
  }
  if (host::PortDevice("USB001") != "sim:") {
    error_ = "the default printer's port is not on the in-process virtual printer";
    return;
  }
  printer_ = port::InProcessPrinter();
  if (printer_ == nullptr) {
    error_ = "this build has no in-process virtual printer";
    return;
  }
  std::string reason;
  if (!printer_->SetField("ribbon-remaining", std::to_string(kRibbonPrints), &reason)) {
    error_ = "the virtual printer refused a full ribbon: " + reason;
    return;
  }
  if (!StartDespooling()) error_ = "the spooler could not start";
}

PrintSetup::~PrintSetup() {
  // Despooling is stopped before the printer it feeds is let go.
  StopDespooling();
  // The printer keeps its state in the root: it goes before the root does.
  printer_.reset();
}

unsigned long PrintSetup::CardsOut() const { return printer_ != nullptr ? printer_->CardsOut() : 0; }

std::optional<vprinter::PrintedCard> PrintSetup::LastCard() const {
  if (printer_ == nullptr) return std::nullopt;
  return printer_->LastCard();
}

void PrintSetup::StopDespooling() {
  // spooling_ makes a repeated stop do nothing, also in the destructor after a constructor that
  // returned early.
  if (spooling_) host::StopSpooler();
  spooling_ = false;
}

bool PrintSetup::StartDespooling() {
  if (!spooling_) spooling_ = host::StartSpooler();
  return spooling_;
}

}  // namespace endtoend

// Fixture of the integration tests: a fresh system root whose port USB001 is bound to a virtual printer of
// the test's own, served on a socket so the test holds it while ports come and go; the clock sped up.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "scripted_user_scope.h"
#include "temp_system_root.h"
#include "virtual_printer/printer.h"
#include "virtual_printer/server.h"
#include "win/types.h"

namespace monitortest {

class ServedPrinterTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Spools `bytes` as one RAW job on the printer and returns its id.
  DWORD Spool(const std::string& bytes, const char16_t* document = u"Card");

  testsupport::TempSystemRoot root_;
  testsupport::ScriptedUserScope user_;
  std::string printerName_;
  std::u16string printer_;
  std::shared_ptr<vprinter::VirtualPrinter> device_;
  std::unique_ptr<vprinter::SocketServer> server_;
  std::thread serving_;
};

}  // namespace monitortest

#include <thread>

#include "platform/port/sim_access.h"
#include "tests/port/port_fixture.h"
#include "virtual_printer/printer.h"
#include "virtual_printer/server.h"

namespace {

std::shared_ptr<vprinter::VirtualPrinter> Printer() {
  auto printer = port::InProcessPrinter();
  EXPECT_NE(printer, nullptr);
  return printer;
}

TEST_F(PortTest, StatusCodesGiveTheVirtualPrintersStatusByte) {
  HANDLE h = OpenBound("USB001", "sim:");
  auto printer = Printer();
  std::uint8_t expected = 0;
  ASSERT_TRUE(printer->Status(&expected));
  EXPECT_EQ(expected, 0x18);
  for (DWORD code : {IOCTL_USBPRINT_GET_LPT_STATUS, IOCTL_PAR_QUERY_INFORMATION}) EXPECT_EQ(Status(h, code), expected);

  printer->RaiseError(4);
  ASSERT_TRUE(printer->Status(&expected));
  EXPECT_NE(expected, 0x18);
  ASSERT_TRUE(Start(h));  // asked during a job too
  for (DWORD code : {IOCTL_USBPRINT_GET_LPT_STATUS, IOCTL_PAR_QUERY_INFORMATION}) EXPECT_EQ(Status(h, code), expected);

  printer->SetStatusUnreadable(true);
  SetLastError(0xDEAD);
  EXPECT_EQ(Status(h, IOCTL_USBPRINT_GET_LPT_STATUS), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
  printer->SetStatusUnreadable(false);
  printer->PressButton();
  EXPECT_EQ(Status(h, IOCTL_USBPRINT_GET_LPT_STATUS), 0x18);
  EXPECT_TRUE(table_.pfnEndDocPort(h));
  EXPECT_TRUE(table_.pfnClosePort(h));
}

TEST_F(PortTest, TheVirtualPrinterAnswersAndMayTakeFewerBytes) {
  HANDLE h = OpenBound("USB001", "sim:");
  auto printer = Printer();
  ASSERT_TRUE(Start(h));
  BYTE answer[256];
  DWORD got = 99;
  EXPECT_TRUE(table_.pfnReadPort(h, answer, sizeof answer, &got));  // nothing said yet
  EXPECT_EQ(got, 0u);
  DWORD taken = 0;
  // The printer gives a data answer once it is asked for its state.
  ASSERT_TRUE(Write(h, "\x1bV\r\x1b" "E 2\r", &taken));
  EXPECT_EQ(taken, 8u);
  ASSERT_TRUE(table_.pfnReadPort(h, answer, sizeof answer, &got));
  ASSERT_GT(got, 0u) << ::testing::PrintToString(printer->Transcript());
  EXPECT_EQ(answer[got - 1], 0x06);  // a data answer ends with ACK

  printer->SetShortWrites(2);
  ASSERT_TRUE(Write(h, "\x1bV\r", &taken));
  EXPECT_EQ(taken, 2u);
  printer->SetShortWrites(0);
  ASSERT_TRUE(Write(h, "\r", &taken));
  EXPECT_TRUE(table_.pfnEndDocPort(h));
  EXPECT_TRUE(table_.pfnClosePort(h));
}

TEST_F(PortTest, TheServerPortWorksAndFailsCleanlyWhenTheServerGoes) {
  const std::string socket = dir_ + "/printer.sock";
  auto printer = std::make_shared<vprinter::VirtualPrinter>(vprinter::PrinterOptions{});
  auto server = std::make_unique<vprinter::SocketServer>(printer);
  std::string error;
  ASSERT_TRUE(server->Listen(socket, &error)) << error;
  std::thread serving([&] { server->Run(); });

  HANDLE h = OpenBound("USB002", "sim:unix:" + socket);
  ASSERT_TRUE(Start(h)) << GetLastError();
  EXPECT_EQ(Status(h, IOCTL_USBPRINT_GET_LPT_STATUS), 0x18);
  DWORD taken = 0;
  ASSERT_TRUE(Write(h, "\x1bV\r", &taken));
  EXPECT_EQ(taken, 3u);

  server->Stop();
  serving.join();
  server.reset();
  SetLastError(0xDEAD);
  BOOL wrote = Write(h, "\x1bV\r", &taken);
  BOOL wroteAgain = Write(h, "\x1bV\r", &taken);
  EXPECT_FALSE(wrote && wroteAgain);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  EXPECT_TRUE(table_.pfnEndDocPort(h));
  SetLastError(0xDEAD);
  EXPECT_FALSE(Start(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  EXPECT_TRUE(table_.pfnClosePort(h));
}

// The root's printer is one printer for every program. A job begun on the printer this program holds
// open takes up what another program's instance of it left: the card numbering, and a card left inside
// unfinished, which comes out rejected as the job it was taken for; a card of its own that the other
// program dealt with meanwhile is forgotten, never written again.
TEST_F(PortTest, AJobTakesUpWhatAnotherProgramLeftOnTheRootsPrinter) {
  HANDLE h = OpenBound("USB001", "sim:");
  auto printer = Printer();  // held all along, as a long-running program holds it
  const std::string cards = printer->StateDir() + "/cards/";
  const auto otherProgram = [&](unsigned long job, const std::string& commands) {
    vprinter::PrinterOptions options;
    options.stateDir = printer->StateDir();
    vprinter::VirtualPrinter other(options);
    other.BeginJob(job);
    other.Send(commands);
  };
  std::string error;
  ASSERT_TRUE(printer->SetField("next-card", "5", &error)) << error;
  otherProgram(3, "\x1bMI\r");  // takes card 5 and stops there
  DWORD taken = 0;
  ASSERT_TRUE(Start(h, 9));
  ASSERT_TRUE(Write(h, "\x1bMI\r\x1bMO\r\x1bMI\r", &taken));  // card 6 out, card 7 left inside
  EXPECT_TRUE(table_.pfnEndDocPort(h));
  EXPECT_EQ(FileText(cards + "0005/card.txt").rfind("card 5 rejected\njob: 3\n", 0), 0u) << FileText(cards + "0005/card.txt");
  EXPECT_EQ(FileText(cards + "0006/card.txt").rfind("card 6 finished\njob: 9\n", 0), 0u) << FileText(cards + "0006/card.txt");

  otherProgram(10, "\x1bMI\r\x1bMO\r");  // finds card 7 left inside: rejected; prints card 8
  ASSERT_TRUE(Start(h, 11));
  ASSERT_TRUE(Write(h, "\x1bMO\r\x1bMI\r\x1bMO\r", &taken));  // nothing inside to put out; card 9
  EXPECT_TRUE(table_.pfnEndDocPort(h));
  EXPECT_EQ(FileText(cards + "0007/card.txt").rfind("card 7 rejected\njob: 9\n", 0), 0u) << FileText(cards + "0007/card.txt");
  EXPECT_EQ(FileText(cards + "0008/card.txt").rfind("card 8 finished\njob: 10\n", 0), 0u);
  EXPECT_EQ(FileText(cards + "0009/card.txt").rfind("card 9 finished\njob: 11\n", 0), 0u);
  EXPECT_EQ(printer->State().nextCard, 10u);
  EXPECT_EQ(printer->State().cardInPrinter, 0u);
  EXPECT_TRUE(table_.pfnClosePort(h));
}

}  // namespace

namespace {

TEST_F(PortTest, ControlLinesReachThePrinterBehindTheSimPort) {
  HANDLE h = OpenBound("USB001", "sim:");
  std::string reply;
  ASSERT_TRUE(host::ControlVirtualPrinter("error 4", &reply)) << reply;
  EXPECT_NE(Status(h, IOCTL_USBPRINT_GET_LPT_STATUS), 0x18);
  ASSERT_TRUE(host::ControlVirtualPrinter("button", &reply)) << reply;
  EXPECT_EQ(Status(h, IOCTL_USBPRINT_GET_LPT_STATUS), 0x18);
  EXPECT_FALSE(host::ControlVirtualPrinter("no such verb", &reply));
  EXPECT_TRUE(table_.pfnClosePort(h));
}

}  // namespace

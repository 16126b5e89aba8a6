// The monitor's table, the list of open ports, opening and closing.
#include <gtest/gtest.h>

#include "monitor/open_ports.h"
#include "monitor/port_record.h"
#include "tests/monitor/monitor_fixture.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace monitortest {
namespace {

using cardmonitor::PortRecord;

class OpenPortsTest : public MonitorTest {};

// A null entry is how the table says that a function is not offered. In particular, ports are
// opened through pfnOpenPortEx, which is handed the lower monitor's table, and not through
// pfnOpenPort.
TEST_F(OpenPortsTest, TableHasTheMonitorsEntriesOnly) {
  EXPECT_EQ(table_.pfnEnumPorts, nullptr);
  EXPECT_EQ(table_.pfnOpenPort, nullptr);
  EXPECT_NE(table_.pfnOpenPortEx, nullptr);
  EXPECT_NE(table_.pfnStartDocPort, nullptr);
  EXPECT_NE(table_.pfnWritePort, nullptr);
  EXPECT_NE(table_.pfnReadPort, nullptr);
  EXPECT_NE(table_.pfnEndDocPort, nullptr);
  EXPECT_NE(table_.pfnClosePort, nullptr);
  EXPECT_EQ(table_.pfnAddPort, nullptr);
  EXPECT_EQ(table_.pfnAddPortEx, nullptr);
  EXPECT_EQ(table_.pfnConfigurePort, nullptr);
  EXPECT_EQ(table_.pfnDeletePort, nullptr);
  EXPECT_NE(table_.pfnGetPrinterDataFromPort, nullptr);
  EXPECT_EQ(table_.pfnSetPortTimeOuts, nullptr);
  EXPECT_EQ(table_.pfnXcvOpenPort, nullptr);
  EXPECT_EQ(table_.pfnXcvDataPort, nullptr);
  EXPECT_EQ(table_.pfnXcvClosePort, nullptr);
}

TEST_F(OpenPortsTest, RecordHoldsNamesAndTheLowerTable) {
  PortRecord* r = Open(u"USB001", u"Card Printer");
  ASSERT_NE(r, nullptr);
  // The port name lies directly behind the record, so the two share one block of memory and the
  // name lives exactly as long as the record.
  EXPECT_EQ(reinterpret_cast<BYTE*>(r->portName), reinterpret_cast<BYTE*>(r) + sizeof(PortRecord));
  EXPECT_EQ(std::u16string(r->portName), u"USB001");
  EXPECT_EQ(std::u16string(r->printerName), u"Card Printer");
  EXPECT_EQ(r->lowerMonitor.pfnWritePort, FakeTable()->pfnWritePort);
  EXPECT_NE(r->lowerPort, nullptr);
  EXPECT_EQ(r->flags, 0u);
  EXPECT_EQ(Fake().opens, 1);
}

// Names are compared without regard to case. The second open is refused before the lower port is
// touched, which is why the fake still counts one open.
TEST_F(OpenPortsTest, SameNameInOtherCaseIsBusy) {
  ASSERT_NE(Open(u"usb001"), nullptr);
  SetLastError(12345);
  EXPECT_EQ(Open(u"USB001"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  EXPECT_EQ(Fake().opens, 1);
  EXPECT_EQ(cardmonitor::OpenPortCount(), 1u);
}

// The kind is read from the name once, at open, by its capital-letter prefix.
TEST_F(OpenPortsTest, PortKindComesFromTheNameInCapitals) {
  const struct {
    const char16_t* name;
    bool usb;
    bool file;
  } cases[] = {
      {u"USB001", true, false}, {u"USB", true, false},    {u"usb002", false, false}, {u"FILE:", false, true},
      {u"file1:", false, false}, {u"FIL", false, false},   {u"LPT1:", false, false},  {u"", false, false},
  };
  // The ports stay open until TearDown, so a name added to the cases must differ from the others
  // in more than case, or its open is refused.
  for (const auto& c : cases) {
    PortRecord* r = Open(c.name);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(cardmonitor::IsUsbPort(r), c.usb) << testing::PrintToString(std::u16string(c.name));
    EXPECT_EQ(cardmonitor::IsFilePort(r), c.file) << testing::PrintToString(std::u16string(c.name));
  }
}

// A failed open of the lower port must take the record off the list again, or the name would stay
// busy. The fake counts the failed attempt too, hence 2 at the end.
TEST_F(OpenPortsTest, RefusedOpenLeavesNoRecordAndCanBeTriedAgain) {
  Fake().openFails = true;
  EXPECT_EQ(Open(u"USB001"), nullptr);
  EXPECT_EQ(cardmonitor::OpenPortCount(), 0u);
  Fake().openFails = false;
  SetLastError(12345);
  EXPECT_NE(Open(u"USB001"), nullptr);
  EXPECT_EQ(Fake().opens, 2);
}

// Closing the middle one shows that the list closes the gap and keeps its order: the third port
// moves from index 2 to 1.
TEST_F(OpenPortsTest, ClosingOneOfThreeKeepsTheOthersInOrder) {
  PortRecord* a = Open(u"USB001");
  PortRecord* b = Open(u"USB002");
  PortRecord* c = Open(u"USB003");
  EXPECT_TRUE(table_.pfnClosePort(b));
  // The closed record is gone, so it must leave the fixture's list before TearDown closes what is
  // on it.
  opened_ = {a, c};
  EXPECT_EQ(Fake().closes, 1);
  ASSERT_EQ(cardmonitor::OpenPortCount(), 2u);
  EXPECT_EQ(cardmonitor::OpenPortAt(0), a);
  EXPECT_EQ(cardmonitor::OpenPortAt(1), c);
  // The name is free again.
  EXPECT_NE(Open(u"usb002"), nullptr);
}

TEST_F(OpenPortsTest, MissingPrinterNameAndEmptyPortName) {
  HANDLE first = nullptr;
  HANDLE second = nullptr;
  std::u16string empty;
  // The table is called directly because Open always passes a printer name.
  ASSERT_TRUE(table_.pfnOpenPortEx(empty.data(), nullptr, &first, FakeTable()));
  // An empty name never matches an open one.
  ASSERT_TRUE(table_.pfnOpenPortEx(empty.data(), nullptr, &second, FakeTable()));
  // These handles did not come through Open, so they are listed by hand for TearDown to close.
  opened_ = {static_cast<PortRecord*>(first), static_cast<PortRecord*>(second)};
  // A missing printer name is kept as null and not turned into an empty string, so code that reads
  // it has to check first.
  EXPECT_EQ(static_cast<PortRecord*>(first)->printerName, nullptr);
}

}  // namespace
}  // namespace monitortest

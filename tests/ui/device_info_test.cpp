// "Device Information" and "Single Feed Options" from the device page.
#include <fstream>
#include <iterator>

#include "tests/ui/device_fixture.h"
#include "ui/tools/device_info_dialog.h"
#include "win/user.h"

namespace {

// Plays a scripted user against a stub monitor: a test sets canned answers, opens the device page,
// pushes one item, and compares the texts in the dialog and the requests it sent. The dialog's
// script has to be queued before the item is pushed, because the dialog runs to its end inside
// that push. The page asks its own questions while it opens, so the sheet scripts call
// MarkRequests first and RequestsSinceMark then holds only what came after.
constexpr int kDeviceInfoItem = 4;
constexpr int kSingleFeedItem = 5;

// The first table entry whose code occurs in the model text wins, wherever the code stands in that
// text. A text with no known code, the empty one included, gives "No".
TEST(DeviceInfoTexts, SmartCardStationFollowsTheTableOrder) {
  const std::pair<const char*, const char16_t*> cases[] = {
      {"X1.0 0iD", u"Contact Encoder and MIFARE"},
      {"X1.0 0iF 0iB", u"Contact Encoder"},  // 0iB comes first in the table
      {"0iC", u"Contact Encoder and HID iCLASS"},
      {"V2 0iE", u"Contact Station"},
      {"0iH", u"MIFARE contactless"},
      {"0iF", u"HID iCLASS"},
      {"Tessel 5600 V1.07", u"No"},
      {"", u"No"},
  };
  for (const auto& [model, station] : cases) EXPECT_EQ(cardprops::SmartCardStation(model), station) << model;
}

// A leading "!" is skipped and reading stops at the first character that is not a digit, so "12ab"
// gives 12 without any blank. No digits give 0, and a number too large for 32 bits stays at
// 4294967295 instead of wrapping.
TEST(DeviceInfoTexts, PanelCountIsTheNumberBeforeTheFirstBlank) {
  const std::pair<const char*, const char16_t*> cases[] = {
      {"!1234 5", u"1234"}, {"987", u"987"}, {"!", u"0"}, {"12ab", u"12"},
      {"", u"0"},           {"99999999999 1", u"4294967295"},
  };
  for (const auto& [answer, shown] : cases) EXPECT_EQ(cardprops::PanelCountText(answer), shown) << answer;
}

class DeviceInfoTest : public DeviceSheetTest {
 protected:
  // Copies of the field texts, taken while the dialog is open. All of them stay empty if the
  // dialog never runs.
  struct Seen {
    std::u16string model, serial, head, encoder, station, ribbon, remaining, panels;
  };
  Seen Open() {
    Seen seen;
    user_.PushDialog([&](host::DialogSession& d) {
      EXPECT_EQ(d.TemplateId(), 124);
      // Filled by position, so the control numbers follow the order of Seen's members, not their
      // own.
      seen = Seen{d.Text(1334), d.Text(1335), d.Text(1339), d.Text(1336),
                  d.Text(1337), d.Text(1332), d.Text(1333), d.Text(1338)};
      EXPECT_TRUE(d.Control(1334).readOnly);
      EXPECT_TRUE(d.Click(1605));
    });
    ShowDevice([&](host::SheetSession& sheet) {
      MarkRequests();
      // Button 1605 ends the dialog as a cancel; -2 here would mean that no dialog ran.
      EXPECT_EQ(PushDialogItem(sheet, kDeviceInfoItem), IDCANCEL);
      sheet.Cancel();
    });
    return seen;
  }
};

TEST_F(DeviceInfoTest, EveryFieldFromItsQuestion) {
  stubmon::Answer("\x1b!RIBBON\r", "2\x06");
  stubmon::Answer("\x1b!RIBLEN\r", "180\x06");
  stubmon::Answer("\x1b!V 20\r", "1\x06");
  stubmon::Answer("\x1bV\r", "X1.0 0iD\x06");
  stubmon::Answer("\x1b%SERIE\r", "QT5600-42\x06");
  stubmon::Answer("\x1b!V 15\r", "1250\x06");
  stubmon::Answer("\x1b!NL\r", "!1234 5\x06");
  Seen seen = Open();
  EXPECT_EQ(seen.model, u"X1.0 0iD");
  EXPECT_EQ(seen.station, u"Contact Encoder and MIFARE");
  EXPECT_EQ(seen.serial, u"QT5600-42");
  EXPECT_EQ(seen.head, u"1250");
  EXPECT_EQ(seen.encoder, u"Yes");
  EXPECT_EQ(seen.remaining, u"180");
  EXPECT_FALSE(seen.ribbon.empty());
  EXPECT_EQ(seen.panels, u"1234");
  // The whole list is compared, so a changed order, a repeated question or an extra one fails as
  // well.
  EXPECT_EQ(RequestsSinceMark(), (std::vector<std::string>{"\x1b!RIBBON\r", "\x1b!RIBLEN\r", "\x1b!V 20\r", "\x1bV\r",
                                                        "\x1b%SERIE\r", "\x1b!V 15\r", "\x1b!NL\r"}));
}

TEST_F(DeviceInfoTest, MissingAnswersLeaveTheirFieldsAsThePartSays) {
  stubmon::Answer("\x1b!V 20\r", "0\x06");
  stubmon::Answer("\x1bV\r", "X1.0 0iF 0iB");  // no ACK: no model text, but the station still shows
  stubmon::Answer("\x1b!V 15\r", "1250");
  Seen seen = Open();
  EXPECT_EQ(seen.encoder, u"No");
  EXPECT_EQ(seen.model, u"");
  EXPECT_EQ(seen.station, u"Contact Encoder");
  EXPECT_EQ(seen.serial, u"");
  EXPECT_EQ(seen.head, u"");
  // One blank is what an unanswered panel question leaves. With a manual ribbon the question is
  // not asked and the field stays empty.
  EXPECT_EQ(seen.panels, u" ");
  EXPECT_EQ(seen.ribbon, u"Unknown");
}

TEST_F(DeviceInfoTest, ManualRibbonAsksNothing) {
  ChangeStored([](card::CardSettings& s) { s.manualRibbon = 4; });
  Seen seen = Open();
  // Looks at all requests, not only those since the mark, so the page's own opening questions are
  // covered too.
  EXPECT_TRUE(stubmon::Requests().empty());
  EXPECT_EQ(seen.model, u"");
  EXPECT_EQ(seen.encoder, u"");
  EXPECT_EQ(seen.panels, u"");
}

class SingleFeedTest : public DeviceSheetTest {
 protected:
  void Run(host::ScriptedWindowUser::DialogScript script) {
    user_.PushDialog(std::move(script));
    ShowDevice([&](host::SheetSession& sheet) {
      MarkRequests();
      PushDialogItem(sheet, kSingleFeedItem);
      sheet.Cancel();
    });
  }
};

TEST_F(SingleFeedTest, StatusIsReadAndTheSwitchSent) {
  struct Case {
    const char* answer;
    const char16_t* status;
    int radio;
    const char* sent;
  };
  // The literals are split after \x1b because A is a hex digit and would otherwise be read as part
  // of the escape.
  for (const Case& c : {Case{"1\x06", u"Current Status : Enabled", 1323, "\x1b" "ATM 1\r"},
                        Case{"0\x06", u"Current Status : Disabled", 1322, "\x1b" "ATM 0\r"},
                        Case{"1", u"Current Status : Unknown", 1323, "\x1b" "ATM 1\r"},
                        Case{nullptr, u"Current Status : Unknown", 1322, "\x1b" "ATM 0\r"}}) {
    // Drops the answer of the case before; without this the nullptr case would still get one.
    stubmon::Reset();
    if (c.answer != nullptr) stubmon::Answer("\x1b" "ATM 1 1\r", c.answer);
    Run([&](host::DialogSession& d) {
      EXPECT_EQ(d.TemplateId(), 123);
      EXPECT_EQ(d.Text(1328), c.status);
      EXPECT_TRUE(d.Checked(1323));  // whatever the printer says
      EXPECT_TRUE(d.Click(c.radio));
      EXPECT_TRUE(d.Click(1));
    });
    EXPECT_EQ(RequestsSinceMark(), (std::vector<std::string>{"\x1b" "ATM 1 1\r", c.sent})) << c.sent;
  }
}

TEST_F(SingleFeedTest, CancelAndTheCloseBoxSendNothing) {
  stubmon::Answer("\x1b" "ATM 1 1\r", "1\x06");
  Run([](host::DialogSession& d) { EXPECT_TRUE(d.Click(2)); });
  Run([](host::DialogSession& d) { EXPECT_TRUE(d.CloseBox()); });
  std::vector<std::string> requests = RequestsSinceMark();
  // The status is asked as the dialog opens, so one request is expected even though no switch is
  // sent.
  EXPECT_EQ(requests, (std::vector<std::string>{"\x1b" "ATM 1 1\r"}));
}

TEST_F(SingleFeedTest, ManualRibbonSendsTheSwitchAsAToolJob) {
  ASSERT_TRUE(host::StartSpooler());
  ChangeStored([](card::CardSettings& s) { s.manualRibbon = 1; });
  Run([](host::DialogSession& d) {
    // Nothing is asked with a manual ribbon, so the label stands without a state after it.
    EXPECT_EQ(d.Text(1328), u"Current Status : ");
    EXPECT_TRUE(d.Click(1322));
    EXPECT_TRUE(d.Click(1));
  });
  EXPECT_TRUE(stubmon::Requests().empty());
  // The job reaches the port file through the spooler after the dialog has closed, so the file is
  // read only once the queue is empty.
  ASSERT_TRUE(host::WaitForQueueEmpty(kPrinter, 10000));
  EXPECT_EQ(stubmon::Documents(), (std::vector<std::string>{"VELDRIXATM"}));
  std::ifstream port(root_.path() + "/card-test.out", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(port)), std::istreambuf_iterator<char>()), "\x1b" "ATM 0\r");
}

}  // namespace

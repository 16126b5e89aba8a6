// "Encoder settings" and "Advanced settings" opened from the device page, worked by the scripted user.
#include <fstream>
#include <iterator>

#include "host/driver_files.h"
#include "tests/ui/device_fixture.h"
#include "win/user.h"

namespace {

// The two questions the device page asks when it opens. ConfigurationRequests drops requests equal
// to these strings, so they must match what the page sends byte for byte.
constexpr const char* kEncoderQuery = "\x1b!V 20\r";
constexpr const char* kModelQuery = "\x1bV\r";
constexpr int kEncoderItem = 1;

// Opens the dialogs through the real page and checks what reached the monitor and what was stored.
// In template 104, 1620 to 1622 are high, low and unchanged coercivity, 1623 and 1624 reversed and
// normal position, 1625 to 1627 ISO/JIS, JIS2 and AAMVA. 1603 opens the advanced dialog, template
// 105; 1604 restores defaults, 1605 cancels, and 1655 applies in the basic dialog, 1654 in the
// advanced one.
class EncoderDialogTest : public DeviceSheetTest {
 protected:
  // Gives answers that suit most tests here. The model reply decides which positions and tracks
  // are offered, so a test for another model answers kModelQuery again before it opens the page.
  void SetUp() override {
    DeviceSheetTest::SetUp();
    stubmon::Answer(kEncoderQuery, "1\x06");
    stubmon::Answer(kModelQuery, "Tessel 5600 V2.1\x06");
  }

  // Opens "Encoder settings" from the page with `script` acting on it, then closes the page with OK.
  void RunEncoderDialog(host::ScriptedWindowUser::DialogScript script) {
    // A null script means the caller has already queued its own dialogs. Scripts are used up in
    // the order they were pushed, so queuing an extra one here would upset that order.
    if (script) user_.PushDialog(std::move(script));
    ShowDevice([&](host::SheetSession& sheet) {
      PushDialogItem(sheet, kEncoderItem);
      sheet.Ok();
    });
  }

  // The requests made after the page's two questions.
  static std::vector<std::string> ConfigurationRequests() {
    // Keeps the order and also keeps empty strings, because an empty group still counts as a
    // request.
    std::vector<std::string> all = stubmon::Requests();
    std::vector<std::string> rest;
    for (const std::string& request : all) {
      if (request != kEncoderQuery && request != kModelQuery) rest.push_back(request);
    }
    return rest;
  }

  // Writes the first `bytes` bytes of the block, which must not exceed its size. Truncating first
  // matters when a shorter file follows a longer one: the old tail would otherwise make it look
  // whole. The stream closes on return, before a dialog reads the file.
  void WriteDataFile(const card::CardSettings& settings, std::size_t bytes) {
    std::ofstream out(host::DriverFilePath(host::DriverFile::DataFile), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&settings), static_cast<std::streamsize>(bytes));
  }
};

// Choosing JIS2 disables both position buttons, so no position command goes out. Each group
// travels as one request with its commands joined, which is why the write and read formats of
// track 1 share a string.
TEST_F(EncoderDialogTest, Jis2WithHighCoercivitySendsCoercivityAndTrackOne) {
  RunEncoderDialog([](host::DialogSession& d) {
    EXPECT_EQ(d.TemplateId(), 104);
    EXPECT_TRUE(d.Click(1626));  // JIS2
    EXPECT_FALSE(d.Enabled(1623));
    EXPECT_FALSE(d.Enabled(1624));
    EXPECT_TRUE(d.Enabled(1603));
    EXPECT_TRUE(d.Click(1620));  // High
    EXPECT_TRUE(d.Click(1655));
  });
  EXPECT_EQ(ConfigurationRequests(), (std::vector<std::string>{"\x1b&C 1\r", "\x1b&CDEW 1 A\r\x1b&CDER 1 Q\r"}));
  card::CardDevmode stored = Stored();
  EXPECT_EQ(stored.settings.encoder.type, 1);
  EXPECT_EQ(stored.settings.encoder.coercivity, 0);
  EXPECT_EQ(user_.Dialogs().back().result, IDOK);
}

// With JIS2 there is no position to send and coercivity 2 adds nothing, yet the first group still
// goes out as an empty request. The count stays at two.
TEST_F(EncoderDialogTest, Jis2WithoutCoercivityStillSendsTheEmptyFirstGroup) {
  ChangeStored([](card::CardSettings& s) {
    s.encoder.type = 1;
    s.encoder.coercivity = 2;
  });
  RunEncoderDialog([](host::DialogSession& d) { EXPECT_TRUE(d.Click(1655)); });
  EXPECT_EQ(ConfigurationRequests(), (std::vector<std::string>{"", "\x1b&CDEW 1 A\r\x1b&CDER 1 Q\r"}));
}

// Coercivity 2 leaves only the position in the first request. The second carries the fixed AAMVA
// formats although the tracks hold mode 4, and the stored modes must still be 4 afterwards.
TEST_F(EncoderDialogTest, AamvaSendsItsFixedFormatsAndKeepsTheTracks) {
  ChangeStored([](card::CardSettings& s) {
    s.encoder.type = 2;
    s.encoder.coercivity = 2;
    s.encoder.position = 1;
    for (auto& track : s.encoder.track) track.mode = 4;
  });
  RunEncoderDialog([](host::DialogSession& d) {
    EXPECT_TRUE(d.Checked(1627));
    EXPECT_FALSE(d.Enabled(1603));  // no advanced settings for AAMVA
    EXPECT_TRUE(d.Click(1655));
  });
  EXPECT_EQ(ConfigurationRequests(),
            (std::vector<std::string>{"\x1b&W 0\r", "\x1b&CDEW 1 A\r\x1b&CDER 1 Q\r\x1b&CDEW 2 B\r\x1b&CDER 2 R\r"
                                                    "\x1b&CDEW 3 c1\r\x1b&CDER 3 s1\r"}));
  for (const auto& track : Stored().settings.encoder.track) EXPECT_EQ(track.mode, 4);
}

// Button 1622 leaves the coercivity command out, so the first request is the position alone.
// Reversed is stored as 0 and sent as 1.
TEST_F(EncoderDialogTest, NoChangeReversedSendsThePositionAlone) {
  RunEncoderDialog([](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(1622));
    EXPECT_TRUE(d.Click(1623));
    EXPECT_TRUE(d.Click(1655));
  });
  std::vector<std::string> requests = ConfigurationRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], "\x1b&W 1\r");
  EXPECT_EQ(Stored().settings.encoder.position, 0);
}

// This model has one encoding position, so a stored 0 (reversed) is shown as normal and the
// reversed button stays disabled, even after switching to AAMVA and back to ISO/JIS. Apply then
// sends "W 0" and corrects the stored value to 1; following the old value would have sent "W 1".
TEST_F(EncoderDialogTest, FixedPositionModelEncodesTheNormalWay) {
  stubmon::Answer(kModelQuery, "Tessel 2600 V1\x06");
  ChangeStored([](card::CardSettings& s) { s.encoder.position = 0; });
  RunEncoderDialog([](host::DialogSession& d) {
    EXPECT_TRUE(d.Checked(1624));
    EXPECT_FALSE(d.Checked(1623));
    EXPECT_FALSE(d.Enabled(1623));
    EXPECT_TRUE(d.Click(1627));  // AAMVA enables Normal only
    EXPECT_FALSE(d.Enabled(1623));
    EXPECT_TRUE(d.Enabled(1624));
    EXPECT_TRUE(d.Click(1625));
    EXPECT_TRUE(d.Click(1655));
  });
  std::vector<std::string> requests = ConfigurationRequests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0], "\x1b&W 0\r");
  EXPECT_EQ(Stored().settings.encoder.position, 1);
}

// Eleven characters go into a field that holds nine: the first nine stay, and the two left over
// account for the two message boxes. The short text "<<" adds no box.
TEST_F(EncoderDialogTest, TextsLongerThanNineCharactersAreRefusedWithAMessage) {
  RunEncoderDialog([](host::DialogSession& d) {
    EXPECT_EQ(d.Text(1601), u"${");
    EXPECT_EQ(d.Text(1602), u"}$");
    EXPECT_TRUE(d.Replace(1601, u"ABCDEFGHIJK"));
    EXPECT_EQ(d.Text(1601), u"ABCDEFGHI");
    EXPECT_TRUE(d.Replace(1602, u"<<"));
    EXPECT_TRUE(d.Click(1600));  // macro processing off
    EXPECT_TRUE(d.Click(1655));
  });
  EXPECT_EQ(Box(user_.Boxes(), u"Start of data and End of data take at most 9 characters."), 2);
  card::EncoderSettings stored = Stored().settings.encoder;
  EXPECT_STREQ(stored.startOfData, "ABCDEFGHI");
  EXPECT_STREQ(stored.endOfData, "<<");
  EXPECT_EQ(stored.macroProcessing, 0);
}

// The two scripts serve the two pushes below in order, the first leaving by the Cancel button and
// the second by the close box. Both must return IDCANCEL and send nothing. The memcmp covers the
// whole encoder block, tracks included.
TEST_F(EncoderDialogTest, CancelAndTheCloseBoxChangeNothing) {
  card::CardDevmode before = Stored();
  user_.PushDialog([](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(1621));
    EXPECT_TRUE(d.Replace(1601, u"%%"));
    EXPECT_TRUE(d.Click(1605));
  });
  user_.PushDialog([](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(1627));
    EXPECT_TRUE(d.CloseBox());
  });
  ShowDevice([&](host::SheetSession& sheet) {
    EXPECT_EQ(PushDialogItem(sheet, kEncoderItem), IDCANCEL);
    EXPECT_EQ(PushDialogItem(sheet, kEncoderItem), IDCANCEL);
    sheet.Ok();  // the page stores its master block, which no dialog changed
  });
  EXPECT_TRUE(ConfigurationRequests().empty());
  card::CardDevmode after = Stored();
  EXPECT_EQ(std::memcmp(&after.settings.encoder, &before.settings.encoder, sizeof(card::EncoderSettings)), 0);
}

// The stored settings differ from both possible sources, so the fields reveal which one was used:
// "@@" with low coercivity and JIS2 comes from the file, "${" with no change and ISO/JIS from the
// built-in defaults.
TEST_F(EncoderDialogTest, RestoreDefaultsTakesTheDataFileOnlyWhenItIsWhole) {
  card::CardSettings file = Stored().settings;
  file.encoder.coercivity = 1;
  file.encoder.type = 1;
  // Three bytes copy the two characters and the terminating zero.
  std::memcpy(file.encoder.startOfData, "@@", 3);
  file.encoder.track[0].mode = 6;
  ChangeStored([](card::CardSettings& s) {
    s.encoder.coercivity = 0;
    s.encoder.type = 2;
    std::memcpy(s.encoder.startOfData, "##", 3);
  });
  struct Case {
    std::size_t bytes;
    const char16_t* start;
    int coercivityRadio;
    int typeRadio;
  };
  // A file of kPrivateSize bytes is taken; one of 2000 bytes is ignored as a whole, even though
  // the values in it are the same.
  for (const Case& c : {Case{card::kPrivateSize, u"@@", 1621, 1626}, Case{2000, u"${", 1622, 1625}}) {
    WriteDataFile(file, c.bytes);
    RunEncoderDialog([&](host::DialogSession& d) {
      // Holds in both rounds because each one ends with Cancel, so the stored high coercivity is
      // what the next dialog opens with.
      EXPECT_TRUE(d.Checked(1620));
      EXPECT_TRUE(d.Click(1604));
      EXPECT_EQ(d.Text(1601), c.start);
      EXPECT_TRUE(d.Checked(c.coercivityRadio));
      EXPECT_TRUE(d.Checked(c.typeRadio));
      EXPECT_TRUE(d.Click(1605));
    });
  }
  // The basic dialog restores only its own fields.
  EXPECT_EQ(Stored().settings.encoder.track[0].mode, 0);
}

// The basic script is pushed first because its dialog opens first; the click on 1603 inside it
// opens the advanced dialog, which takes the second script. The advanced Apply stores and sends at
// once, so neither cancelling the basic dialog nor cancelling the sheet takes it back.
TEST_F(EncoderDialogTest, AdvancedModesEnableTheCustomControlsAndNumbersKeepTheirLowBits) {
  user_.PushDialog([](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(1603));
    EXPECT_TRUE(d.Click(1605));  // the basic dialog is cancelled: the advanced Apply stays
  });
  user_.PushDialog([](host::DialogSession& d) {
    EXPECT_EQ(d.TemplateId(), 105);
    EXPECT_EQ(d.Entries(1631).size(), 8u);
    EXPECT_EQ(d.Entries(1640), (std::vector<std::u16string>{u"75 bpi", u"210 bpi"}));
    EXPECT_TRUE(d.Checked(1628));
    EXPECT_EQ(d.Selection(1631), 0);
    EXPECT_FALSE(d.Enabled(1645));
    EXPECT_FALSE(d.Enabled(1660));
    EXPECT_TRUE(d.Pick(1631, u"5 bit"));
    EXPECT_TRUE(d.Enabled(1645));
    EXPECT_TRUE(d.Enabled(1653));
    EXPECT_TRUE(d.Enabled(1667));
    // Going back to a standard mode must disable the custom controls again, so the test moves both
    // ways before it edits any of them.
    EXPECT_TRUE(d.Pick(1631, u"ISO2"));
    EXPECT_FALSE(d.Enabled(1645));
    EXPECT_FALSE(d.Enabled(1650));
    EXPECT_TRUE(d.Pick(1631, u"5 bit"));
    // Only the low bits are kept: 321 is 256 + 65, so 65 is stored.
    EXPECT_TRUE(d.Replace(1645, u"321"));
    EXPECT_TRUE(d.Replace(1646, u"x9"));  // not a number: the stop character stays
    EXPECT_TRUE(d.Click(1650));
    // Changing the track must keep the edits made to track 1, which are checked in the stored
    // settings below, and load the values of track 3: mode 2 and start character 65.
    EXPECT_TRUE(d.Click(1630));  // track 3 shows its own values
    EXPECT_EQ(d.Selection(1631), 2);
    EXPECT_EQ(d.Text(1645), u"65");
    EXPECT_TRUE(d.Pick(1640, u"75 bpi"));
    EXPECT_TRUE(d.Click(1654));
  });
  ShowDevice([&](host::SheetSession& sheet) {
    PushDialogItem(sheet, kEncoderItem);
    sheet.Cancel();
  });
  card::EncoderSettings stored = Stored().settings.encoder;
  // Track indexes count from 0, so 2 is track 3, the one shown when Apply was pressed.
  EXPECT_EQ(stored.currentTrack, 2);
  EXPECT_EQ(stored.track[0].mode, 5);
  EXPECT_EQ(stored.track[0].startChar, 65);
  EXPECT_EQ(stored.track[0].stopChar, 90);
  EXPECT_EQ(stored.track[0].charParity, 2);
  EXPECT_EQ(stored.track[2].density, 0);
  EXPECT_EQ(ConfigurationRequests(),
            (std::vector<std::string>{"\x1b&CDEW 1 E_5\r\x1b&CDER 1 U_5\r\x1b&CDEW 2 B\r\x1b&CDER 2 R\r"
                                      "\x1b&CDEW 3 C\r\x1b&CDER 3 S\r",
                                      "\x1b&D 1 210\r\x1b&D 2 75\r\x1b&D 3 75\r"}));
}

// The stored modes 7 and densities 0 differ from the defaults, so a track that was not reset would
// show up as a "_7" format or, on tracks 1 and 3, as 75 bpi. Restoring must reach the three tracks
// although the dialog shows one at a time.
TEST_F(EncoderDialogTest, AdvancedDefaultsApplySendBothGroupsInOrder) {
  ChangeStored([](card::CardSettings& s) {
    for (auto& track : s.encoder.track) {
      track.mode = 7;
      track.density = 0;
    }
  });
  user_.PushDialog([](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(1603));
    EXPECT_TRUE(d.Click(1605));
  });
  user_.PushDialog([](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(1604));
    EXPECT_EQ(d.Selection(1631), 0);
    EXPECT_EQ(d.Selection(1640), 1);
    EXPECT_TRUE(d.Click(1654));
  });
  ShowDevice([&](host::SheetSession& sheet) {
    PushDialogItem(sheet, kEncoderItem);
    sheet.Cancel();
  });
  EXPECT_EQ(ConfigurationRequests(),
            (std::vector<std::string>{"\x1b&CDEW 1 A\r\x1b&CDER 1 Q\r\x1b&CDEW 2 B\r\x1b&CDER 2 R\r"
                                      "\x1b&CDEW 3 C\r\x1b&CDER 3 S\r",
                                      "\x1b&D 1 210\r\x1b&D 2 75\r\x1b&D 3 210\r"}));
}

// Two separate reasons disable a track: the model's encoder lacks it, or JIS2 uses only track 1.
// Only the first moves the selection. With track 3 stored as current, a short encoder opens on
// track 1, while the second case keeps track 3 checked although it is disabled.
TEST_F(EncoderDialogTest, TracksTheEncoderLacksAreNotOffered) {
  struct Case {
    const char* model;
    WORD type;
    bool shortEncoder;
    bool track2;
    bool track3;
  };
  for (const Case& c : {Case{"Tessel 3610 V1", 0, true, true, false}, Case{"Tessel 5600 V1", 1, false, false, false},
                        Case{"Tessel 2610", 1, true, false, false}}) {
    stubmon::Answer(kModelQuery, std::string(c.model) + "\x06");
    ChangeStored([&](card::CardSettings& s) {
      s.encoder.type = c.type;
      s.encoder.currentTrack = 2;
    });
    user_.PushDialog([](host::DialogSession& d) {
      EXPECT_TRUE(d.Click(1603));
      EXPECT_TRUE(d.Click(1605));
    });
    user_.PushDialog([&](host::DialogSession& d) {
      EXPECT_EQ(d.Enabled(1629), c.track2) << c.model;
      EXPECT_EQ(d.Enabled(1630), c.track3) << c.model;
      // A short encoder shows track 1 in place of the track it does not have.
      EXPECT_EQ(d.Checked(1628), c.shortEncoder) << c.model;
      EXPECT_EQ(d.Checked(1630), !c.shortEncoder) << c.model;
      // Control 2 is IDCANCEL, so the advanced dialog stores nothing and sends nothing.
      EXPECT_TRUE(d.Click(2));
    });
    RunEncoderDialog(nullptr);
  }
}

// With manualRibbon at 2 the commands go through the spooler as a single document, and the monitor
// sees no direct request at all, not even the page's two questions. The spooler must be running
// before the dialog is used.
TEST_F(EncoderDialogTest, ManualRibbonSendsOneToolJobWithEveryCommand) {
  ASSERT_TRUE(host::StartSpooler());
  ChangeStored([](card::CardSettings& s) { s.manualRibbon = 2; });
  RunEncoderDialog([](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(1621));
    EXPECT_TRUE(d.Click(1655));
  });
  EXPECT_TRUE(stubmon::Requests().empty());
  // Printing runs on its own after Apply returns, so the port file can be read only once the queue
  // is empty.
  ASSERT_TRUE(host::WaitForQueueEmpty(kPrinter, 10000));
  EXPECT_EQ(stubmon::Documents(), (std::vector<std::string>{"VELDRIXENCODER"}));
  std::ifstream port(root_.path() + "/card-test.out", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(port)), std::istreambuf_iterator<char>());
  // The job holds both groups back to back in the usual order: position, coercivity, then the
  // track formats. Low coercivity, stored as 1, appears as "C 0".
  EXPECT_EQ(bytes, "\x1b&W 0\r\x1b&C 0\r\x1b&CDEW 1 A\r\x1b&CDER 1 Q\r\x1b&CDEW 2 B\r\x1b&CDER 2 R\r"
                   "\x1b&CDEW 3 C\r\x1b&CDER 3 S\r");
  EXPECT_EQ(Stored().settings.encoder.coercivity, 1);
}

}  // namespace

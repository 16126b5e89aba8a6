// "Tools" from the device page: commands, test cards, cleaning, offsets, direct encoding and reading.
#include <fstream>
#include <iterator>

#include "tests/ui/device_fixture.h"
#include "ui/tools/tools_rules.h"
#include "win/user.h"

namespace {

constexpr int kToolsItem = 2;
// The order matters, as tests compare whole request lists with this one. AfterOpening also uses
// its length to skip the reads made when the dialog opens.
const std::vector<std::string> kOffsetReads = {"\x1bSLAVE\r", "\x1b!V 1\r", "\x1b!V 2\r", "\x1b!V 25\r", "\x1b!V 24\r"};

// Tracks count from 0 here, and their limits are 76, 37 and 104 characters. Each limit is tested
// at or just past its edge.
TEST(ToolsRules, TrackTexts) {
  using cardprops::TrackVerdict;
  struct Case {
    int track;
    card::WideString text;
    TrackVerdict verdict;
    // Length of the leading part that may stay: "AB=C" on track 0 keeps 2, since "=" is the first
    // character refused, and 38 digits on track 1 keep 37.
    std::size_t keep;
  };
  const Case cases[] = {
      {0, WSTR("ABC 123$()-./^"), TrackVerdict::Fine, 14},
      {0, WSTR("abc"), TrackVerdict::InvalidCharacter, 0},
      {0, WSTR("AB=C"), TrackVerdict::InvalidCharacter, 2},
      {1, WSTR("1234=5678"), TrackVerdict::Fine, 9},
      {1, WSTR("12A"), TrackVerdict::InvalidCharacter, 2},
      {1, card::WideString(37, '1'), TrackVerdict::Fine, 37},
      {1, card::WideString(38, '1'), TrackVerdict::TooLong, 37},
      {0, card::WideString(77, 'A'), TrackVerdict::TooLong, 76},
      {2, card::WideString(104, '=') , TrackVerdict::Fine, 104},
      {2, card::WideString(105, '9'), TrackVerdict::TooLong, 104},
      {2, WSTR("1 2"), TrackVerdict::InvalidCharacter, 1},
  };
  for (const Case& c : cases) {
    cardprops::TrackCheck check = cardprops::CheckTrackText(c.track, c.text);
    EXPECT_EQ(check.verdict, c.verdict) << c.track << " " << host::Utf8(c.text);
    EXPECT_EQ(check.keep, c.keep) << c.track << " " << host::Utf8(c.text);
  }
}

// An offset answer must end in \x06, and one blank before it is dropped as well: "12 \x06" gives
// "12". In a displayed reply only a final \x06 is spelled out; other control bytes stay as they
// are, and an empty or failed answer gives the fallback text.
TEST(ToolsRules, OffsetAnswersAndReplies) {
  std::string text;
  EXPECT_TRUE(cardprops::OffsetText({true, "12 \x06"}, &text));
  EXPECT_EQ(text, "12");
  EXPECT_TRUE(cardprops::OffsetText({true, "7\x06"}, &text));
  EXPECT_EQ(text, "7");
  EXPECT_TRUE(cardprops::OffsetText({true, " \x06"}, &text));  // too short for a value and its blank
  EXPECT_EQ(text, " ");
  EXPECT_FALSE(cardprops::OffsetText({true, "12"}, &text));
  EXPECT_FALSE(cardprops::OffsetText({false, ""}, &text));

  EXPECT_EQ(cardprops::ReplyDisplay({true, "\x06"}, "none"), "<ACK>");
  EXPECT_EQ(cardprops::ReplyDisplay({true, "OK\x06"}, "none"), "OK<ACK>");
  EXPECT_EQ(cardprops::ReplyDisplay({true, "\x15" "02\x04"}, "none"), "\x15" "02\x04");
  EXPECT_EQ(cardprops::ReplyDisplay({true, ""}, "none"), "none");
  EXPECT_EQ(cardprops::ReplyDisplay({false, ""}, "none"), "none");
}

// Starts each test with an encoder present and all four offsets at 0. A test changes this by
// calling Answer again for the same request, which replaces the earlier entry.
class ToolsTest : public DeviceSheetTest {
 protected:
  void SetUp() override {
    DeviceSheetTest::SetUp();
    stubmon::Answer("\x1b!V 20\r", "1\x06");
    for (const char* read : {"\x1b!V 1\r", "\x1b!V 2\r", "\x1b!V 25\r", "\x1b!V 24\r"}) stubmon::Answer(read, "0\x06");
  }
  // The script is queued first because the dialog runs while its item is being pushed. The mark is
  // set just before that, so requests made while the sheet itself opened are not counted.
  void Run(host::ScriptedWindowUser::DialogScript script) {
    user_.PushDialog(std::move(script));
    ShowDevice([&](host::SheetSession& sheet) {
      MarkRequests();
      PushDialogItem(sheet, kToolsItem);
      sheet.Cancel();
    });
  }
  // The requests after the offsets were read at opening.
  std::vector<std::string> AfterOpening() const {
    std::vector<std::string> all = RequestsSinceMark();
    // If fewer requests arrived than expected, the result is an empty list and not an iterator
    // past the end.
    std::size_t skip = std::min(all.size(), kOffsetReads.size());
    return std::vector<std::string>(all.begin() + static_cast<long>(skip), all.end());
  }
};

TEST_F(ToolsTest, OffsetsAreReadAtOpening) {
  stubmon::Answer("\x1b!V 1\r", "12 \x06");
  stubmon::Answer("\x1b!V 2\r", "7\x06");
  Run([](host::DialogSession& d) {
    EXPECT_EQ(d.TemplateId(), 112);
    EXPECT_EQ(d.Text(1956), u"12");
    EXPECT_EQ(d.Text(1957), u"7");
    EXPECT_TRUE(d.Enabled(1958));
    EXPECT_TRUE(d.Click(1605));
  });
  // The whole list is compared, so this also shows that leaving the dialog sends nothing more.
  EXPECT_EQ(RequestsSinceMark(), kOffsetReads);

  // One answer without its \x06 disables that offset's box and the set button, yet the box read
  // after it is still enabled: a failed read does not end the sequence.
  stubmon::Answer("\x1b!V 25\r", "3");  // no ACK
  Run([](host::DialogSession& d) {
    EXPECT_FALSE(d.Enabled(1971));
    EXPECT_TRUE(d.Enabled(1972));
    EXPECT_FALSE(d.Enabled(1958));
  });
}

TEST_F(ToolsTest, CommandRepliesAreShownInTheStatusBox) {
  struct Case {
    const char* typed;
    const char* request;
    const char* answer;  // nullptr: no answer
    const char16_t* shown;
  };
  // ZZ gets no entry in the stub's table, so the stub fails the request and the dialog has to show
  // its fallback text.
  for (const Case& c : {Case{"MO", "\x1bMO\r", "\x06", u"<ACK>"}, Case{"XY 1", "\x1bXY 1\r", "OK\x06", u"OK<ACK>"},
                        Case{"ZZ", "\x1bZZ\r", nullptr, u"Printer has no response"}}) {
    if (c.answer != nullptr) stubmon::Answer(c.request, c.answer);
    Run([&](host::DialogSession& d) {
      // Were this click to send anything, the single-request list checked after the script would
      // not match.
      EXPECT_TRUE(d.Click(1950));  // nothing typed: nothing sent
      EXPECT_TRUE(d.Type(1951, card::WideString(c.typed, c.typed + std::strlen(c.typed))));
      EXPECT_TRUE(d.Click(1950));
      EXPECT_EQ(d.Text(1966), c.shown);
      EXPECT_TRUE(d.Type(1951, u" "));  // a change of the command empties the status box
      EXPECT_EQ(d.Text(1966), u"");
    });
    EXPECT_EQ(AfterOpening(), (std::vector<std::string>{c.request})) << c.typed;
  }
}

TEST_F(ToolsTest, TestCardsCleaningAndEject) {
  stubmon::Answer("\x1bMO\r", "\x06");
  // The answers are used up in order: the first cleaning click gets No, the second Yes. The
  // message therefore appears twice, but CLEAN is sent once.
  user_.Push(IDNO);
  user_.Push(IDYES);
  Run([](host::DialogSession& d) {
    EXPECT_EQ(d.Entries(1968), (std::vector<std::u16string>{u"Standard", u"Printer Parameters", u"Encoder Parameters"}));
    EXPECT_EQ(d.Selection(1968), 0);
    EXPECT_TRUE(d.Click(1953));
    EXPECT_TRUE(d.Pick(1968, u"Printer Parameters"));
    EXPECT_TRUE(d.Click(1953));
    EXPECT_TRUE(d.Pick(1968, u"Encoder Parameters"));
    EXPECT_TRUE(d.Click(1953));
    EXPECT_EQ(d.Entries(1969), (std::vector<std::u16string>{u"Printer only"}));
    EXPECT_TRUE(d.Click(1954));  // answered No
    EXPECT_TRUE(d.Click(1954));  // answered Yes
    EXPECT_TRUE(d.Click(1952));
    EXPECT_EQ(d.Text(1966), u"<ACK>");
  });
  // The literals are split after \x1b because A and C are hex digits and would otherwise be read
  // as part of the escape.
  EXPECT_EQ(AfterOpening(), (std::vector<std::string>{"\x1b" "A\r", "\x1b" "A 1\r", "\x1b" "A 2\r", "\x1b" "CLEAN\r",
                                                      "\x1bMO\r"}));
  EXPECT_EQ(Box(user_.Boxes(),
                u"Please remove the ribbon from printer.\nClose the head of printer.\nPress clear button on printer.\n"
                u"Then press YES."),
            2);
}

// The limit is checked as each digit is typed: "4" is accepted, then "9" would make 49 and is
// refused, so "4" remains. 48 itself is allowed.
TEST_F(ToolsTest, OffsetsAboveFortyEightAreRefusedAsTyped) {
  user_.Push(IDOK);   // the offset above 48
  user_.Push(IDNO);   // the first "Set Offsets" is declined: the offsets are read again
  user_.Push(IDYES);
  Run([](host::DialogSession& d) {
    EXPECT_TRUE(d.Replace(1956, u"49"));
    EXPECT_EQ(d.Text(1956), u"4");
    EXPECT_TRUE(d.Replace(1957, u"48"));
    EXPECT_EQ(d.Text(1957), u"48");
    EXPECT_TRUE(d.Click(1958));
    // Declining discards the edits. The 4 typed above gives way to the stub's 0, and the full set
    // of reads shows up again in the expected requests.
    EXPECT_EQ(d.Text(1956), u"0");  // read again from the printer
    EXPECT_TRUE(d.Replace(1971, u"9"));
    EXPECT_TRUE(d.Click(1958));
  });
  std::vector<std::string> after = AfterOpening();
  std::vector<std::string> expected = kOffsetReads;
  // All four offsets travel in one request, even those not edited. The 9 typed into box 1971 lands
  // in the third command.
  expected.push_back("\x1b+O 0\r\x1b+OY 0\r\x1b+OB 9\r\x1b+OYB 0\r");
  EXPECT_EQ(after, expected);
  EXPECT_EQ(Box(user_.Boxes(), u"Offset could not be more than 48."), 1);
}

TEST_F(ToolsTest, TrackBoxesRefuseWhatTheTrackCannotHold) {
  // Only this exact request has an answer, so the <ACK> at the end also confirms the bytes sent.
  stubmon::Answer("\x1b&B 1 ABC\r\x1b&E*\r", "\x06");
  Run([](host::DialogSession& d) {
    EXPECT_FALSE(d.Enabled(1959));
    EXPECT_TRUE(d.Click(1965));  // nothing checked: no data
    EXPECT_TRUE(d.Click(1962));
    EXPECT_TRUE(d.Enabled(1959));
    // The result is not checked because the letters are meant to be refused. Each one raises its
    // own box, hence the count of 3 below.
    d.Type(1959, u"abc");  // each letter refused in turn
    EXPECT_EQ(d.Text(1959), u"");
    EXPECT_TRUE(d.Type(1959, u"ABC 123$()-./^"));
    EXPECT_EQ(d.Text(1959), u"ABC 123$()-./^");
    EXPECT_TRUE(d.Click(1963));
    EXPECT_TRUE(d.Type(1960, u"1234=5678"));
    // The first 37 digits fit and the last one is refused, which gives the single box about the
    // length.
    EXPECT_TRUE(d.Replace(1960, std::u16string(38, u'1')));
    EXPECT_EQ(d.Text(1960), std::u16string(37, u'1'));
    EXPECT_TRUE(d.Replace(1959, u"ABC"));
    EXPECT_TRUE(d.Click(1963));  // track 2 unchecked again
    EXPECT_TRUE(d.Click(1964));  // track 3 checked, left empty
    // Track 2 still holds digits but is unchecked, and track 3 is checked but empty. Neither adds
    // a command, so the request carries track 1 alone.
    EXPECT_TRUE(d.Click(1965));
    EXPECT_EQ(d.Text(1966), u"<ACK>");
  });
  EXPECT_EQ(AfterOpening(), (std::vector<std::string>{"\x1b&B 1 ABC\r\x1b&E*\r"}));
  EXPECT_EQ(Box(user_.Boxes(), u"No data to encode."), 1);
  EXPECT_EQ(Box(user_.Boxes(), u"Invalid Character for encoding"), 3);
  EXPECT_EQ(Box(user_.Boxes(), u"Exceeding number of characters that could be encoded on track"), 1);
  EXPECT_EQ(Box(user_.Boxes(), u"Please put appropriate card in feeder."), 1);
}

// The two ways a read can go wrong differ. Track 1's \x15 reply ends the first run, so track 2 is
// not asked. In the second run track 2 has no answer at all, yet track 3 is still read, which
// gives the order L1, L2, L3.
TEST_F(ToolsTest, ReadStopsAtARefusedTrack) {
  stubmon::Answer("\x1b&L1\r", "\x15" "45\x04");
  stubmon::Answer("\x1b&L3\r", "12345\x06");
  Run([](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(1962));
    EXPECT_TRUE(d.Click(1963));
    EXPECT_TRUE(d.Click(1967));
    EXPECT_EQ(d.Text(1966), u"\x15" u"45\x04");
    EXPECT_TRUE(d.Enabled(1967));
    EXPECT_TRUE(d.Click(1962));  // track 1 off, track 3 on
    EXPECT_TRUE(d.Click(1964));
    EXPECT_TRUE(d.Click(1967));
    EXPECT_EQ(d.Text(1961), u"12345");
  });
  EXPECT_EQ(AfterOpening(), (std::vector<std::string>{"\x1b&L1\r", "\x1b&L2\r", "\x1b&L3\r"}));
}

TEST_F(ToolsTest, PrinterWithoutEncoderOffersNoEncoding) {
  // Replaces the "1" from SetUp. The list of test cards then has two entries instead of three.
  stubmon::Answer("\x1b!V 20\r", "0\x06");
  Run([](host::DialogSession& d) {
    EXPECT_EQ(d.Entries(1968).size(), 2u);
    for (int id : {1959, 1960, 1961, 1962, 1963, 1964, 1965, 1967}) EXPECT_FALSE(d.Enabled(id)) << id;
    EXPECT_TRUE(d.Enabled(1952));
  });
}

TEST_F(ToolsTest, ManualRibbonSendsToolJobsAndAsksNothing) {
  // With a manual ribbon the offsets go out as a print job, so the spooler has to be running.
  ASSERT_TRUE(host::StartSpooler());
  ChangeStored([](card::CardSettings& s) { s.manualRibbon = 3; });
  user_.Push(IDYES);
  Run([](host::DialogSession& d) {
    for (int id : {1956, 1957, 1971, 1972}) {
      // The boxes can be edited but are empty, since nothing was read from the printer. Setting
      // them as they are writes 0 for all four, as the port's output shows.
      EXPECT_TRUE(d.Enabled(id));
      EXPECT_EQ(d.Text(id), u"");
    }
    EXPECT_TRUE(d.Enabled(1958));
    EXPECT_FALSE(d.Enabled(1967));
    EXPECT_TRUE(d.Enabled(1965));
    EXPECT_TRUE(d.Click(1958));
    EXPECT_EQ(d.Text(1966), u"");
  });
  // Looks at everything since the stub was reset, not just since the mark, so opening the sheet
  // must not have asked the printer either.
  EXPECT_TRUE(stubmon::Requests().empty());
  // The job is printed in the background; without this wait the document list and the output file
  // could be read too early.
  ASSERT_TRUE(host::WaitForQueueEmpty(kPrinter, 10000));
  EXPECT_EQ(stubmon::Documents(), (std::vector<std::string>{"VELDRIXTOOL"}));
  std::ifstream port(root_.path() + "/card-test.out", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(port)), std::istreambuf_iterator<char>()),
            "\x1b+O 0\r\x1b+OY 0\r\x1b+OB 0\r\x1b+OYB 0\r");
}

}  // namespace

// Ribbon, encoder and model questions and what they give.
#include "tests/ui/ui_fixture.h"
#include "ui/channel/printer_channel.h"
#include "ui/process_state.h"
#include "ui/settings/ribbon_detection.h"

// Asks a scripted printer for its ribbon, encoder and model and checks what the plain functions
// make of the answers, then checks the ribbon names read from a file's text and the ribbon-changed
// messages. Answers are registered before the question is asked, a ribbon or model answer counts
// only with its closing ACK, and the recorded requests show how many questions were sent.
class RibbonDetectionTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The plain functions read their strings from the loaded library's table.
    cardprops::ResetProcessState(module_);
  }
};

TEST_F(RibbonDetectionTest, AnswersGiveRibbonEncoderAndAnsweredFlag) {
  struct Case {
    const char* encoder;  // nullptr: no answer at all
    const char* ribbon;
    WORD detected;
    bool encoderPresent;
    bool answered;
    const char16_t* name;
  };
  static const std::string zeroFirst("\0" "2\x06", 3);
  const Case cases[] = {
      {"0\x06", "14\x06", card::kRibbonYMCKO, false, true, u"YMCKO Half Panel"},
      {"0\x06", "2\x06", card::kRibbonYMCKO, false, true, u"YMCKO"},
      {"1\x06", "1\x06", card::kRibbonMono, true, true, u"Monochrome"},
      {"0\x06", "29\x06", card::kRibbonNone, false, true, u"None"},
      {"1\x06", "2", card::kRibbonNone, true, true, u"None"},          // no ACK: the ribbon is ignored
      {"0\x06", "2", card::kRibbonNone, false, false, u"None"},
      {"0\x06", zeroFirst.c_str(), card::kRibbonNone, false, false, u"None"},
      {"\x06", "2\x06", card::kRibbonYMCKO, false, true, u"YMCKO"},  // an encoder answer other than "1"
      {nullptr, "2\x06", card::kRibbonNone, false, false, u"None"},  // silent: the ribbon is not asked
  };
  for (const Case& c : cases) {
    // Clears the answers and requests of the case before, so that the request count below belongs
    // to one case.
    stubmon::Reset();
    if (c.encoder != nullptr) stubmon::Answer("\x1b!V 20\r", c.encoder);
    stubmon::Answer("\x1b!RIBBON\r", c.ribbon);
    cardprops::RibbonAnswers answers;
    cardprops::QueryRibbonAndEncoder(kPrinter16, &answers);
    // A null pointer cannot be made into a std::string, so the silent case gets a text of its own.
    SCOPED_TRACE(std::string(c.encoder == nullptr ? "(none)" : c.encoder) + " / " + c.ribbon);
    EXPECT_EQ(answers.detectedRibbon, c.detected);
    EXPECT_EQ(answers.encoderPresent, c.encoderPresent);
    // Answered is true when the encoder says 1 or the ribbon answer ends in its ACK: 0 with an
    // unfinished 2 gives false, 1 with the same gives true. An acknowledged 29 counts as answered
    // though it gives no ribbon.
    EXPECT_EQ(answers.answered, c.answered);
    EXPECT_EQ(answers.ribbonName, c.name);
    EXPECT_EQ(stubmon::Requests().size(), c.encoder == nullptr ? 1u : 2u);
  }
  // The questions leave the channel as they found it and remember the printer by name.
  EXPECT_EQ(cardprops::ChannelPrinter(), nullptr);
  EXPECT_EQ(cardprops::DevicePrinterName(), kPrinter16);
}

TEST_F(RibbonDetectionTest, APrinterThatDoesNotOpenIsNotAsked) {
  cardprops::RibbonAnswers answers;
  cardprops::QueryRibbonAndEncoder(u"No Such Printer", &answers);
  EXPECT_FALSE(answers.answered);
  EXPECT_EQ(answers.detectedRibbon, card::kRibbonNone);
  EXPECT_TRUE(stubmon::Requests().empty());
}

TEST_F(RibbonDetectionTest, ModelStringIsTheAnswerWithoutItsAck) {
  stubmon::Answer("\x1bV\r", "Tessel 3600 5600 V1\x06");
  std::string model = "Quilo Tessel Printer";
  bool opened = false;
  EXPECT_TRUE(cardprops::QueryModel(kPrinter16, &model, &opened));
  EXPECT_TRUE(opened);
  EXPECT_EQ(model, "Tessel 3600 5600 V1");
  stubmon::Answer("\x1bV\r", "no ack");
  model = "Quilo Tessel Printer";
  // Without the ACK the call fails and leaves model as it was, so the caller keeps its default
  // name.
  EXPECT_FALSE(cardprops::QueryModel(kPrinter16, &model, &opened));
  EXPECT_EQ(model, "Quilo Tessel Printer");
}

TEST(RibbonNames, KeysOfTheRibbonTypeSection) {
  // Only keys below [Ribbon Type] count, so 2=Wrong in the section before it is passed over.
  // Blanks around key and value are dropped, and 40 letters are cut to 31. A missing key and an
  // empty file both give None.
  std::string file = "; names\r\n[Other]\r\n2=Wrong\r\n[Ribbon Type]\r\n 2 = YMCKO \r\n7=Black Resin\r\n"
                     "9=" + std::string(40, 'n') + "\r\n";
  EXPECT_EQ(cardprops::RibbonNameFromFile(file, 2), u"YMCKO");
  EXPECT_EQ(cardprops::RibbonNameFromFile(file, 7), u"Black Resin");
  EXPECT_EQ(cardprops::RibbonNameFromFile(file, 9), std::u16string(31, u'n'));
  EXPECT_EQ(cardprops::RibbonNameFromFile(file, 3), u"None");
  EXPECT_EQ(cardprops::RibbonNameFromFile("", 2), u"None");
}

TEST_F(RibbonDetectionTest, RibbonChangedMessages) {
  EXPECT_EQ(cardprops::RibbonChangedText(card::kRibbonYMCKO), u"Ribbon changed to YMCKO.");
  EXPECT_EQ(cardprops::RibbonChangedText(card::kRibbonNone), u"There is no ribbon or unable to communicate to printer.");
  EXPECT_EQ(cardprops::RibbonChangedText(card::kRibbonMono),
            u"Ribbon changed to Unknown Monochrome. Please choose the type of monochrome ribbon installed in your "
            u"printer.");
}

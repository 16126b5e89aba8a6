// Byte-exact job streams of whole documents, through the page sequence with a captured WritePrinter.
#include <gtest/gtest.h>

#include <initializer_list>

#include "common/printer_commands.h"
#include "expected_stream.h"
#include "job_fixture.h"
#include "render/job_header.h"
#include "render/panel_plan.h"
#include "render/platform_seams.h"
#include "win/errors.h"

namespace render_test {
namespace {

using namespace card;

// Compares with EXPECT_TRUE so that a failure prints both streams through Show instead of the raw
// image bytes. The sizes are compared separately because equal summaries can hide a difference
// within the data.
void ExpectStream(const std::string& actual, const std::string& expected) {
  EXPECT_EQ(actual.size(), expected.size()) << "actual:   " << Show(actual) << "\nexpected: " << Show(expected);
  EXPECT_TRUE(actual == expected) << "actual:   " << Show(actual) << "\nexpected: " << Show(expected);
}

// Black "text" on the card: a dot at the first dot of the first printer line.
void DrawBlackText(JobFixture& f) { f.SetBlack(1023, 0); }
// A black dot in the picture itself, at the same place.
void DrawBlackPicture(JobFixture& f) { f.SetColor(1023, 0, 0, 0, 0); }

// The dot at x = 1023, y = 0 is the last bit of the first row, yet comes out as 0x80, the first
// bit of the black data, because an unrotated landscape side is sent starting from its right edge.
TEST(JobStream, WorkedExampleOneSidedYmcko) {
  JobFixture f;
  UseExampleSettings(f.settings());
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page(DrawBlackText));
  ASSERT_TRUE(f.EndDoc());
  ExpectStream(f.stream(), Header("JOB 0", YmckoHead()) + ColorSet() + BlackBlock() + Cmd("I 10") + kFullOverlay +
                               Cmd("MO"));
}

TEST(JobStream, WorkedExampleWithoutBlackTextSkipsTheBlackPanel) {
  JobFixture f;
  UseExampleSettings(f.settings());
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page());
  ASSERT_TRUE(f.EndDoc());
  ExpectStream(f.stream(), Header("JOB 0", YmckoHead()) + ColorSet() + kSkipBlack + kFullOverlay + Cmd("MO"));
}

// Colour goes on the front and black on the back, so the card is turned twice: once to reach the
// back, and again because the overlay belongs to the front. The dot is drawn in the picture, since
// this plan turns the whole back into black.
TEST(JobStream, WorkedExampleTwoSidedYmckoPlan0) {
  JobFixture f;
  UseExampleSettings(f.settings());
  f.settings().printBothSides = 1;
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page());
  ASSERT_TRUE(f.Page(DrawBlackPicture));
  ASSERT_TRUE(f.EndDoc());
  ExpectStream(f.stream(), Header("JOB 2", YmckoHead()) + ColorSet() + Cmd("MF") + BlackBlock() + Cmd("I 10") +
                               Cmd("MF") + kFullOverlay + Cmd("MO"));
}

// This ribbon has a black panel for each side. The white front skips its own with kSkipBlack and
// goes on to the overlay; the white back sends a bare !FF 1, without the F before it.
TEST(JobStream, TwoSidedYmckokPlan0) {
  JobFixture f;
  UseExampleSettings(f.settings());
  f.settings().printBothSides = 1;
  Platform().ribbon = {5, "Tessel 5600"};
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page());
  ASSERT_TRUE(f.Page());  // white back
  ASSERT_TRUE(f.EndDoc());
  ExpectStream(f.stream(), Header("JOB 1", YmckoHead()) + ColorSet() + kSkipBlack + kFullOverlay + Cmd("MF") +
                               Cmd("!FF 1") + Cmd("MO"));
}

// One row of the panel composition: the job, and the tokens each page sends after the header.
// "C" colour set, "KD" dye black, "K" black image; anything else is a command without ESC and CR.
struct Row {
  const char* name;
  WORD ribbonCode;
  bool twoSided;
  WORD plan;
  WORD blackPanel;
  WORD monoKind;
  bool drawn;
  std::vector<std::string> front;
  std::vector<std::string> back;
};

std::string Expand(const std::vector<std::string>& tokens) {
  std::string out;
  for (const std::string& t : tokens) {
    if (t == "C")
      out += ColorSet();
    else if (t == "KD")
      out += DyeBlack();
    else if (t == "K")
      out += BlackBlock();
    else if (t == "SKIP")
      out += kSkipBlack;
    else if (t == "O")
      out += kFullOverlay;
    else
      out += Cmd(t.c_str());
  }
  return out;
}

class Composition : public ::testing::TestWithParam<Row> {};

TEST_P(Composition, SidesAreComposedAsTabled) {
  const Row& row = GetParam();
  JobFixture f;
  UseExampleSettings(f.settings());
  f.settings().printBothSides = row.twoSided;
  f.settings().panelPlan = row.plan;
  f.settings().blackPanel = row.blackPanel;
  f.settings().monoRibbonKind = row.monoKind;
  f.settings().encoder.present = 1;
  if (row.ribbonCode == 0) f.settings().printingMode = kPrintAndEncode;  // lets a job without ribbon run
  Platform().ribbon = {row.ribbonCode, "Tessel 5600"};
  ASSERT_TRUE(f.StartDoc());
  const int pages = row.twoSided ? 2 : 1;
  for (int page = 0; page < pages; ++page) {
    ASSERT_TRUE(f.Page([&](JobFixture& fx) {
      if (!row.drawn) return;
      const CardSettings& s = fx.settings();
      const bool front = page == 0;
      // This runs after StartPage, which has by then settled ribbonType from the ribbon code. The
      // answer tells where black must be drawn to reach the black panel on this side: in the
      // picture or on the black surface.
      if (render::WholeSideToBlack(s.ribbonType, row.twoSided, s.panelPlan, front))
        DrawBlackPicture(fx);
      else
        DrawBlackText(fx);
    }));
  }
  ASSERT_TRUE(f.EndDoc());
  // JobLine and HeadAdjustments return finished lines, so only MASTER and SXY 1 are added here.
  // Both are called after the document has run, when the settings hold the ribbon type it found.
  const std::string header = kE + "MASTER\r" + std::string(render::JobLine(f.settings())) + kE + "SXY 1\r" +
                             render::HeadAdjustments(f.settings());
  std::string expected = header + Expand(row.front);
  if (row.twoSided) expected += Cmd("MF") + Expand(row.back);
  expected += Cmd("MO");
  ExpectStream(f.stream(), expected);
}

// Values stand in the order of Row's fields. A blackPanel of 0 makes a colour side ignore the
// drawn dot, so Ymcko_OneSided_NoBlackPanel skips where Ymcko_OneSided sends K. Codes 4 and 5 have
// a second black panel; where it stays unused, !FF 1 follows at the end.
const Row kRows[] = {
    {"Ymcko_OneSided", 2, false, 0, 2, 0, true, {"C", "K", "I 10", "O"}, {}},
    {"Ymcko_OneSided_NoBlackPanel", 2, false, 0, 0, 0, true, {"C", "SKIP", "O"}, {}},
    {"Ymcko_Plan0", 2, true, 0, 2, 0, true, {"C"}, {"K", "I 10", "MF", "O"}},
    {"Ymcko_Plan1", 2, true, 1, 2, 0, true, {"C", "K", "I 10", "O"}, {"C", "K", "I 10", "O"}},
    {"Ymcko_Plan2", 2, true, 2, 2, 0, true, {"C"}, {"K", "I 10", "O"}},
    {"Ymcko_Plan2_WhiteBack", 2, true, 2, 2, 0, false, {"C"}, {"SKIP", "O"}},
    {"YmckUv_Plan1_NoBlackPanel", 22, true, 1, 0, 0, true, {"C", "SKIP", "O"}, {"C", "SKIP", "O"}},
    {"KdO_OneSided", 16, false, 0, 2, 0, false, {"KD", "O"}, {}},
    {"KdO_TwoSided", 16, true, 0, 2, 0, false, {"KD", "O"}, {"KD", "O"}},
    {"KrO_TwoSided", 17, true, 0, 2, 0, true, {"K", "I 20", "O"}, {"K", "I 20", "O"}},
    {"KrO_White", 17, false, 0, 2, 0, false, {"I 20", "O"}, {}},
    {"Ymc_TwoSided", 6, true, 0, 2, 0, true, {"C"}, {"C"}},
    {"Ymck_OneSided", 3, false, 0, 2, 0, true, {"C", "K", "I 30"}, {}},
    {"Ymck_OneSided_White", 3, false, 0, 2, 0, false, {"C", "SKIP"}, {}},
    {"Ymck_OneSided_NoBlackPanel", 3, false, 0, 0, 0, true, {"C", "SKIP"}, {}},
    {"Ymck_Plan0", 3, true, 0, 2, 0, true, {"C"}, {"K", "I 30"}},
    {"Ymck_Plan0_WhiteBack", 3, true, 0, 2, 0, false, {"C"}, {"SKIP"}},
    {"Ymck_Plan1", 3, true, 1, 2, 0, true, {"C", "K", "I 30"}, {"C", "K", "I 30"}},
    {"Ymckk_Plan0", 4, true, 0, 2, 0, true, {"C", "K", "I 30"}, {"K", "I 30"}},
    {"Ymckk_Plan0_NoBlackPanel", 4, true, 0, 0, 0, true, {"C", "F\r\x1bI 30"}, {"K", "I 30"}},
    {"Ymckk_OneSided", 4, false, 0, 2, 0, true, {"C", "K", "I 30", "!FF 1"}, {}},
    {"Ymckk_OneSided_White", 4, false, 0, 2, 0, false, {"C", "I 30", "!FF 1"}, {}},
    {"YmcUvK_Plan1_NoBlackPanel", 23, true, 1, 0, 0, true, {"C", "F\r\x1bI 30", "!FF 1"},
     {"C", "F\r\x1bI 30", "!FF 1"}},
    {"Ymckok_OneSided", 5, false, 0, 2, 0, true, {"C", "K", "I 10", "O", "!FF 1"}, {}},
    {"Ymckok_Plan0", 5, true, 0, 2, 0, true, {"C", "K", "I 10", "O"}, {"K", "I 30"}},
    {"Ymckok_Plan0_WhiteBack", 5, true, 0, 2, 0, false, {"C", "SKIP", "O"}, {"!FF 1"}},
    {"Ymckok_Plan1", 5, true, 1, 2, 0, true, {"C"}, {"K", "I 10", "O", "!FF 1"}},
    {"Ymckok_Plan2", 5, true, 2, 2, 0, true, {"C", "K", "I 10", "O", "!FF 1"}, {"C", "K", "I 10", "O", "!FF 1"}},
    {"Ymckok_Plan3", 5, true, 3, 2, 0, true, {"C", "K", "I 10", "vF\r\x1bIV 31"}, {"K", "I 30"}},
    {"Kd_TwoSided", 28, true, 0, 2, 0, false, {"KD"}, {"KD"}},
    {"KResin", 7, false, 0, 2, 0, true, {"K", "I 30"}, {}},
    {"KResin_White", 7, false, 0, 2, 0, false, {}, {}},
    {"Hologram", 19, true, 0, 2, 0, true, {"K", "IH 31"}, {"K", "IH 31"}},
    {"ClearVarnish", 21, false, 0, 2, 0, true, {"K", "IH 31"}, {}},
    {"ScratchOff", 18, false, 0, 2, 0, true, {"K", "I 30"}, {}},
    {"ScratchOff_KindClearVarnish", 18, false, 0, 2, 2, true, {"K", "IH 31"}, {}},
    {"Mono_Kind0", 1, false, 0, 2, 0, true, {"K", "I 30"}, {}},
    {"Mono_Kind1", 1, false, 0, 2, 1, true, {"K", "I 30"}, {}},
    {"Mono_Kind2", 1, false, 0, 2, 2, true, {"K", "IH 31"}, {}},
    {"Mono_Kind3", 1, true, 0, 2, 3, true, {"K", "IH 31"}, {"K", "IH 31"}},
    {"Mono_Kind4", 1, false, 0, 2, 4, true, {}, {}},
    {"NoRibbon_PrintAndEncode", 0, false, 0, 2, 0, true, {}, {}},
};

// The row's name becomes part of the test's name, so it must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, Composition, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Two copies mean one full card and one replay, sent straight after each card and not at the end
// of the job, so three pages make six MO commands.
TEST(JobStream, CopiesReplayEachCardOfAOneSidedJob) {
  JobFixture f;
  UseExampleSettings(f.settings());
  f.pdev().devmode.dmCopies = 2;
  ASSERT_TRUE(f.StartDoc());
  for (int page = 0; page < 3; ++page) ASSERT_TRUE(f.Page(DrawBlackText));
  ASSERT_TRUE(f.EndDoc());
  const std::string side = ColorSet() + BlackBlock() + Cmd("I 10") + kFullOverlay + Cmd("MO");
  // A replay repeats the transfers but no image data: the panel and image commands and vF are left
  // out, while IS, I 10 and IV 30 stay.
  const std::string replay = Cmd("IS 0") + Cmd("IS 1") + Cmd("IS 2") + Cmd("I 10") + Cmd("IV 30") + Cmd("MO");
  ExpectStream(f.stream(), Header("JOB 0", YmckoHead()) + side + replay + side + replay + side + replay);
}

// Three copies give the card once and then two replays. The replay is recorded across both pages,
// so it has the front's slot command and colour transfers, both turns, and the back's black.
TEST(JobStream, CopiesOfATwoSidedCardReplayFrontAndBack) {
  JobFixture f;
  UseExampleSettings(f.settings());
  f.settings().printBothSides = 1;
  f.pdev().devmode.dmCopies = 3;
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page([](JobFixture& fx) { std::strcpy(fx.pdev().commandSlots[0], "\x1bX 1\r"); }));
  ASSERT_TRUE(f.Page(DrawBlackPicture));
  ASSERT_TRUE(f.EndDoc());
  // The back neither repeats slot 0 nor clears what the front recorded.
  const std::string card = Cmd("X 1") + ColorSet() + Cmd("MF") + BlackBlock() + Cmd("I 10") + Cmd("MF") +
                           kFullOverlay + Cmd("MO");
  const std::string replay =
      Cmd("X 1") + Cmd("IS 0") + Cmd("IS 1") + Cmd("IS 2") + Cmd("MF") + Cmd("I 10") + Cmd("MF") + Cmd("IV 30") +
      Cmd("MO");
  ExpectStream(f.stream(), Header("JOB 2", YmckoHead()) + card + replay + replay);
}

TEST(JobStream, OneCopyRecordsNothingAndZeroCopiesRecordNothingEither) {
  for (SHORT copies : {0, 1}) {
    JobFixture f;
    UseExampleSettings(f.settings());
    f.pdev().devmode.dmCopies = copies;
    ASSERT_TRUE(f.StartDoc());
    ASSERT_TRUE(f.Page());
    if (copies == 0) {
      EXPECT_STREQ(f.pdev().replayBuffer, "");
    }
    ASSERT_TRUE(f.EndDoc());
    ExpectStream(f.stream(), Header("JOB 0", YmckoHead()) + ColorSet() + kSkipBlack + kFullOverlay + Cmd("MO"));
  }
}

// A page cannot know that no back will follow, so the third page sends only its colours. EndDoc
// then closes that card with F, the overlay and MO; there is no MF, because the card was never
// turned.
TEST(JobStream, ThreePageTwoSidedJobEndsTheLastCardAtEndOfDocument) {
  JobFixture f;
  UseExampleSettings(f.settings());
  f.settings().printBothSides = 1;
  ASSERT_TRUE(f.StartDoc());
  for (int page = 0; page < 3; ++page) ASSERT_TRUE(f.Page());
  ASSERT_TRUE(f.EndDoc());
  ExpectStream(f.stream(), Header("JOB 2", YmckoHead()) + ColorSet() + Cmd("MF") + kSkipBlack + Cmd("MF") +
                               kFullOverlay + Cmd("MO") + ColorSet() + Cmd("F") + kFullOverlay + Cmd("MO"));
}

// This ribbon has neither black nor overlay, so the head lines lack +C and +CV, and closing the
// half-done card takes only MO.
TEST(JobStream, OddTwoSidedJobOnOtherRibbonsOnlyEjects) {
  JobFixture f;
  UseExampleSettings(f.settings());
  f.settings().printBothSides = 1;
  Platform().ribbon = {6, "Tessel 5600"};  // YMC
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page());
  ASSERT_TRUE(f.EndDoc());
  const std::string head = kE + "+$C 0 5\r" + kE + "+$C 1 5\r" + kE + "+$C 2 5\r" + kE + "+$L 0 4\r" + kE +
                           "+$L 1 7\r" + kE + "+$L 2 7\r";
  ExpectStream(f.stream(), Header("JOB 1", head) + ColorSet() + Cmd("MO"));
}

// One page of a two-sided job leaves a card half done. If the page count or the side lived on past
// EndDoc, the second document would treat its first page as a back.
TEST(JobStream, SecondDocumentOnTheSameDeviceStartsAfresh) {
  JobFixture f;
  UseExampleSettings(f.settings());
  f.settings().printBothSides = 1;
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page());
  ASSERT_TRUE(f.EndDoc());
  const std::string first = f.stream();
  Platform().stream.clear();
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page());
  ASSERT_TRUE(f.EndDoc());
  EXPECT_EQ(Platform().ribbonReads, 2);
  ExpectStream(f.stream(), first);
  ExpectStream(first, Header("JOB 2", YmckoHead()) + ColorSet() + Cmd("F") + kFullOverlay + Cmd("MO"));
}

// A refused StartPage leaves the document open and the page uncounted, so the same call can be
// tried again once a ribbon is in. Each try reads the ribbon anew.
TEST(JobStream, NoRibbonRefusesTheFirstPageUntilOneIsFound) {
  JobFixture f;
  UseExampleSettings(f.settings());
  Platform().ribbon = {0, ""};
  ASSERT_TRUE(f.StartDoc());
  EXPECT_FALSE(f.StartPage());
  EXPECT_EQ(f.pdev().pageStarted, 0u);
  EXPECT_EQ(f.pdev().pageCount, 0);
  EXPECT_FALSE(f.SendPage());
  EXPECT_EQ(f.stream(), "");
  Platform().ribbon = {29, "Tessel 5600"};  // still no ribbon the driver knows
  EXPECT_FALSE(f.StartPage());
  Platform().ribbon = TwoSidedYmcko();
  EXPECT_TRUE(f.Page());
  EXPECT_EQ(Platform().ribbonReads, 3);
  ASSERT_TRUE(f.EndDoc());
  // rfind from position 0 can match only at the beginning, so this checks that the stream starts
  // with the header.
  EXPECT_EQ(f.stream().rfind(Header("JOB 0", YmckoHead()), 0), 0u);
}

// Out of order, the page calls fail with a reason and settle nothing.
TEST(JobStream, PagesOutsideADocumentFailWithAReasonAndSettleNothing) {
  JobFixture f;
  UseExampleSettings(f.settings());
  // The fake ribbon is YMCKO, so a ribbon read by mistake would overwrite this type.
  f.settings().ribbonType = kRibbonKdO;
  // Set again before each call, so that an error left by the last one cannot pass for a new one.
  Platform().lastError = 0xDEAD;
  EXPECT_FALSE(f.StartPage());
  EXPECT_EQ(Platform().lastError, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Platform().ribbonReads, 0);
  EXPECT_EQ(f.settings().ribbonType, kRibbonKdO);
  Platform().lastError = 0xDEAD;
  EXPECT_FALSE(f.SendPage());
  EXPECT_EQ(Platform().lastError, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  Platform().lastError = 0xDEAD;
  EXPECT_FALSE(f.EndDoc());
  EXPECT_EQ(Platform().lastError, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(f.stream(), "");
}

// A side whose encoder scratch cannot be had is no card: the page fails and no copy is replayed.
TEST(JobStream, SideWithoutScratchMemoryFailsThePage) {
  JobFixture f;
  UseExampleSettings(f.settings());
  f.pdev().devmode.dmCopies = 2;
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.StartPage());
  // Fails only from here on: StartDoc and StartPage have run, so it is SendPage that cannot get
  // its memory.
  render::Seams().allocateZeroed = [](std::size_t) -> void* { return nullptr; };
  Platform().lastError = 0xDEAD;
  EXPECT_FALSE(f.SendPage());
  render::Seams().allocateZeroed = nullptr;
  EXPECT_EQ(Platform().lastError, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(f.pdev().pageStarted, 0u);
  // No MO means no card was ejected, and no replay was sent either, since each replay ends with
  // one.
  EXPECT_EQ(f.stream().find(Cmd("MO")), std::string::npos) << Show(f.stream());
  EXPECT_EQ(f.stream().find(kE + "GS 0"), std::string::npos);
  // The next page prints whole again.
  EXPECT_TRUE(f.Page());
  EXPECT_TRUE(f.EndDoc());
}

// The first page has no track data and adds no block; the second sends its track 2 text between &R
// and &E*. One MO ends the whole document, not one for each page.
TEST(JobStream, EncodeOnlyWritesTheHeaderAndTheMagneticBlock) {
  JobFixture f;
  UseExampleSettings(f.settings());
  f.settings().printingMode = kEncodeOnly;
  f.settings().printBothSides = 1;  // encode-only jobs are one-sided
  f.settings().encoder.present = 1;
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page());
  ASSERT_TRUE(f.Page([](JobFixture& fx) {
    fx.settings().tail.track2Captured = 1;
    std::strcpy(fx.settings().tail.track2Data, "123");
  }));
  ASSERT_TRUE(f.EndDoc());
  ExpectStream(f.stream(), Header("JOB 0", YmckoHead()) + Cmd("&R") + Cmd("&B 2 123") + Cmd("&E*") + Cmd("MO"));
}

// encoder.present stays 0 here, so the job falls back to printing, and the changed mode is written
// back to the settings.
TEST(JobStream, EncodeOnlyWithoutEncoderPrints) {
  JobFixture f;
  UseExampleSettings(f.settings());
  f.settings().printingMode = kEncodeOnly;
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page());
  ASSERT_TRUE(f.EndDoc());
  EXPECT_EQ(f.settings().printingMode, kPrintOnly);
  ExpectStream(f.stream(), Header("JOB 0", YmckoHead()) + ColorSet() + kSkipBlack + kFullOverlay + Cmd("MO"));
}

// The model text overrides the settings: a two-sided job on a Tessel 3600 becomes JOB 0, and
// rotate180 drops from 3 to 1, the value that rotates a one-sided card.
TEST(JobStream, ModelWithoutTwoSidedNumberPrintsOneSided) {
  JobFixture f;
  UseExampleSettings(f.settings());
  f.settings().printBothSides = 1;
  f.settings().rotate180 = 3;
  Platform().ribbon = {2, "Tessel 3600"};
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page());
  ASSERT_TRUE(f.EndDoc());
  EXPECT_EQ(f.settings().printBothSides, 0);
  EXPECT_EQ(f.settings().rotate180, 1);
  EXPECT_EQ(f.settings().modelClass, 3);
  EXPECT_EQ(f.stream().rfind(Header("JOB 0", YmckoHead()), 0), 0u);
}

// A manual ribbon wins over both the stored ribbonType and the ribbon in the printer. On a white
// side KrO sends no black image, but still I 20 and the overlay.
TEST(JobStream, ManualRibbonIsNeverReadAndDecidesTheHeader) {
  JobFixture f;
  UseExampleSettings(f.settings());
  f.settings().manualRibbon = 9;  // KrO
  f.settings().ribbonType = kRibbonYMCKO;
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page());
  ASSERT_TRUE(f.EndDoc());
  EXPECT_EQ(Platform().ribbonReads, 0);
  ExpectStream(f.stream(), Header("JOB 0", kE + "+C 3\r" + kE + "+CV 3\r") + Cmd("I 20") + kFullOverlay + Cmd("MO"));
}

// 0xFFFF has to come out as 65535; a signed conversion would print -1. The white page on this
// ribbon sends no side commands, so MO follows the head line at once.
TEST(JobStream, HeadSettingsArePrintedUnsigned) {
  JobFixture f;
  UseExampleSettings(f.settings());
  f.settings().head.resinContrast = 0xFFFF;
  Platform().ribbon = {7, "Tessel 5600"};
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page());
  ASSERT_TRUE(f.EndDoc());
  ExpectStream(f.stream(), Header("JOB 0", kE + "+C 65535\r") + Cmd("MO"));
}

// The head lines of every ribbon type, each setting with its own value so a wrong field shows.
TEST(JobStream, HeadAdjustmentsFollowTheRibbonType) {
  const std::string colour = Cmd("+$C 0 8") + Cmd("+$C 1 9") + Cmd("+$C 2 10") + Cmd("+$L 0 4") + Cmd("+$L 1 5") +
                             Cmd("+$L 2 6");
  const std::string resin = Cmd("+C 2"), hologram = Cmd("+CH 3"), varnish = Cmd("+CV 1");
  const std::string dyeBlack = Cmd("+$C 3 11") + Cmd("+$L 3 7");
  struct Case {
    WORD type, monoKind;
    std::string head;
  } cases[] = {
      {kRibbonYMCKO, 0, colour + resin + varnish},  {kRibbonKResin, 0, resin},
      {kRibbonKdO, 0, dyeBlack + varnish},          {kRibbonKrO, 0, resin + varnish},
      {kRibbonHologram, 0, hologram},               {kRibbonYMC, 0, colour},
      {kRibbonYMCK, 0, colour + resin},             {kRibbonYMCKK, 0, colour + resin},
      {kRibbonYMCKOK, 0, colour + resin + varnish}, {kRibbonClearVarnish, 0, hologram},
      {kRibbonScratchOff, 0, ""},                   {kRibbonYMCKUv, 0, colour + resin + varnish},
      {kRibbonYMCUvK, 0, colour + resin + varnish}, {kRibbonKd, 0, dyeBlack},
      {kRibbonMono, kMonoKResin, resin},            {kRibbonMono, kMonoScratchOff, resin},
      {kRibbonMono, kMonoClearVarnish, hologram},   {kRibbonMono, kMonoHologram, hologram},
      {kRibbonMono, 4, ""},                         {kRibbonNone, 0, ""},
  };
  for (const Case& c : cases) {
    CardSettings s{};
    s.head = HeadSettings{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    s.ribbonType = c.type;
    s.monoRibbonKind = c.monoKind;
    EXPECT_EQ(Show(render::HeadAdjustments(s)), Show(c.head)) << "type " << c.type << " kind " << c.monoKind;
  }
}

// Each slot prints its own number to show where it goes: 0 before the colours, 1 before the black
// panel, 2 after the black image, 3 and 4 between vF and IV 30, 5 before MO.
TEST(JobStream, CommandSlotsAreWrittenAtTheirPoints) {
  JobFixture f;
  UseExampleSettings(f.settings());
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page([](JobFixture& fx) {
    DrawBlackText(fx);
    for (int slot = 0; slot < 6; ++slot)
      std::snprintf(fx.pdev().commandSlots[slot], render::kCommandSlotSize, "\x1bS%d\r", slot);
  }));
  ASSERT_TRUE(f.EndDoc());
  ExpectStream(f.stream(), Header("JOB 0", YmckoHead()) + Cmd("S0") + ColorSet() + Cmd("S1") + BlackBlock() +
                               Cmd("S2") + Cmd("I 10") + Cmd("vF") + Cmd("S3") + Cmd("S4") + Cmd("IV 30") +
                               Cmd("S5") + Cmd("MO"));
}

// Slot 2 belongs to the black image and goes with it when the panel is skipped; slot 1 comes
// before the panel and is still sent.
TEST(JobStream, SlotTwoIsNotWrittenForAWhiteBlackPanel) {
  JobFixture f;
  UseExampleSettings(f.settings());
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page([](JobFixture& fx) {
    std::strcpy(fx.pdev().commandSlots[1], "\x1bS1\r");
    std::strcpy(fx.pdev().commandSlots[2], "\x1bS2\r");
  }));
  ASSERT_TRUE(f.EndDoc());
  ExpectStream(f.stream(),
               Header("JOB 0", YmckoHead()) + ColorSet() + Cmd("S1") + kSkipBlack + kFullOverlay + Cmd("MO"));
}

TEST(JobStream, ReplayLongerThanTheFixedBufferKeepsEveryCopyWhole) {
  JobFixture f;
  UseExampleSettings(f.settings());
  f.pdev().devmode.dmCopies = 2;
  // 402 bytes. Six of them make 2412, and the recorded IS, I 10, IV 30 and MO commands bring the
  // replay to 2447. Each slot must hold 403 bytes, as strcpy copies the closing zero too.
  const std::string command = kE + std::string(400, 'A') + "\r";
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page([&](JobFixture& fx) {
    DrawBlackText(fx);
    for (int slot = 0; slot < 6; ++slot) std::strcpy(fx.pdev().commandSlots[slot], command.c_str());
  }));
  ASSERT_TRUE(f.EndDoc());
  const std::string recorded = command + Cmd("IS 0") + Cmd("IS 1") + Cmd("IS 2") + command + command + Cmd("I 10") +
                               command + command + Cmd("IV 30") + command + Cmd("MO");
  ASSERT_GT(recorded.size(), 2047u);
  // Without this, a shorter stream would wrap the unsigned subtraction below and substr would
  // throw.
  ASSERT_GE(f.stream().size(), recorded.size());
  EXPECT_EQ(f.stream().substr(f.stream().size() - recorded.size()), recorded);
}

// The surface is 640 wide and 1024 high here. Its dot at x = 639, y = 1023 is the last bit of the
// last byte, and has to become the first bit sent.
TEST(JobStream, PortraitSidesUseTheirOwnScanOrder) {
  JobFixture f(true);
  UseExampleSettings(f.settings());
  ASSERT_TRUE(f.StartDoc());
  // First printer line of an unrotated portrait side is the bottom row, read from the right.
  ASSERT_TRUE(f.Page([](JobFixture& fx) { fx.SetBlack(639, 1023); }));
  ASSERT_TRUE(f.EndDoc());
  ExpectStream(f.stream(), Header("JOB 0", YmckoHead()) + ColorSet() + BlackBlock() + Cmd("I 10") + kFullOverlay +
                               Cmd("MO"));
}

// Turning the side by 180 degrees moves the first dot from (1023, 0) to (1023 - 1023, 639 - 0) =
// (0, 639), so a dot there must give the stream of the unrotated side.
TEST(JobStream, RotatedLandscapeSideStartsAtTheLeftColumnBottom) {
  JobFixture f;
  UseExampleSettings(f.settings());
  f.settings().rotate180 = 1;
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page([](JobFixture& fx) { fx.SetBlack(0, 639); }));
  ASSERT_TRUE(f.EndDoc());
  ExpectStream(f.stream(), Header("JOB 0", YmckoHead()) + ColorSet() + BlackBlock() + Cmd("I 10") + kFullOverlay +
                               Cmd("MO"));
}

TEST(JobStream, FailedWritesAreRetriedThreeTimesThenDropped) {
  JobFixture f;
  UseExampleSettings(f.settings());
  ASSERT_TRUE(f.StartDoc());
  // The header goes out with SendPage, not with StartPage, so the failures set after this call hit
  // MASTER.
  ASSERT_TRUE(f.StartPage());
  Platform().failNextWrites = 2;  // MASTER gets through on the third call
  ASSERT_TRUE(f.SendPage());
  EXPECT_EQ(f.stream().rfind(Header("JOB 0", YmckoHead()), 0), 0u);
  Platform().stream.clear();
  Platform().failNextWrites = 3;  // the yellow header of the next side is lost, nothing else
  ASSERT_TRUE(f.StartPage());
  ASSERT_TRUE(f.SendPage());
  // Three failures use up all the tries of one write. That write held both $F and the GS 0 header,
  // so the stream begins with the bare yellow data, and SendPage still returns true.
  EXPECT_EQ(f.stream().rfind(WhiteDyeBlock() + Cmd("IS 0") + kE + "GS 1 30", 0), 0u) << Show(f.stream().substr(0, 40));
  ASSERT_TRUE(f.EndDoc());
}

// A document needs StartDoc before EndDoc and StartPage before SendPage; a call out of order
// returns false. An opened document without pages ends normally, writes no header and leaves no
// output buffer.
TEST(JobStream, SendPageAndEndDocWithoutStartWriteNothing) {
  JobFixture f;
  EXPECT_FALSE(f.SendPage());
  EXPECT_FALSE(f.EndDoc());
  ASSERT_TRUE(f.StartDoc());
  EXPECT_FALSE(f.SendPage());
  EXPECT_TRUE(f.EndDoc());
  EXPECT_EQ(f.stream(), "");
  EXPECT_EQ(f.pdev().outputBuffer, nullptr);
}

// An aborted document ends with its page open; the next document has no page until it starts one.
TEST(JobStream, DocumentEndedInsideAPageLeavesNoPageOpen) {
  JobFixture f;
  UseExampleSettings(f.settings());
  Platform().ribbon = TwoSidedYmcko();
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.StartPage());
  ASSERT_TRUE(f.EndDoc());
  // EndDoc closes the open page. If the mark stayed, SendPage in the next document would pass
  // without a StartPage.
  EXPECT_EQ(f.pdev().pageStarted, 0u);
  ASSERT_TRUE(f.StartDoc());
  EXPECT_FALSE(f.SendPage());
  EXPECT_TRUE(f.EndDoc());
  EXPECT_EQ(Show(f.stream()), "");
}

// The dot is drawn in the colour picture, not on the black surface. ColorSet expects every dye
// value to be white, so the dot must leave the colour panels as it enters the black one.
TEST(JobStream, BlackPanelAlwaysMovesPictureBlackToTheBlackPanel) {
  JobFixture f;
  UseExampleSettings(f.settings());
  f.settings().blackPanel = kBlackPanelAlways;
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page(DrawBlackPicture));
  ASSERT_TRUE(f.EndDoc());
  ExpectStream(f.stream(), Header("JOB 0", YmckoHead()) + ColorSet() + BlackBlock() + Cmd("I 10") + kFullOverlay +
                               Cmd("MO"));
}

}  // namespace
}  // namespace render_test

// Magnetic data and printer commands taken out of document text, and the side they end up in.
#include "render/text_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "expected_stream.h"
#include "job_fixture.h"
#include "render/magnetic_block.h"

namespace render_test {
namespace {

using namespace card;

// Widens byte by byte, which gives the right characters for ASCII input only.
std::u16string U(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

class TextCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    UseExampleSettings(s());
    s().encoder.present = 1;
    s().encoder.macroProcessing = 1;
    Sentinels("${", "}$");
  }
  CardSettings& s() { return f.settings(); }
  void Sentinels(const char* start, const char* end) {
    // Clearing the whole field first keeps its last byte NUL, since strncpy stops at
    // kSentinelBytes - 1 and adds no terminator to a string that fills that length.
    std::memset(s().encoder.startOfData, 0, kSentinelBytes);
    std::memset(s().encoder.endOfData, 0, kSentinelBytes);
    std::strncpy(s().encoder.startOfData, start, kSentinelBytes - 1);
    std::strncpy(s().encoder.endOfData, end, kSentinelBytes - 1);
  }
  void ClearTracks() { render::ClearCapturedTracks(s()); }
  bool Capture(const std::string& run) { return render::CaptureText(f.pdev(), U(run)); }
  std::string Slot(int n) { return f.pdev().commandSlots[n]; }
  std::string Track(int n) {
    const CaptureTail& t = s().tail;
    return n == 1 ? t.track1Data : n == 2 ? t.track2Data : t.track3Data;
  }
  bool Captured(int n) {
    const CaptureTail& t = s().tail;
    return (n == 1 ? t.track1Captured : n == 2 ? t.track2Captured : t.track3Captured) != 0;
  }
  // The stream of a one-page document whose page captures `runs`, after the job header.
  std::string SideOf(const std::vector<std::string>& runs) {
    EXPECT_TRUE(f.StartDoc());
    EXPECT_TRUE(f.Page([&](JobFixture&) {
      for (const std::string& run : runs) EXPECT_TRUE(Capture(run)) << run;
    }));
    EXPECT_TRUE(f.EndDoc());
    const std::string header = Header("JOB 0", YmckoHead());
    // rfind with position 0 can match only at the very start, so this is a prefix test. It does
    // not stop the helper on failure, hence the min below, which keeps substr from throwing on a
    // stream shorter than the header.
    EXPECT_EQ(f.stream().rfind(header, 0), 0u) << Show(f.stream());
    return f.stream().substr(std::min(header.size(), f.stream().size()));
  }

  JobFixture f;
};

TEST_F(TextCapture, CommandGoesToItsSlotAndIsWrittenBeforeTheFirstImage) {
  const std::string side = SideOf({"~C0&B 1 2222"});
  EXPECT_EQ(Slot(0), kE + "&B 1 2222\r");
  EXPECT_EQ(side, Cmd("&B 1 2222") + ColorSet() + kSkipBlack + kFullOverlay + Cmd("MO")) << Show(side);
}

TEST_F(TextCapture, SentinelTrackOneOpensTheSide) {
  // The digit after the start string picks the track and is not part of the data. The stripe block
  // has to come before the colour setup, unlike a slot 0 command, which has no &R and &E* around
  // it.
  const std::string side = SideOf({"${1ABC}$"});
  EXPECT_EQ(side, Cmd("&R") + Cmd("&B 1 ABC") + Cmd("&E*") + ColorSet() + kSkipBlack + kFullOverlay + Cmd("MO"))
      << Show(side);
}

struct TildeCase {
  const char* run;
  int track;  // 0: not captured
  const char* data;
};

TEST_F(TextCapture, TildeForms) {
  // The closing ? is dropped only when the track's own start sentinel was there: ~2;123? gives
  // 123, but ~2%9? keeps %9? whole. A sentinel pair with nothing between still counts as a capture
  // with empty data, while a bare ~1 does not.
  const TildeCase cases[] = {
      {"~1%ABC?", 1, "ABC"}, {"~2;123?", 2, "123"}, {"~3123", 3, "123"},
      {"~3;45?", 3, "45"},   {"~1;45?", 1, ";45?"},  // track 1's start sentinel is %, so ; is data
      {"~2%9?", 2, "%9?"},   {"~1%?", 1, ""},       {"~4xyz", 0, ""},
      {"~1", 0, ""},         {"1~ABC", 0, ""},
  };
  for (const TildeCase& c : cases) {
    // Captured flags outlast a run, so without this a track taken by an earlier case would fail
    // the check that only c.track is set.
    ClearTracks();
    EXPECT_EQ(Capture(c.run), c.track != 0) << c.run;
    for (int t = 1; t <= 3; ++t) {
      EXPECT_EQ(Captured(t), t == c.track) << c.run << " track " << t;
      if (t == c.track) {
        EXPECT_EQ(Track(t), c.data) << c.run;
      }
    }
  }
}

TEST_F(TextCapture, WithoutEncoderTracksAreDrawnButCommandsStillCaptured) {
  s().encoder.present = 0;
  EXPECT_FALSE(Capture("~1ABC"));
  EXPECT_FALSE(Capture("${1ABC}$"));
  EXPECT_FALSE(Captured(1));
  // The prefix and the carriage return are added around the text as it stands, even when it
  // already begins with an escape byte. The second command is appended to the same slot, not put
  // in place of the first.
  EXPECT_TRUE(Capture("~C1" + std::string("\x1b") + "X"));
  EXPECT_TRUE(Capture("~C1IH 31"));
  EXPECT_EQ(Slot(1), kE + "\x1bX\r" + kE + "IH 31\r");
}

TEST_F(TextCapture, WithoutMacroProcessingNothingIsCaptured) {
  s().encoder.macroProcessing = 0;
  EXPECT_FALSE(Capture("~C0&B 1 2222"));
  EXPECT_FALSE(Capture("~1ABC"));
  EXPECT_FALSE(Capture("${2ABC}$"));
  EXPECT_EQ(Slot(0), "");
}

TEST_F(TextCapture, CommandFormNeedsASlotDigitAndAText) {
  // In turn: no text after the digit, a digit past the last slot (5), no digit, a lower-case c,
  // and no tilde. A refused run must leave the slots untouched.
  for (const char* run : {"~C0", "~C6abc", "~Cxabc", "~c0abc", "C0abc"}) EXPECT_FALSE(Capture(run)) << run;
  for (int n = 0; n < 6; ++n) EXPECT_EQ(Slot(n), "");
}

TEST_F(TextCapture, EncodeOnlyWritesTheMagneticBlockAndEjects) {
  s().printingMode = kEncodeOnly;
  // Encode-only has no image to print, so MO follows the stripe block directly, with no colour
  // setup or overlay.
  const std::string side = SideOf({"~2;123?"});
  EXPECT_EQ(side, Cmd("&R") + Cmd("&B 2 123") + Cmd("&E*") + Cmd("MO")) << Show(side);
}

TEST_F(TextCapture, PrintAndEncodeTurnsTheCardAfterTheBlock) {
  s().printingMode = kPrintAndEncode;
  // Captured as track 3, then 1, but written in track order. MF takes the place of an eject after
  // the block, and the colour setup then starts the printed part; only this opening is compared.
  const std::string side = SideOf({"~3123", "~1%B42?"});
  EXPECT_EQ(side.rfind(Cmd("&R") + Cmd("&B 1 B42") + Cmd("&B 3 123") + Cmd("&E*") + Cmd("MF") + ColorSet(), 0), 0u)
      << Show(side);
}

TEST_F(TextCapture, TwoSlotThreeCommandsFollowTheVarnishStart) {
  const std::string side = SideOf({"~C3ONE", "~C3TWO"});
  EXPECT_EQ(side, ColorSet() + kSkipBlack + Cmd("vF") + Cmd("ONE") + Cmd("TWO") + Cmd("IV 30") + Cmd("MO"))
      << Show(side);
}

TEST_F(TextCapture, LaterCaptureOfATrackReplacesTheEarlierOne) {
  // The two capture forms share one store per track. The later data is shorter on purpose:
  // characters left from AAAAAA would show up behind BB.
  const std::string side = SideOf({"~1AAAAAA", "${1BB}$"});
  EXPECT_EQ(side.rfind(Cmd("&R") + Cmd("&B 1 BB") + Cmd("&E*"), 0), 0u) << Show(side);
}

TEST_F(TextCapture, EmptyStartStringTakesRunsStartingWithATrackDigit) {
  // With no start string the run must open with the digit itself, and the end string is still
  // required. With both empty, a run starting with 1, 2 or 3 is taken, so ordinary text such as a
  // street address becomes track data, its leading space included.
  Sentinels("", "}$");
  EXPECT_TRUE(Capture("2XYZ}$"));
  EXPECT_EQ(Track(2), "XYZ");
  EXPECT_FALSE(Capture("4XYZ}$"));
  EXPECT_FALSE(Capture("2XYZ"));
  Sentinels("", "");
  EXPECT_TRUE(Capture("3 Main Street"));
  EXPECT_EQ(Track(3), " Main Street");
}

TEST_F(TextCapture, SentinelRunWithAnotherDigitFallsToTheTildeForm) {
  // The sentinel form is tried first. For ~4abc it finds no track digit, and the tilde form then
  // refuses 4 as well.
  Sentinels("~", "");
  EXPECT_FALSE(Capture("~4abc"));
  EXPECT_TRUE(Capture("~2;77?"));
  EXPECT_EQ(Track(2), ";77?");  // taken by the sentinel form: the data keeps the ';' and '?'
}

TEST_F(TextCapture, SentinelRunTooShortForStartDigitAndEndIsNotTrackData) {
  // The shortest acceptable run is start, digit and end without overlap: 1 + 1 + 2 = 4 characters
  // here. A1B has 3 and is refused; A11B has exactly 4 and gives empty data. With the usual
  // sentinels the minimum is 5, so ${}$ fails and ${3}$ passes.
  Sentinels("A", "1B");
  // Starts with A and ends with 1B, but the digit would be the end's first character.
  EXPECT_FALSE(Capture("A1B"));
  EXPECT_FALSE(Captured(1));
  EXPECT_TRUE(Capture("A11B"));
  EXPECT_EQ(Track(1), "");
  Sentinels("${", "}$");
  EXPECT_FALSE(Capture("${}$"));
  EXPECT_TRUE(Capture("${3}$"));
  EXPECT_TRUE(Captured(3));
  EXPECT_EQ(Track(3), "");
}

TEST_F(TextCapture, LongTrackDataIsCutToItsField) {
  const std::string long200(200, '7');
  const struct {
    int track;
    std::size_t field;
  } cases[] = {{1, kTrack1Chars}, {2, kTrack2Chars}, {3, kTrack3Chars}};
  for (const auto& c : cases) {
    ClearTracks();
    // Zeroed data makes anything later found in another track a spill from this capture, not a
    // leftover from the previous case.
    std::memset(s().tail.track1Data, 0,
                sizeof s().tail.track1Data + sizeof s().tail.track2Data + sizeof s().tail.track3Data);
    EXPECT_TRUE(Capture("~" + std::to_string(c.track) + long200));
    EXPECT_EQ(Track(c.track), std::string(c.field, '7'));
    for (int other = 1; other <= 3; ++other)
      if (other != c.track) {
        EXPECT_EQ(Track(other), "") << "track " << c.track << " spilled into " << other;
      }
    EXPECT_TRUE(Capture("${" + std::to_string(c.track) + long200 + "}$"));
    EXPECT_EQ(Track(c.track), std::string(c.field, '7'));
  }
  // What was cut is what the stripe block carries.
  ClearTracks();
  EXPECT_TRUE(Capture("~2" + long200));
  EXPECT_EQ(render::MagneticBlockText(s()), Cmd("&R") + Cmd(("&B 2 " + std::string(39, '7')).c_str()) + Cmd("&E*"));
}

TEST_F(TextCapture, FullSlotLeavesTheRunToTheOtherForms) {
  const std::string command(100, 'X');
  // The limit of 10 in the loop ends the test even if the slot never reports itself full.
  int taken = 0;
  while (taken < 10 && Capture("~C5" + command)) ++taken;
  EXPECT_EQ(taken, 5);  // 5 x 102 bytes and the NUL fit the 512 bytes of the slot; a sixth would not
  const std::string before = Slot(5);
  EXPECT_EQ(before.size(), 510u);
  // Even one character needs 3 bytes with its prefix and carriage return: 510 + 3 and the NUL
  // exceed 512. The run is refused whole, not cut to fit.
  EXPECT_FALSE(Capture("~C5Y"));
  EXPECT_EQ(Slot(5), before);
  EXPECT_EQ(f.pdev().commandSlots[5][511], '\0');
}

TEST_F(TextCapture, RunsWithCarriageReturnOrNulAreDrawn) {
  EXPECT_FALSE(Capture(std::string("~C0A\rB")));
  EXPECT_FALSE(Capture(std::string("~1AB\r", 5)));
  // The explicit length of 5 keeps the embedded NUL and the B after it; built from the literal
  // alone, the string would end at ~1A and be captured.
  EXPECT_FALSE(Capture(std::string("~1A\0B", 5)));
  EXPECT_FALSE(Captured(1));
  EXPECT_EQ(Slot(0), "");
  // Characters are stored by their low byte.
  EXPECT_TRUE(render::CaptureText(f.pdev(), u"~1\u0141B"));
  // U+0141 has the low byte 0x41, which is A. The literal is split because B is a hex digit and
  // would otherwise be read as part of the escape.
  EXPECT_EQ(Track(1),
            "\x41"
            "B");
}

TEST_F(TextCapture, PageStartClearsTracksAndSlots) {
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(Capture("~1ABC"));
  ASSERT_TRUE(Capture("~C4XYZ"));
  // Both captures were made before the page began, so they must not reach the card that starts
  // here.
  ASSERT_TRUE(f.StartPage());
  EXPECT_FALSE(Captured(1));
  EXPECT_EQ(Slot(4), "");
}

// Glyph handles back to characters through the font's first run.
struct GlyphSet {
  // The run in set points into the storage of handles. Moving a GlyphSet keeps that storage, but a
  // copy's set would still point at the original's handles, so the original must outlive it.
  FD_GLYPHSET set{};
  std::vector<HGLYPH> handles;
};

GlyphSet AsciiGlyphs() {
  GlyphSet g;
  // Handle 1000 + c stands for character c, so A (65) is 1065. The offset keeps handles and
  // characters apart, and a result that was never mapped is noticed.
  for (int c = 0x20; c < 0x7F; ++c) g.handles.push_back(static_cast<HGLYPH>(1000 + c));
  g.set.cRuns = 1;
  g.set.awcrun[0].wcLow = 0x20;
  g.set.awcrun[0].cGlyphs = static_cast<USHORT>(g.handles.size());
  g.set.awcrun[0].phg = g.handles.data();
  return g;
}

TEST(TextCaptureGlyphs, GlyphIndexRunsAreMappedBack) {
  GlyphSet g = AsciiGlyphs();
  std::u16string handles;
  for (char c : std::string("~1%ABC?")) handles.push_back(static_cast<char16_t>(1000 + c));
  handles.push_back(7);  // not in the set
  STROBJ text{};
  text.cGlyphs = static_cast<ULONG>(handles.size());
  text.flAccel = SO_GLYPHINDEX_TEXTOUT;
  text.pwszOrg = handles.data();
  // An unknown handle becomes NUL and keeps its place, so the length still equals the glyph count.
  // CaptureText refuses runs holding a NUL, so one unmapped glyph keeps the whole run from being
  // captured.
  EXPECT_EQ(render::RunCharacters(text, &g.set), std::u16string(u"~1%ABC?") + u'\0');
  EXPECT_EQ(render::RunCharacters(text, nullptr), std::u16string(handles.size(), u'\0'));
}

TEST(TextCaptureGlyphs, RunsOfMoreThan256GlyphsAreMappedWhole) {
  GlyphSet g = AsciiGlyphs();
  std::u16string handles(300, static_cast<char16_t>(1000 + 'Q'));
  STROBJ text{};
  text.cGlyphs = 300;
  text.flAccel = SO_GLYPHINDEX_TEXTOUT;
  text.pwszOrg = handles.data();
  EXPECT_EQ(render::RunCharacters(text, &g.set), std::u16string(300, u'Q'));
}

TEST(TextCaptureGlyphs, CharacterRunsAreTakenAsTheyAre) {
  std::u16string chars = u"~C2IV 31";
  STROBJ text{};
  text.cGlyphs = static_cast<ULONG>(chars.size());
  // flAccel stays 0, so pwszOrg holds characters and no glyph set is needed. Below, a null pwszOrg
  // must give an empty string although cGlyphs still says 8.
  text.pwszOrg = chars.data();
  EXPECT_EQ(render::RunCharacters(text, nullptr), chars);
  text.pwszOrg = nullptr;
  EXPECT_EQ(render::RunCharacters(text, nullptr), u"");
}

}  // namespace
}  // namespace render_test

// The encoder's configuration commands and the groups one "Apply" sends.
#include <gtest/gtest.h>

#include "common/settings_defaults.h"
#include "ui/tools/encoder_commands.h"

namespace {

using cardprops::CommandGroup;

// Starts from the fallback settings so that track modes and densities hold usable defaults: modes
// 0, 1, 2 and densities 1, 0, 1, as the advanced groups below show. Tests then change only the
// fields they are about.
card::EncoderSettings Encoder(WORD type, WORD coercivity, WORD position) {
  card::EncoderSettings e = card::FallbackEncoderSettings();
  e.type = type;
  e.coercivity = coercivity;
  e.position = position;
  return e;
}

// The printer's format table, as its manual lists it: mode, then write and read format of tracks 1, 2, 3.
struct FormatRow {
  WORD mode;
  const char* formats[3][2];
};
// In modes 0 to 2 a track whose own mode is chosen gets a bare capital, and the other tracks get a
// small letter with mode + 1: mode 1 gives track 2 "B" but track 1 "a2". From mode 3 on each track
// has a fixed capital followed by the mode number, such as "F_5" for track 2 in mode 5.
const FormatRow kFormatTable[] = {
    {0, {{"A", "Q"}, {"b1", "r1"}, {"c1", "s1"}}},
    {1, {{"a2", "q2"}, {"B", "R"}, {"c2", "s2"}}},
    {2, {{"a3", "q3"}, {"b3", "r3"}, {"C", "S"}}},
    {3, {{"E_3", "U_3"}, {"F_3", "V_3"}, {"G_3", "W_3"}}},
    {4, {{"E_4", "U_4"}, {"F_4", "V_4"}, {"G_4", "W_4"}}},
    {5, {{"E_5", "U_5"}, {"F_5", "V_5"}, {"G_5", "W_5"}}},
    {6, {{"E_6", "U_6"}, {"F_6", "V_6"}, {"G_6", "W_6"}}},
    {7, {{"E_7", "U_7"}, {"F_7", "V_7"}, {"G_7", "W_7"}}},
};

// Checks each of the eight modes on each of the three tracks. The function takes a track index
// from 0, while the command carries the number from 1. The write format must come before the read
// format, since groups are compared in order.
TEST(EncoderCommands, TrackFormatsFollowThePrintersTable) {
  for (const FormatRow& row : kFormatTable) {
    for (int track = 0; track < 3; ++track) {
      std::string n = std::to_string(track + 1);
      CommandGroup expected = {"\x1b&CDEW " + n + " " + row.formats[track][0] + "\r",
                               "\x1b&CDER " + n + " " + row.formats[track][1] + "\r"};
      EXPECT_EQ(cardprops::TrackFormatPair(track, row.mode), expected) << "mode " << row.mode << " track " << n;
    }
  }
}

// A mode above 7 yields an empty group instead of a malformed command. In a full set only the
// track concerned drops out: with mode 9 at index 1, tracks 1 and 3 still send their pairs and
// nothing is sent for track 2.
TEST(EncoderCommands, ModesOutsideTheTableSendNothing) {
  EXPECT_TRUE(cardprops::TrackFormatPair(0, 8).empty());
  EXPECT_TRUE(cardprops::TrackFormatPair(2, 0xFFFF).empty());
  card::EncoderSettings e = Encoder(0, 2, 1);
  e.track[1].mode = 9;
  std::vector<CommandGroup> groups = cardprops::AdvancedEncoderCommands(e);
  EXPECT_EQ(groups[0], (CommandGroup{"\x1b&CDEW 1 A\r", "\x1b&CDER 1 Q\r", "\x1b&CDEW 3 C\r", "\x1b&CDER 3 S\r"}));
}

// Position and coercivity are inverted on the wire: stored 1 is sent as 0 and stored 0 as 1.
// Coercivity 2 means no change and gives an empty string. Density takes a track index and a
// choice, so (2, 1) becomes track 3 at 210.
TEST(EncoderCommands, SingleCommands) {
  EXPECT_EQ(cardprops::PositionCommand(1), "\x1b&W 0\r");
  EXPECT_EQ(cardprops::PositionCommand(0), "\x1b&W 1\r");
  EXPECT_EQ(cardprops::CoercivityCommand(0), "\x1b&C 1\r");
  EXPECT_EQ(cardprops::CoercivityCommand(1), "\x1b&C 0\r");
  EXPECT_EQ(cardprops::CoercivityCommand(2), "");
  EXPECT_EQ(cardprops::DensityCommand(0, 0), "\x1b&D 1 75\r");
  EXPECT_EQ(cardprops::DensityCommand(2, 1), "\x1b&D 3 210\r");
}

// One row of settings and the two groups they must produce. Types 0, 1 and 2 are ISO/JIS, JIS2 and
// AAMVA.
struct BasicCase {
  const char* name;
  WORD type, coercivity, position;
  WORD modes[3];
  CommandGroup first;
  CommandGroup second;
};

// The first group holds position and then coercivity, each only when it applies; the second holds
// the track formats. JIS2 leaves the position out. AAMVA ignores the modes in the tracks: with 4,
// 4, 4 it still sends A, B and c1, which are the formats of modes 0, 1 and 0.
TEST(EncoderCommands, BasicApplyGroups) {
  const BasicCase cases[] = {
      {"JIS2 with high coercivity: no position, track 1 only",
       1, 0, 1, {0, 1, 2}, {"\x1b&C 1\r"}, {"\x1b&CDEW 1 A\r", "\x1b&CDER 1 Q\r"}},
      {"AAMVA takes its fixed formats whatever the tracks hold",
       2, 2, 1, {4, 4, 4}, {"\x1b&W 0\r"},
       {"\x1b&CDEW 1 A\r", "\x1b&CDER 1 Q\r", "\x1b&CDEW 2 B\r", "\x1b&CDER 2 R\r", "\x1b&CDEW 3 c1\r",
        "\x1b&CDER 3 s1\r"}},
      {"ISO/JIS, no change, reversed", 0, 2, 0, {0, 1, 2}, {"\x1b&W 1\r"},
       {"\x1b&CDEW 1 A\r", "\x1b&CDER 1 Q\r", "\x1b&CDEW 2 B\r", "\x1b&CDER 2 R\r", "\x1b&CDEW 3 C\r",
        "\x1b&CDER 3 S\r"}},
      {"JIS2 without change: the first group is empty and still there", 1, 2, 0, {5, 1, 2}, {},
       {"\x1b&CDEW 1 E_5\r", "\x1b&CDER 1 U_5\r"}},
      {"ISO/JIS, low coercivity, custom tracks", 0, 1, 1, {3, 7, 1}, {"\x1b&W 0\r", "\x1b&C 0\r"},
       {"\x1b&CDEW 1 E_3\r", "\x1b&CDER 1 U_3\r", "\x1b&CDEW 2 F_7\r", "\x1b&CDER 2 V_7\r", "\x1b&CDEW 3 c2\r",
        "\x1b&CDER 3 s2\r"}},
  };
  for (const BasicCase& c : cases) {
    card::EncoderSettings e = Encoder(c.type, c.coercivity, c.position);
    for (int t = 0; t < 3; ++t) e.track[t].mode = c.modes[t];
    // Kept to show that building the commands leaves the track modes alone, which matters for
    // AAMVA, whose fixed formats replace them only in what is sent.
    card::EncoderSettings before = e;
    std::vector<CommandGroup> groups = cardprops::BasicEncoderCommands(e);
    // Must stop the test on failure, because both groups are indexed right after.
    ASSERT_EQ(groups.size(), 2u) << c.name;
    EXPECT_EQ(groups[0], c.first) << c.name;
    EXPECT_EQ(groups[1], c.second) << c.name;
    for (int t = 0; t < 3; ++t) EXPECT_EQ(e.track[t].mode, before.track[t].mode) << c.name;
  }
}

// The advanced commands put formats in the first group and densities in the second. The default
// densities 1, 0, 1 come out as 210, 75, 210.
TEST(EncoderCommands, AdvancedApplyGroups) {
  std::vector<CommandGroup> defaults = cardprops::AdvancedEncoderCommands(card::FallbackEncoderSettings());
  ASSERT_EQ(defaults.size(), 2u);
  EXPECT_EQ(defaults[0], (CommandGroup{"\x1b&CDEW 1 A\r", "\x1b&CDER 1 Q\r", "\x1b&CDEW 2 B\r", "\x1b&CDER 2 R\r",
                                       "\x1b&CDEW 3 C\r", "\x1b&CDER 3 S\r"}));
  EXPECT_EQ(defaults[1], (CommandGroup{"\x1b&D 1 210\r", "\x1b&D 2 75\r", "\x1b&D 3 210\r"}));

  // Only ISO/JIS sets the densities of tracks 2 and 3; JIS2 has one track.
  std::vector<CommandGroup> jis2 = cardprops::AdvancedEncoderCommands(Encoder(1, 2, 1));
  EXPECT_EQ(jis2[0], (CommandGroup{"\x1b&CDEW 1 A\r", "\x1b&CDER 1 Q\r"}));
  EXPECT_EQ(jis2[1], (CommandGroup{"\x1b&D 1 210\r"}));
  // Unlike the basic commands, the advanced ones use the modes held in the tracks even for AAMVA,
  // so mode 6 on track 3 gives G_6 and W_6 instead of c1 and s1. Of the densities only that of
  // track 1 is sent, here 0 as 75.
  card::EncoderSettings aamva = Encoder(2, 2, 1);
  aamva.track[0].density = 0;
  aamva.track[2].mode = 6;
  std::vector<CommandGroup> a = cardprops::AdvancedEncoderCommands(aamva);
  EXPECT_EQ(a[0], (CommandGroup{"\x1b&CDEW 1 A\r", "\x1b&CDER 1 Q\r", "\x1b&CDEW 2 B\r", "\x1b&CDER 2 R\r",
                                "\x1b&CDEW 3 G_6\r", "\x1b&CDER 3 W_6\r"}));
  EXPECT_EQ(a[1], (CommandGroup{"\x1b&D 1 75\r"}));
}

}  // namespace

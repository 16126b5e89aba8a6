/*
 * Checks the table that lets settings be found by name and read or written as text. The first test
 * covers the table itself; the others find a field, write text to it and look at the record,
 * including after a refused write.
 */
#include "common/settings_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

TEST(SettingsFields, EveryFieldLiesInsideItsPartAndNamesAreUnique) {
  std::set<std::string_view> names;
  for (const card::SettingsField& f : card::AllSettingsFields()) {
    // insert reports false for a name already in the set, which would make a lookup by name
    // ambiguous.
    EXPECT_TRUE(names.insert(f.name).second) << f.name;
    // Offsets count from the start of the field's own part, so the limit is the size of that part
    // and not of the whole record.
    EXPECT_LE(f.offset + f.size, f.publicPart ? sizeof(DEVMODEW) : sizeof(card::CardSettings)) << f.name;
  }
}

TEST(SettingsFields, WriteChecksValueSetsAndKeepsRecordOnError) {
  card::CardDevmode r{};
  std::string error;
  const card::SettingsField* kind = card::FindSettingsField("frontOverlay.type");
  ASSERT_NE(kind, nullptr);
  EXPECT_TRUE(card::WriteField(r, *kind, "4", &error));
  EXPECT_EQ(r.settings.frontOverlay.type, 4);
  EXPECT_FALSE(card::WriteField(r, *kind, "8", &error));
  EXPECT_NE(error.find("0..7"), std::string::npos);
  // The whole text must be a number: "4x" is refused, not read as 4, and the earlier value stays.
  EXPECT_FALSE(card::WriteField(r, *kind, "4x", &error));
  EXPECT_EQ(r.settings.frontOverlay.type, 4);

  const card::SettingsField* contrast = card::FindSettingsField("colorCorrection.redContrast");
  ASSERT_NE(contrast, nullptr);
  EXPECT_TRUE(card::WriteField(r, *contrast, "-100", &error));
  EXPECT_EQ(r.settings.colorCorrection.redContrast, -100);
  EXPECT_EQ(card::ReadField(r, *contrast), "-100");

  const card::SettingsField* copies = card::FindSettingsField("dmCopies");
  ASSERT_NE(copies, nullptr);
  EXPECT_TRUE(card::WriteField(r, *copies, "3", &error));
  EXPECT_EQ(r.dm.dmCopies, 3);
}

TEST(SettingsFields, TextFieldsAreBoundedByTheirBuffers) {
  card::CardDevmode r{};
  std::string error;
  const card::SettingsField* start = card::FindSettingsField("encoder.startOfData");
  // Nine characters fit with their terminating zero; a tenth is refused, not cut off, so the nine
  // remain.
  EXPECT_TRUE(card::WriteField(r, *start, "123456789", &error));
  EXPECT_FALSE(card::WriteField(r, *start, "1234567890", &error));
  EXPECT_STREQ(r.settings.encoder.startOfData, "123456789");

  const card::SettingsField* path = card::FindSettingsField("backOverlay.bitmapPath");
  EXPECT_TRUE(card::WriteField(r, *path, "/tmp/v\xc3\xa4rnish.bmp", &error));
  // The text is UTF-8 outside and UTF-16 in the record: the two bytes c3 a4 become one unit, at
  // index 6 after the six characters of "/tmp/v".
  EXPECT_EQ(r.settings.backOverlay.bitmapPath[6], u'\u00e4');
  EXPECT_EQ(card::ReadField(r, *path), "/tmp/v\xc3\xa4rnish.bmp");
  EXPECT_FALSE(card::WriteField(r, *path, std::string(256, 'a'), &error));
}

}  // namespace

/*
 * Checks two data files whose paths come from build macros against the constants and fallback
 * functions in the code. The settings image is copied into a CardSettings and compared field by
 * field and block by block, so a change to the defaults on one side alone fails here. The ribbon
 * names file is only searched as text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/card_settings.h"
#include "common/settings_defaults.h"

namespace {

TEST(DriverDataFile, IsTheInstalledDefaultImage) {
  std::ifstream in(CARD_DATA_FILE, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Must stop the test before the memcpy, which would read past a short buffer; a file that cannot
  // be opened gives zero bytes and ends here too.
  ASSERT_EQ(bytes.size(), card::kPrivateSize);
  card::CardSettings s;
  std::memcpy(&s, bytes.data(), sizeof s);
  EXPECT_EQ(s.signature, card::kSettingsSignature);
  EXPECT_EQ(s.ribbonType, card::kRibbonYMCKO);
  EXPECT_EQ(s.blackPanel, card::kBlackPanelTextOnly);
  EXPECT_EQ(s.frontOverlay.type, card::kOverlayFull);
  EXPECT_EQ(s.backOverlay.type, card::kOverlayFull);
  EXPECT_EQ(s.manualRibbon, 0);

  const card::HeadSettings head = card::FallbackHeadSettings();
  EXPECT_EQ(std::memcmp(&s.head, &head, sizeof head), 0);
  const card::EncoderSettings encoder = card::FallbackEncoderSettings();
  EXPECT_EQ(std::memcmp(&s.encoder, &encoder, sizeof encoder), 0);
  const card::ColorCorrection color = card::FallbackColorCorrection();
  EXPECT_EQ(std::memcmp(&s.colorCorrection, &color, sizeof color), 0);
}

TEST(DriverDataFile, RibbonNamesCoverEveryPrinterCode) {
  std::ifstream in(CARD_RIBBON_NAMES_FILE);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[Ribbon Type]"), std::string::npos);
  // The newline and equals sign pin the whole code, so "1=" is not found inside "11=".
  for (int code = 1; code <= 28; ++code)
    EXPECT_NE(text.find(std::string("\n").append(std::to_string(code)).append("=")), std::string::npos) << code;
}

}  // namespace

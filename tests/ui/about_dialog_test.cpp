// The About dialog from the device page and from the document page, with and without the logo.
#include <cstdio>

#include "host/driver_files.h"
#include "host/spooler.h"
#include "tests/ui/device_fixture.h"
#include "win/user.h"
#include "ui/tools/about_dialog.h"

namespace {

constexpr int kAboutItem = 6;
constexpr COLORREF kBackground = 0x00F0F0F0;

struct AboutSeen {
  int templateId = 0;
  std::u16string caption;
  std::u16string version;
  int logoDots = 0;      // dots of the logo area that are not background
  int outsideDots = 0;   // dots just outside it that are not background
};

host::ScriptedWindowUser::DialogScript Look(AboutSeen* seen) {
  return [seen](host::DialogSession& d) {
    seen->templateId = d.TemplateId();
    seen->caption = d.Caption();
    seen->version = d.Text(cardprops::kVersionControl);
    for (int y = cardprops::kLogoArea.top; y < cardprops::kLogoArea.bottom; ++y) {
      for (int x = cardprops::kLogoArea.left; x < cardprops::kLogoArea.right; ++x) {
        seen->logoDots += d.Pixel(x, y) != kBackground ? 1 : 0;
      }
    }
    for (int y = cardprops::kLogoArea.top; y < cardprops::kLogoArea.bottom; ++y) {
      seen->outsideDots += d.Pixel(cardprops::kLogoArea.right + 1, y) != kBackground ? 1 : 0;
    }
    EXPECT_TRUE(d.Click(IDOK));
  };
}

TEST(AboutLogo, LogoLiesBesideTheDriversMainFile) {
  EXPECT_EQ(cardprops::LogoPath(u"C:\\D\\x.dll", u"qxmlogo.bmp"), u"C:\\D\\qxmlogo.bmp");
  EXPECT_EQ(cardprops::LogoPath(u"/root/driver/libcardrender.so", u"qxmlogo.bmp"), u"/root/driver/qxmlogo.bmp");
  EXPECT_EQ(cardprops::LogoPath(u"x.dll", u"qxmlogo.bmp"), u"");
}

TEST_F(DeviceSheetTest, AboutShowsTheVersionAndTheLogo) {
  AboutSeen seen;
  user_.PushDialog(Look(&seen));
  ShowDevice([&](host::SheetSession& sheet) {
    EXPECT_EQ(PushDialogItem(sheet, kAboutItem), IDOK);
    sheet.Cancel();
  });
  EXPECT_EQ(seen.templateId, 102);
  EXPECT_EQ(seen.caption, u"About ");
  EXPECT_EQ(seen.version, u"Version 7.00.08");
  EXPECT_EQ(seen.logoDots, 78 * 54);  // the picture covers the whole area, and no more
  EXPECT_EQ(seen.outsideDots, 0);
}

TEST_F(DeviceSheetTest, AboutWithoutTheLogoFileShowsItsTexts) {
  ASSERT_EQ(std::remove(host::DriverFilePath(host::DriverFile::Logo).c_str()), 0);
  AboutSeen seen;
  user_.PushDialog(Look(&seen));
  ShowDevice([&](host::SheetSession& sheet) {
    EXPECT_TRUE(sheet.About());  // the page's about notification opens the same dialog
    sheet.Cancel();
  });
  EXPECT_EQ(seen.templateId, 102);
  EXPECT_EQ(seen.version, u"Version 7.00.08");
  EXPECT_EQ(seen.logoDots, 0);
}

// The page keeps the record it read, but a printer gone from the system has no driver to tell where the logo
// lies: the texts show, the logo area stays empty.
TEST_F(DeviceSheetTest, AboutWithoutTheDriverInformationShowsItsTexts) {
  AboutSeen seen;
  user_.PushDialog(Look(&seen));
  ShowDevice([&](host::SheetSession& sheet) {
    EXPECT_TRUE(host::DeletePrinter(kPrinter));
    EXPECT_EQ(PushDialogItem(sheet, kAboutItem), IDOK);
    sheet.Cancel();
  });
  EXPECT_EQ(seen.templateId, 102);
  EXPECT_EQ(seen.version, u"Version 7.00.08");
  EXPECT_EQ(seen.logoDots, 0);
  EXPECT_EQ(seen.outsideDots, 0);
}

TEST_F(DeviceSheetTest, DocumentPageAboutOpensTheSameDialog) {
  TwoSidedYmckoPrinter();
  AboutSeen seen;
  user_.PushDialog(Look(&seen));
  card::CardDevmode in = Stored();
  card::CardDevmode out{};
  ShowSheet(card::AsDevmode(&in.dm), card::AsDevmode(&out.dm), [](host::SheetSession& sheet) {
    EXPECT_TRUE(sheet.About());
    sheet.Cancel();
  });
  EXPECT_EQ(seen.templateId, 102);
  EXPECT_EQ(seen.version, u"Version 7.00.08");
  EXPECT_EQ(seen.logoDots, 78 * 54);
}

}  // namespace

// The file-open dialog answered by the scripted user.
#include <gtest/gtest.h>

#include "host/window.h"
#include "win/commdlg.h"

namespace {

// A scripted user answers GetOpenFileNameW from a queue, one answer per call, and keeps a record
// of each dialog shown. Ask fills in the request around the caller's buffer, so the tests can vary
// its size and then check both the answer and the record.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = host::InstallUser(&user_); }
  void TearDown() override { host::InstallUser(previous_); }

  BOOL Ask(WCHAR* buffer, DWORD size) {
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.lpstrFilter = u"Bitmap FIles(*.bmp)\0*.bmp\0\0";
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = size;
    ofn.lpstrDefExt = u"bmp";
    ofn.Flags = OFN_FILEMUSTEXIST;
    return GetOpenFileNameW(&ofn);
  }

  host::ScriptedWindowUser user_;
  host::User* previous_ = nullptr;
};

}  // namespace

TEST_F(FileDialogTest, ChosenFileCancelAndPathTooLong) {
  user_.PushFile(u"/cards/logo.bmp");
  user_.PushFileCancel();
  user_.PushFile(u"/a/very/long/path/name.bmp");
  WCHAR buffer[260] = {};
  EXPECT_TRUE(Ask(buffer, 260));
  EXPECT_EQ(std::u16string(buffer), u"/cards/logo.bmp");
  EXPECT_FALSE(Ask(buffer, 260));
  // The path has 26 characters and a terminator, so eight cannot hold it. The error is read before
  // the next dialog call can replace it.
  WCHAR small[8] = {};
  EXPECT_FALSE(Ask(small, 8));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  EXPECT_FALSE(Ask(buffer, 260));  // unscripted: cancelled

  auto shown = user_.FileDialogs();
  ASSERT_EQ(shown.size(), 4u);
  ASSERT_EQ(shown[0].filters.size(), 1u);
  EXPECT_EQ(shown[0].filters[0].first, u"Bitmap FIles(*.bmp)");
  EXPECT_EQ(shown[0].filters[0].second, u"*.bmp");
  EXPECT_EQ(shown[0].defaultExtension, u"bmp");
  EXPECT_EQ(shown[0].maxChars, 260u);
}

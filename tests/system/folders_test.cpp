/*
 * Asks for the two common shell folders, once through the entry looked up in the loaded library
 * and once by direct call, and checks that the answers are real directories. The tests that ask
 * for paths keep a TempSystemRoot alive throughout, and the parameterised one compares the folder
 * with that root's path. A last test looks at the library itself: its handle, its name and an
 * entry it does not offer.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "host/system_root.h"
#include "host/text.h"
#include "temp_system_root.h"
#include "win/files.h"
#include "win/module.h"

namespace {

struct FolderCase {
  int csidl;
  host::RootFolder folder;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << "CSIDL " << c.csidl; }

class ShellFolderTest : public ::testing::TestWithParam<FolderCase> {
 protected:
  testsupport::TempSystemRoot root_;
};

TEST_P(ShellFolderTest, SHFolderMapsTheFolderIntoTheRoot) {
  HMODULE shfolder = LoadLibraryW(u"SHFolder.dll");
  ASSERT_NE(shfolder, nullptr);
  auto get = ProcAs<PFNSHGETFOLDERPATHW>(GetProcAddress(shfolder, "SHGetFolderPathW"));
  ASSERT_NE(get, nullptr);
  WCHAR path[MAX_PATH];
  ASSERT_EQ(get(nullptr, GetParam().csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  std::string folder = host::Utf8(path);
  EXPECT_EQ(folder, host::RootFolderPath(GetParam().folder));
  // A search from position 0 can only match at the very start, so a result of 0 means the folder
  // begins with the root's path.
  EXPECT_EQ(folder.rfind(root_.path(), 0), 0u) << folder;
  struct stat st {};
  EXPECT_TRUE(::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode));

  // The libraries join folder and name with a backslash.
  std::u16string file = std::u16string(path) + u"\\qxRibmod.ini";
  // Creating the file through the backslash path and then finding it with a slash shows that the
  // separator was translated and did not become part of a file name.
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_EQ(::stat((folder + "/qxRibmod.ini").c_str(), &st), 0);
  EXPECT_TRUE(FreeLibrary(shfolder));
}

// The third case adds a flag bit to the second one's number: the folder must stay the same, while
// the generated test name still differs.
INSTANTIATE_TEST_SUITE_P(Folders, ShellFolderTest,
                         ::testing::Values(FolderCase{CSIDL_COMMON_DOCUMENTS, host::RootFolder::CommonDocuments},
                                           FolderCase{CSIDL_COMMON_APPDATA, host::RootFolder::CommonAppData},
                                           FolderCase{CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE,
                                                      host::RootFolder::CommonAppData}),
                         [](const auto& info) { return "Csidl" + std::to_string(info.param.csidl); });

TEST(ShellFolders, TheTwoFoldersDifferAndOthersAreRefused) {
  testsupport::TempSystemRoot root;
  WCHAR documents[MAX_PATH], appData[MAX_PATH], other[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, documents), S_OK);
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, appData), S_OK);
  EXPECT_NE(std::u16string(documents), std::u16string(appData));
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x0005, nullptr, 0, other), E_INVALIDARG);
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, nullptr), E_INVALIDARG);
}

TEST(ShellFolders, TheBuiltInLibraryHasOnlyItsOneEntry) {
  HMODULE shfolder = LoadLibraryW(u"shfolder.DLL");
  ASSERT_NE(shfolder, nullptr);
  // Both spellings must give one handle, so the library name is matched without regard to case.
  EXPECT_EQ(shfolder, LoadLibraryW(u"SHFolder.dll"));
  EXPECT_EQ(GetProcAddress(shfolder, "SHGetFolderPathA"), nullptr);
  WCHAR name[MAX_PATH];
  EXPECT_GT(GetModuleFileNameW(shfolder, name, MAX_PATH), 0u);
  // The reported name is SHFolder.dll although the first load above spelled it shfolder.DLL.
  EXPECT_EQ(std::u16string(name), u"SHFolder.dll");
}

}  // namespace

/*
 * Checks the Win32 file calls against real files in a temporary system root: reading, seeking,
 * open dispositions, access rights, moves, folders, wide-character fopen and access lists. The
 * fixture turns short names into full UTF-16 paths for the calls, and into ordinary paths when the
 * mode bits are looked up with stat. Many checks pair a result with GetLastError, so the error
 * must be read before another platform call can change it.
 */
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "temp_system_root.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/last_error.h"
#include "win/security.h"
#include "win/heap.h"

namespace {

class FilesTest : public ::testing::Test {
 protected:
  std::u16string Path(const char* name) { return root_.Path16(name); }
  mode_t ModeOf(const char* name) {
    struct stat st {};
    EXPECT_EQ(::stat((root_.path() + "/" + name).c_str(), &st), 0);
    // The mask drops the file type and keeps the nine permission bits.
    return st.st_mode & 0777;
  }
  // Sharing is for reading only, and a failed open returns INVALID_HANDLE_VALUE, not null.
  HANDLE Open(const char* name, DWORD access, DWORD disposition) {
    return CreateFileW(Path(name).c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  }
  testsupport::TempSystemRoot root_;
};

TEST_F(FilesTest, WriteReadSizeAndSeek) {
  HANDLE h = Open("data.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &done, nullptr));
  EXPECT_EQ(done, 10u);
  // Starting from 7 proves that the call really writes the high half.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 10u);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
  char buffer[16] = {};
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &done, nullptr));
  // Reading from offset 4 of ten bytes yields the last six, although the buffer has room for 16.
  EXPECT_EQ(std::string(buffer, done), "456789");
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &done, nullptr));  // end of file: success, nothing read
  EXPECT_EQ(done, 0u);
  // Three back from the end of ten bytes is position 7.
  EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 7u);
  // A marker value in the last error shows that the next call sets the code itself, not that an
  // old one happened to match.
  SetLastError(0xDEAD);
  // From position 7, moving back 20 would land at -13, before the start of the file.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_TRUE(CloseHandle(h));
  SetLastError(0xDEAD);
  // The handle was closed just above, so closing or reading through it again must fail.
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ReadFile(h, buffer, 1, &done, nullptr));
}

// One row of the disposition table: whether the file exists beforehand, how it is opened, and the
// expected outcome and last error. The last error is checked for successful opens too.
struct OpenCase {
  const char* name;
  bool exists;
  DWORD disposition;
  bool opens;
  DWORD lastError;
};

// GoogleTest finds this by its name and argument types and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenDispositionTest : public FilesTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenDispositionTest, FollowsTheDisposition) {
  const OpenCase& c = GetParam();
  // The existing file holds the three bytes "old", so its size later tells whether the content was
  // kept.
  if (c.exists) {
    HANDLE h = Open("f", GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    WriteFile(h, "old", 3, nullptr, nullptr);
    CloseHandle(h);
  }
  // Successful opens are also expected to replace this marker, either with ERROR_SUCCESS or, when
  // CREATE_ALWAYS or OPEN_ALWAYS meets an existing file, with ERROR_ALREADY_EXISTS.
  SetLastError(0xDEAD);
  HANDLE h = Open("f", GENERIC_READ | GENERIC_WRITE, c.disposition);
  EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
  EXPECT_EQ(GetLastError(), c.lastError);
  if (h != INVALID_HANDLE_VALUE) {
    bool truncated = c.disposition == CREATE_ALWAYS || c.disposition == TRUNCATE_EXISTING;
    // Three bytes remain only if the file existed and was not truncated: OPEN_ALWAYS on an
    // existing file gives 3, CREATE_ALWAYS gives 0.
    EXPECT_EQ(GetFileSize(h, nullptr), c.exists && !truncated ? 3u : 0u);
    CloseHandle(h);
  }
}

// The last argument turns the case name into part of the test name, so names must be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Dispositions, OpenDispositionTest,
    ::testing::Values(OpenCase{"CreateNewOnExisting", true, CREATE_NEW, false, ERROR_FILE_EXISTS},
                      OpenCase{"CreateNewOnMissing", false, CREATE_NEW, true, ERROR_SUCCESS},
                      OpenCase{"CreateAlwaysReplaces", true, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS},
                      OpenCase{"CreateAlwaysOnMissing", false, CREATE_ALWAYS, true, ERROR_SUCCESS},
                      OpenCase{"OpenExistingOnMissing", false, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
                      OpenCase{"OpenExistingKeeps", true, OPEN_EXISTING, true, ERROR_SUCCESS},
                      OpenCase{"OpenAlwaysOnExisting", true, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
                      OpenCase{"TruncateExisting", true, TRUNCATE_EXISTING, true, ERROR_SUCCESS},
                      OpenCase{"TruncateMissing", false, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND},
                      OpenCase{"UnknownDisposition", false, 9, false, ERROR_INVALID_PARAMETER}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, AccessIsCheckedPerHandle) {
  HANDLE h = Open("ro", GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char byte;
  // A nonzero start shows that a refused read still sets the count to 0.
  DWORD done = 5;
  EXPECT_FALSE(ReadFile(h, &byte, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(done, 0u);
  CloseHandle(h);
  // The same file now gets a read-only handle: the rights come from how a handle was opened, not
  // from the file alone.
  h = Open("ro", GENERIC_READ, OPEN_EXISTING);
  EXPECT_FALSE(WriteFile(h, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(h);
  // A folder is not a file.
  EXPECT_EQ(Open("registry", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // A null name is reported as a path that was not found.
  EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FilesTest, MoveDeleteAndFolders) {
  // Creating and closing at once leaves an empty file with no handle open that could hinder the
  // move.
  CloseHandle(Open("a", GENERIC_WRITE, CREATE_NEW));
  CloseHandle(Open("b", GENERIC_WRITE, CREATE_NEW));
  EXPECT_FALSE(MoveFileExW(Path("a").c_str(), Path("b").c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileExW(Path("a").c_str(), Path("b").c_str(), MOVEFILE_REPLACE_EXISTING));
  // The source name is gone after the move, and only "b" is left to delete.
  EXPECT_EQ(GetFileAttributesW(Path("a").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(DeleteFileW(Path("b").c_str()));
  EXPECT_FALSE(DeleteFileW(Path("b").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(CreateDirectoryW(Path("dir").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(Path("dir").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // A missing parent folder gives a different error from a folder that already exists.
  EXPECT_FALSE(CreateDirectoryW(Path("no/such/dir").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(Path("dir").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(DeleteFileW(Path("dir").c_str()));
}

TEST_F(FilesTest, WideFopenTakesUnicodePathsAndModes) {
  // The name mixes é with U+263A, which lies outside Latin-1, so a narrowing to single-byte
  // characters would lose it.
  std::u16string path = Path("caf\u00e9 \u263a.txt");
  std::FILE* f = _wfopen(path.c_str(), u"wb");
  ASSERT_NE(f, nullptr);
  std::fputs("Ribbon=1\r", f);
  std::fclose(f);
  f = _wfopen(path.c_str(), u"rb");
  ASSERT_NE(f, nullptr);
  char line[32] = {};
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "Ribbon=1\r");
  std::fclose(f);
  EXPECT_EQ(_wfopen(Path("missing").c_str(), u"r"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The file exists here, so the null result comes from the unknown mode.
  EXPECT_EQ(_wfopen(path.c_str(), u"q"), nullptr);
}

TEST_F(FilesTest, NewFilesAreTheOwnersUntilEveryoneMayReadThem) {
  CloseHandle(Open("shared.ini", GENERIC_WRITE, CREATE_ALWAYS));
  EXPECT_EQ(ModeOf("shared.ini"), 0600u);

  // The step the monitor takes: read the list, merge "Everyone: read", write it back.
  std::u16string path = Path("shared.ini");
  // The list returned here points into the descriptor, so it is not freed separately and must not
  // be used after the descriptor is freed.
  PACL old = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old,
                                  nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  char16_t everyone[] = u"Everyone";
  EXPLICIT_ACCESS_W entry{};
  entry.grfAccessPermissions = GENERIC_READ;
  entry.grfAccessMode = GRANT_ACCESS;
  entry.grfInheritance = NO_INHERITANCE;
  entry.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
  entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  entry.Trustee.ptstrName = everyone;
  PACL merged = nullptr;
  // Passing the old list keeps its entries in the new one, which is a separate allocation that the
  // caller frees.
  ASSERT_EQ(SetEntriesInAclW(1, &entry, old, &merged), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, merged,
                                  nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  LocalFree(merged);
  LocalFree(descriptor);
  // Read access for everyone adds the group and other read bits: 0600 becomes 0644.
  EXPECT_EQ(ModeOf("shared.ini"), 0644u);  // the owner's entry stays

  char16_t stranger[] = u"Somebody";
  entry.Trustee.ptstrName = stranger;
  // The pointer was freed above; clearing it lets the check below show that a failed call hands
  // back no list.
  merged = nullptr;
  EXPECT_EQ(SetEntriesInAclW(1, &entry, nullptr, &merged), static_cast<DWORD>(ERROR_NONE_MAPPED));
  EXPECT_EQ(merged, nullptr);
  // A missing file must give an error, whichever it is; the exact code is left open.
  EXPECT_NE(GetNamedSecurityInfoW(Path("missing").c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  &old, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
}

}  // namespace

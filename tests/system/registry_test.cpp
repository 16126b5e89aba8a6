/*
 * Exercises the registry calls against a hive file kept below a temporary system root. The fixture
 * builds a root for each test and offers small helpers to create a key and to write or read a
 * DWORD. The first tests cover values, sizes, errors, deletion and enumeration order through
 * handles. Later ones have threads and separate processes write to the same key, then replace or
 * edit the hive file directly to see how it is read, refused and written back.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/system_root.h"
#include "host/text.h"
#include "temp_system_root.h"
#include "win/errors.h"
#include "win/registry.h"

// Handed to the spawned writers so that they inherit this process's environment; POSIX leaves its
// declaration to the program.
extern char** environ;

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  // Opens the key if it exists and creates it otherwise, so tests also use it to get back to a key
  // written earlier. A failure is recorded but does not stop the test, and the caller must close
  // the handle.
  HKEY Create(const char16_t* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }
  // Returns the result unchecked so that the caller can choose how to treat it. Being static, it
  // can be called from the thread lambda, which does not capture the fixture.
  static LONG SetDword(HKEY key, const char16_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  static DWORD GetDword(HKEY key, const char16_t* name) {
    // The size goes in as the room available, four bytes, and the type starts at 0 so that the
    // check below sees what the call wrote.
    DWORD value = 0, size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    return value;
  }
  // The test framework builds a new fixture for every test, so keys made in one test do not show
  // up in the next.
  testsupport::TempSystemRoot root_;
};

TEST_F(RegistryTest, NewRootCarriesTheSystemVersion) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  char16_t text[128] = {};
  // Sizes are in bytes, not characters: 128 units of two bytes make 256.
  DWORD size = 256, type = 0;
  ASSERT_EQ(RegQueryValueExW(key, u"CurrentVersion", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::u16string(text), u"6.1");
  // Three characters and the zero are four units, hence 8 bytes.
  EXPECT_EQ(size, 8u);  // with its terminating zero
  RegCloseKey(key);
}

TEST_F(RegistryTest, ValuesOfEveryTypeSurviveReopen) {
  HKEY key = Create(u"SOFTWARE\\Quilo\\Test");
  const char16_t text[] = u"hello";
  // Zeros at both ends and 0xFF show that binary data is neither cut at a zero nor changed as text
  // would be.
  const BYTE blob[] = {0, 1, 2, 0xFF, 0};
  ASSERT_EQ(RegSetValueExW(key, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, u"Number", 0xFFFFFFFFu), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"", 0, REG_BINARY, blob, 0), ERROR_SUCCESS);  // the default value, empty
  RegCloseKey(key);

  HKEY again = nullptr;
  // The path is spelled in another case than at creation and must still find the same key; the
  // value names below vary in the same way.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\QUILO\\test", 0, KEY_READ, &again), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(again, u"number"), 0xFFFFFFFFu);
  BYTE data[16] = {};
  DWORD size = sizeof data, type = 0;
  ASSERT_EQ(RegQueryValueExW(again, u"BLOB", nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(std::vector<BYTE>(data, data + size), std::vector<BYTE>(blob, blob + sizeof blob));
  // The call overwrites size with the length it found. Left at the blob's 5, it would be too small
  // for the text, which takes 12 bytes with its zero.
  size = sizeof data;
  ASSERT_EQ(RegQueryValueExW(again, u"Text", nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(data)), u"hello");
  size = sizeof data;
  // A null name means the default value, the same one set above under an empty name.
  ASSERT_EQ(RegQueryValueExW(again, nullptr, nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 0u);
  RegCloseKey(again);

  // The hive on disk holds them too: a second process (below) and a re-read after another writer see them.
  std::ifstream hive(root_.path() + "/registry/hive.txt");
  std::stringstream contents;
  contents << hive.rdbuf();
  EXPECT_NE(contents.str().find("Quilo"), std::string::npos);
}

TEST_F(RegistryTest, QueryFollowsTheSizeRules) {
  HKEY key = Create(u"SOFTWARE\\Sizes");
  const BYTE blob[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  DWORD size = 0;
  // Without a data buffer the call succeeds and only reports the size needed.
  EXPECT_EQ(RegQueryValueExW(key, u"Blob", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 10u);
  BYTE small[4] = {};
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExW(key, u"Blob", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  // A buffer of 4 bytes is too small for 10; the call fails but still gives the full size, so the
  // caller can allocate and ask again.
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryTest, BadRequestsAreRefused) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Nowhere", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  key = Create(u"SOFTWARE\\Bad");
  const BYTE three[3] = {};
  // A REG_DWORD must be exactly four bytes long, and three are refused.
  EXPECT_EQ(RegSetValueExW(key, u"Short", 0, REG_DWORD, three, 3), ERROR_INVALID_PARAMETER);
  // Null data with a length above zero is refused, whereas the empty default value in the earlier
  // test, with length 0, is accepted.
  EXPECT_EQ(RegSetValueExW(key, u"Null", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteValueW(key, u"Never"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  // The old handle value is kept on purpose: a closed handle must be recognised as invalid both
  // here and in the query below.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, DeletedValuesAndKeysAreGone) {
  HKEY key = Create(u"SOFTWARE\\Gone");
  ASSERT_EQ(SetDword(key, u"A", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, u"B", 2), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteValueW(key, u"a"), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"A", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetDword(key, u"B"), 2u);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE"), ERROR_ACCESS_DENIED);  // has subkeys
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Gone"), ERROR_SUCCESS);
  // The handle was opened before the key was deleted. It remains a valid handle, so the error
  // names the deleted key and not the handle, and it still has to be closed.
  EXPECT_EQ(RegQueryValueExW(key, u"B", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  RegCloseKey(key);
}

TEST_F(RegistryTest, EnumerationKeepsTheOrderOfFirstSetting) {
  HKEY key = Create(u"SOFTWARE\\Order");
  for (const char16_t* name : {u"zeta", u"alpha", u"mid"}) ASSERT_EQ(SetDword(key, name, 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, u"ALPHA", 2), ERROR_SUCCESS);  // replaces in place
  std::vector<std::u16string> names;
  // Only ERROR_NO_MORE_ITEMS ends the loop normally; any other failure stops the test through the
  // assertion.
  for (DWORD i = 0;; ++i) {
    char16_t name[32];
    // Set again on each turn, because the call replaces it with the name's length. After "zeta" it
    // would be 4, too little for "alpha".
    DWORD length = 32;
    LONG result = RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(result, ERROR_SUCCESS);
    names.emplace_back(name, length);
  }
  // The second entry keeps both its place and its first spelling, although it was last written as
  // ALPHA.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"zeta", u"alpha", u"mid"}));
  EXPECT_EQ(GetDword(key, u"alpha"), 2u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, NamesWithBlanksLineBreaksAndPercentSurvive) {
  HKEY key = Create(u"SOFTWARE\\Odd Names\\100% sure");
  // "%41" matters because the hive file uses escapes: unless the percent sign is itself escaped,
  // this name could come back as "A". The doubled blank shows that runs of blanks are not
  // shortened.
  const char16_t* names[] = {u"two  blanks", u"line\nbreak", u"tab\there", u"%41", u"caf\u00e9 \u263a"};
  // Each value is the name's index, so two names that were mixed up or merged would show as a
  // wrong number.
  for (DWORD i = 0; i < 5; ++i) ASSERT_EQ(SetDword(key, names[i], i), ERROR_SUCCESS);
  RegCloseKey(key);
  HKEY again = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Odd Names\\100% sure", 0, KEY_READ, &again), ERROR_SUCCESS);
  for (DWORD i = 0; i < 5; ++i) EXPECT_EQ(GetDword(again, names[i]), i);
  RegCloseKey(again);
}

TEST_F(RegistryTest, ThreadsWritingAtOnceLoseNothing) {
  constexpr int kThreads = 4, kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each turn opens, writes and closes with its own handle, so the four threads overlap in all
    // three calls and not just in the write. Results are not checked here; a lost write shows up
    // when the values are read back.
    threads.emplace_back([t] {
      for (int n = 0; n < kEach; ++n) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Threads", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        // Names run from t0_0 to t3_49, 200 in all with no repeats, so no thread overwrites
        // another's value.
        std::u16string name = host::Utf16("t" + std::to_string(t) + "_" + std::to_string(n));
        SetDword(key, name.c_str(), static_cast<DWORD>(n));
        RegCloseKey(key);
      }
    });
  }
  // All writers must be finished before the values are read back.
  for (auto& thread : threads) thread.join();
  HKEY key = Create(u"SOFTWARE\\Threads");
  for (int t = 0; t < kThreads; ++t)
    for (int n = 0; n < kEach; ++n)
      EXPECT_EQ(GetDword(key, host::Utf16("t" + std::to_string(t) + "_" + std::to_string(n)).c_str()),
                static_cast<DWORD>(n));
  RegCloseKey(key);
}

// Starts the writer program with the root, a name prefix and a count as arguments. Returns its
// process id, or -1 if it could not be started; the caller has to collect the process with
// waitpid.
pid_t SpawnWriter(const std::string& root, const std::string& prefix, int count) {
  // Needs a variable of its own, as argv points into its characters until the spawn call has
  // returned.
  std::string countText = std::to_string(count);
  char* argv[] = {const_cast<char*>(SYSTEM_REGISTRY_WRITER), const_cast<char*>(root.c_str()),
                  const_cast<char*>(prefix.c_str()), countText.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, SYSTEM_REGISTRY_WRITER, nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kEach = 100;
  // Both writers are started before either is waited for, so that their writes can overlap with
  // each other and with those of this process.
  pid_t first = SpawnWriter(root_.path(), "a", kEach);
  pid_t second = SpawnWriter(root_.path(), "b", kEach);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  // This process writes at the same time, through its cache.
  HKEY mine = Create(u"SOFTWARE\\Test");
  for (int n = 0; n < kEach; ++n) SetDword(mine, host::Utf16("c" + std::to_string(n)).c_str(), static_cast<DWORD>(n));
  RegCloseKey(mine);
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  // The writer must have ended by itself with code 0; death by a signal fails the first half of
  // the condition.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // The key is opened afresh after both writers have ended. Prefixes a, b and c with 100 numbers
  // each make 300 values, and one process writing back an outdated copy of the hive would lose
  // some of them.
  HKEY key = Create(u"SOFTWARE\\Test");
  for (const char* prefix : {"a", "b", "c"})
    for (int n = 0; n < kEach; ++n)
      EXPECT_EQ(GetDword(key, host::Utf16(prefix + std::to_string(n)).c_str()), static_cast<DWORD>(n)) << prefix << n;
  RegCloseKey(key);
}

TEST_F(RegistryTest, ADamagedHiveIsReportedAndLeftAlone) {
  // Creating a key first makes sure there is a hive file to overwrite, and that this process has
  // already used the registry when the damage appears.
  HKEY key = Create(u"SOFTWARE\\Before");
  RegCloseKey(key);
  std::string file = root_.path() + "/registry/hive.txt";
  { std::ofstream(file) << "not a hive\n"; }
  // Capturing starts before the failing call, since the complaint is written to stderr while that
  // call runs.
  testing::internal::CaptureStderr();
  key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\After", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_REGISTRY_CORRUPT);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not a registry hive"), std::string::npos);
  std::ifstream in(file);
  std::stringstream contents;
  contents << in.rdbuf();
  // The content must be exactly what was put there: a hive that cannot be understood is not
  // replaced by a new one, so it can still be examined or repaired.
  EXPECT_EQ(contents.str(), "not a hive\n");
}

TEST_F(RegistryTest, WhatIsReadIsWrittenBackReadably) {
  // A hive with key paths of empty parts, as a hand or an old writer may leave them.
  const std::string file = root_.path() + "/registry/hive.txt";
  { std::ofstream(file, std::ios::trunc) << "# card platform registry 1\n"
                                          "K :\\HKEY_LOCAL_MACHINE\\Evil\n"
                                          "K :HKEY_LOCAL_MACHINE\\A\\\\B\\\n"
                                          "V :\\HKEY_LOCAL_MACHINE\\Evil :n 4 :01000000\n"; }
  HKEY key = nullptr;
  // The file has this key with a leading backslash. The empty part is dropped, so the ordinary
  // path finds it.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Evil", 0, KEY_READ, &key), ERROR_SUCCESS);
  // The bytes 01000000 are read with the lowest first, which gives 1.
  EXPECT_EQ(GetDword(key, u"n"), 1u);
  RegCloseKey(key);
  // Names with every control byte the reader takes for a blank: written escaped, read back the same.
  key = Create(u"SOFTWARE\\Names");
  // Each name holds a different control character. Written raw, one of them could be taken for a
  // separator and split the name when the line is read again.
  const std::u16string names[] = {u"vertical\vtab", u"form\ffeed", u"bell\a", u"esc\x1b"};
  for (const auto& name : names) ASSERT_EQ(SetDword(key, name.c_str(), 7), ERROR_SUCCESS);
  RegCloseKey(key);
  // This key was stored with a doubled and a trailing backslash; after the writes above it must
  // still open under its plain path.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"A\\B", 0, KEY_READ, &key), ERROR_SUCCESS);  // written back, read again
  RegCloseKey(key);
  { std::ofstream(file, std::ios::app) << "\n"; }  // a change to the file makes the next call read it anew
  key = Create(u"SOFTWARE\\Names");
  // Reads the names from the changed file, so these checks cover the written form and not just
  // what was held in memory.
  for (const auto& name : names) EXPECT_EQ(GetDword(key, name.c_str()), 7u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, AHiveThatIsNoRegularFileIsNotRead) {
  HKEY key = Create(u"SOFTWARE\\Before");
  RegCloseKey(key);
  const std::string file = root_.path() + "/registry/hive.txt";
  // The old file has to go first, because symlink fails if the name already exists.
  std::remove(file.c_str());
  // /dev/zero never reaches an end, so a reader that did not check the kind of file first would go
  // on reading without limit.
  ASSERT_EQ(::symlink("/dev/zero", file.c_str()), 0);
  testing::internal::CaptureStderr();
  key = nullptr;
  // The key did exist before the swap, so the error must say that the hive cannot be read, not
  // that the key is missing.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Before", 0, KEY_READ, &key), ERROR_CANTREAD);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no regular file"), std::string::npos);
}

}  // namespace

/*
 * Loads a small test library and checks the module calls against it: handles, entries, file names,
 * strings and the error codes left by failures. The library reports its own handle and how often
 * it was started, so the tests can compare its view with the loader's. Loads are paired with
 * FreeLibrary calls, because the library is shared by the tests of one process. The last test puts
 * the same questions to the running program.
 */
#include <string>

#include <gtest/gtest.h>

#include "host/resources.h"
#include "host/text.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/module.h"
#include "win/strings.h"

namespace {

using SelfFunction = HMODULE (*)();
using CountFunction = int (*)();

TEST(Modules, TheHandleFromLoadingIsTheOneTheLibraryFindsForItself) {
  std::u16string path = host::Utf16(SYSTEM_TEST_MODULE);
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr);
  auto self = ProcAs<SelfFunction>(GetProcAddress(module, "TestModuleSelf"));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self(), module);
  EXPECT_EQ(LoadLibraryW(path.c_str()), module);  // loaded once, counted twice

  WCHAR name[MAX_PATH];
  DWORD length = GetModuleFileNameW(module, name, MAX_PATH);
  EXPECT_EQ(std::u16string(name, length), path);
  HMODULE found = nullptr;
  // The unchanged-refcount flag means this lookup takes no reference, so the two FreeLibrary calls
  // below match the two loads exactly.
  EXPECT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(self), &found));
  EXPECT_EQ(found, module);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(Modules, ALibraryThatLoadsItselfAtStartStaysLoaded) {
  std::u16string path = host::Utf16(SYSTEM_TEST_MODULE);
  for (int round = 0; round < 3; ++round) {
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr);
    auto attaches = ProcAs<CountFunction>(GetProcAddress(module, "TestModuleAttaches"));
    ASSERT_NE(attaches, nullptr);
    EXPECT_EQ(attaches(), 1);  // its start ran once in the life of the process
    WCHAR text[32];
    // The result counts characters without the terminating zero: 5 for "seven".
    EXPECT_EQ(LoadStringW(module, 7, text, 32), 5);
    EXPECT_EQ(std::u16string(text), u"seven");
    EXPECT_TRUE(FreeLibrary(module));
  }
}

TEST(Modules, FailuresSetTheReason) {
  // 0xDEAD differs from every code expected here, so a call that forgets to set the error is
  // caught. It is put back before each failing call.
  SetLastError(0xDEAD);
  EXPECT_EQ(LoadLibraryW(u"/no/such/library.so"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  SetLastError(0xDEAD);
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  HMODULE module = LoadLibraryW(host::Utf16(SYSTEM_TEST_MODULE).c_str());
  ASSERT_NE(module, nullptr);
  SetLastError(0xDEAD);
  EXPECT_EQ(GetProcAddress(module, "NoSuchEntry"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // Names of the libraries it links against are not its own entries.
  EXPECT_EQ(GetProcAddress(module, "GetLastError"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));

  WCHAR name[8];
  SetLastError(0xDEAD);
  // The result equals the buffer size when the name does not fit: seven characters and the zero in
  // name[7] fill all 8 places.
  EXPECT_EQ(GetModuleFileNameW(module, name, 8), 8u);  // cut to fit, and terminated
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(name[7], 0);
}

TEST(Modules, TheProgramItselfIsAModuleToo) {
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  WCHAR name[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, name, MAX_PATH), 0u);
  EXPECT_NE(host::Utf8(name).find("system_tests"), std::string::npos);
  HMODULE found = nullptr;
  // Static, so that its address lies within the program's image; a local variable would be on the
  // stack, which belongs to no module.
  static int here;
  EXPECT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&here), &found));
  EXPECT_EQ(found, program);
  EXPECT_NE(host::FindResourceTable(program), nullptr);
}

}  // namespace

/*
 * Checks that GetVersionExW reports the version stored as text in the registry of the system root.
 * Each parameterised case gets a temporary root from the fixture, stores its text if it has one,
 * and compares the major and minor numbers. A separate test covers a record whose stated size is
 * too small.
 */
#include <gtest/gtest.h>

#include "host/system_root.h"
#include "host/text.h"
#include "temp_system_root.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/version.h"

namespace {

struct VersionCase {
  const char16_t* text;
  DWORD major;
  DWORD minor;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << (c.text ? host::Utf8(c.text) : "new root"); }

class VersionTest : public ::testing::TestWithParam<VersionCase> {
 protected:
  testsupport::TempSystemRoot root_;
};

TEST_P(VersionTest, ComesFromTheRegistryValue) {
  if (GetParam().text) {
    ASSERT_TRUE(host::SetSystemVersionString(GetParam().text));
  }
  OSVERSIONINFOW info{};
  // The caller must state the record's size before the call; the last test shows the refusal
  // otherwise.
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwMajorVersion, GetParam().major);
  EXPECT_EQ(info.dwMinorVersion, GetParam().minor);
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
}

// A null text leaves the new root untouched and gives 6.1; "garbage" falls back to the same
// numbers.
INSTANTIATE_TEST_SUITE_P(Versions, VersionTest,
                         ::testing::Values(VersionCase{nullptr, 6, 1},  // a new root
                                           VersionCase{u"5.0", 5, 0}, VersionCase{u"6.1", 6, 1},
                                           VersionCase{u"6.3", 6, 3}, VersionCase{u"10.0", 10, 0},
                                           VersionCase{u"garbage", 6, 1}),
                         [](const auto& info) {
                           return info.param.text ? "Text" + std::to_string(info.index) : std::string("NewRoot");
                         });

TEST(Version, ARecordTooSmallIsRefused) {
  OSVERSIONINFOW info{};
  // Twenty bytes cover the five DWORD fields but not the text array after them.
  info.dwOSVersionInfoSize = 20;
  SetLastError(0xDEAD);
  EXPECT_FALSE(GetVersionExW(&info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace

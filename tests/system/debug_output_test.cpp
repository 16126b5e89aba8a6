/*
 * Captures standard error around the debug output calls, with the process-wide switch first off
 * and then on, and leaves it off at the end.
 */
#include <gtest/gtest.h>

#include "host/debug_output.h"
#include "win/debug_output.h"

namespace {

TEST(DebugOutput, ReachesStandardErrorOnlyWhenEnabled) {
  host::EnableDebugOutput(false);
  testing::internal::CaptureStderr();
  OutputDebugStringA("hidden\n");
  OutputDebugStringW(u"hidden too\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  host::EnableDebugOutput(true);
  testing::internal::CaptureStderr();
  OutputDebugStringA("DrvPrinterEvent\n");
  OutputDebugStringW(u"caf\u00e9\n");
  OutputDebugStringA(nullptr);
  // The wide string arrives as UTF-8, with é as C3 A9, and the null pointer adds nothing.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "DrvPrinterEvent\ncaf\xC3\xA9\n");
  host::EnableDebugOutput(false);
  EXPECT_FALSE(host::DebugOutputEnabled());
}

}  // namespace

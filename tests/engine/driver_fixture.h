// The recording test driver loaded by path, and DCs on it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/engine.h"
#include "host/text.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/test_driver.h"
#include "win/gdi.h"
#include "win/module.h"

namespace enginetest {

// SetUp loads the driver and clears its record, a test calls Open and draws, and Calls, CountOf
// and SurfaceAt then show what reached the driver. SurfaceAt needs an open DC.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = host::Utf16(TEST_DRIVER_PATH);
    module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr);
    auto fn = ProcAs<testdriver::StateFn>(GetProcAddress(module, "TestDriverState"));
    ASSERT_NE(fn, nullptr);
    // The state belongs to the driver and is only borrowed here. It is cleared for each test, so
    // earlier calls do not show if the module stayed loaded.
    state = fn();
    *state = testdriver::State{};
  }
  void TearDown() override {
    // The DC goes first, because deleting it can still call into the driver's code.
    if (hdc != nullptr) DeleteDC(hdc);
    FreeLibrary(module);
  }

  // Keeps the DC in hdc, the only one TearDown deletes, so a test should open one.
  HDC Open(const DEVMODEW* devmode = nullptr) {
    host::DriverDcOptions options;
    options.deviceName = u"Test Card Printer";
    hdc = host::CreateDriverDC(path.c_str(), printer, devmode, options);
    return hdc;
  }

  // The records of one hook, in call order.
  std::vector<testdriver::HookRecord> Calls(ULONG index) const {
    std::vector<testdriver::HookRecord> out;
    for (const auto& r : state->calls)
      if (r.index == index) out.push_back(r);
    return out;
  }
  // Counts in the plain sequence of hook numbers, not in the detailed records that Calls returns.
  size_t CountOf(ULONG index) const { return std::count(state->sequence.begin(), state->sequence.end(), index); }

  // The DC's surface as a bitmap view (white where nothing was drawn).
  ULONG SurfaceAt(LONG x, LONG y) const {
    SURFOBJ* so = EngLockSurface(host::DcSurface(hdc));
    // lDelta is signed, so the row offset is computed in a signed type.
    const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + static_cast<ptrdiff_t>(y) * so->lDelta;
    ULONG c = so->iBitmapFormat == BMF_1BPP
                  ? ((row[x >> 3] & (0x80 >> (x & 7))) ? kWhite : kBlack)
                  : (static_cast<ULONG>(row[x * 3 + 2]) | (static_cast<ULONG>(row[x * 3 + 1]) << 8) |
                     (static_cast<ULONG>(row[x * 3]) << 16));
    EngUnlockSurface(so);
    return c;
  }

  std::u16string path;
  HMODULE module = nullptr;
  testdriver::State* state = nullptr;
  HANDLE printer = reinterpret_cast<HANDLE>(0x5150);
  HDC hdc = nullptr;
};

}  // namespace enginetest

// A fresh system root per test, the platform clock sped up, the pass-through monitor reset.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/clock.h"
#include "host/spooler.h"
#include "host/system_root.h"
#include "host/text.h"
#include "tests/spooler/pass_monitor.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/spooler.h"

// Polls in real time until `done`, at most `guardMs`: a guard against a hang, never a protocol delay.
inline bool WaitFor(const std::function<bool()>& done, unsigned guardMs = 20000) {
  // The steady clock keeps the guard in real time, whatever scale the platform clock has.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The root, clock scale, client identity and monitor record are process-wide, so SetUp and
// TearDown bracket them for tests that run one after another in the same process.
class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/spooler-test-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern must be a writable array and is copied to
    // dir_ only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    host::SetSystemRoot(dir_ + "/root");
    ASSERT_TRUE(host::EnsureSystemRoot());
    host::SetClockScale(1000);
    passmon::Reset();
  }

  void TearDown() override {
    // The spooler is stopped first, while the root, identity and clock it runs with are still in
    // place.
    host::StopSpooler();
    host::SetDespoolChunk(0);
    host::SetClientIdentity(host::SpoolerIdentity());
    host::SetClockScale(1);
    host::SetSystemRoot("");
    std::error_code ignored;
    // The error_code overload does not throw, so a failed clean-up does not fail the test.
    std::filesystem::remove_all(dir_, ignored);
  }

  // A printer on a file port behind the pass-through monitor (or none when `monitor` is empty).
  std::string AddFilePrinter(const std::string& name, const std::string& monitor = PASS_MONITOR_PATH) {
    host::PrinterSetup setup;
    setup.name = name;
    // The name "Data" gives the port FILE_Data and the output file Data.out in the test's
    // directory.
    setup.port = "FILE_" + name;
    setup.deviceUri = "file:" + OutputPath(name);
    setup.monitorPath = monitor;
    std::string error;
    EXPECT_TRUE(host::AddPrinter(setup, &error)) << error;
    return OutputPath(name);
  }

  std::string OutputPath(const std::string& name) const { return dir_ + "/" + name + ".out"; }

  HANDLE Open(const std::string& name) {
    std::u16string wide = host::Utf16(name);
    HANDLE h = nullptr;
    // EXPECT is used because a fatal ASSERT needs a function returning void; on failure the test
    // goes on with whatever handle it got.
    EXPECT_TRUE(OpenPrinterW(wide.data(), &h, nullptr)) << GetLastError();
    return h;
  }

  // Spools one RAW document; returns its job id.
  DWORD Spool(HANDLE h, const std::string& document, const std::vector<std::uint8_t>& data) {
    std::u16string doc = host::Utf16(document);
    std::u16string raw = u"RAW";
    DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
    DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
    EXPECT_NE(id, 0u) << GetLastError();
    EXPECT_TRUE(StartPagePrinter(h));
    DWORD written = 0;
    EXPECT_TRUE(WritePrinter(h, const_cast<std::uint8_t*>(data.data()), static_cast<DWORD>(data.size()), &written));
    EXPECT_EQ(written, data.size());
    EXPECT_TRUE(EndPagePrinter(h));
    EXPECT_TRUE(EndDocPrinter(h));
    return id;
  }

  static std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> data(size);
    // 131 is odd, so the 256 byte values all occur once before the pattern repeats, which exposes
    // lost or swapped pieces. It starts 7, 138, 13.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>((i * 131 + 7) & 0xFF);
    return data;
  }

  // A file that cannot be opened gives an empty vector, the same as an empty file.
  static std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
      // An int keeps EOF distinct from the data byte 0xFF.
      int c;
      while ((c = fgetc(f)) != EOF) bytes.push_back(static_cast<std::uint8_t>(c));
      fclose(f);
    }
    return bytes;
  }

  std::string dir_;
};

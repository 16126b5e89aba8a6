// A fresh system root per test, the platform clock sped up, and the port monitor's table at hand.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/port.h"
#include "host/system_root.h"
#include "host/text.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/monitor.h"

// Tests share the bound device folder in dir_ and call the monitor through table_. The helpers
// wrap those calls but leave the last error for the test to check.
class PortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/port-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The root is a subfolder, which leaves dir_ itself free for the test's own files and sockets.
    host::SetSystemRoot(dir_ + "/root");
    ASSERT_TRUE(host::EnsureSystemRoot());
    // At 1000, five seconds of platform time pass in about five real milliseconds.
    host::SetClockScale(1000);
    table_ = *host::PortMonitorTable();
  }

  void TearDown() override {
    // Timeouts, clock scale and root outlive the test object, so they are put back for the next
    // test.
    host::SetPortTimeouts(5000, 5000);
    host::SetClockScale(1);
    host::SetSystemRoot("");
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing.
    std::filesystem::remove_all(dir_, ignored);
  }

  HANDLE OpenBound(const std::string& port, const std::string& uri) {
    std::string error;
    // EXPECT, since ASSERT cannot be used in a function that returns a value; callers may get a
    // null handle.
    EXPECT_TRUE(host::BindPort(port, uri, &error)) << error;
    std::u16string name = host::Utf16(port);
    HANDLE h = nullptr;
    EXPECT_TRUE(table_.pfnOpenPort(name.data(), &h)) << GetLastError();
    return h;
  }

  BOOL Start(HANDLE h, DWORD jobId = 7) { return table_.pfnStartDocPort(h, nullptr, jobId, 1, nullptr); }

  BOOL Write(HANDLE h, const std::string& bytes, DWORD* taken) {
    return table_.pfnWritePort(h, reinterpret_cast<LPBYTE>(const_cast<char*>(bytes.data())),
                               static_cast<DWORD>(bytes.size()), taken);
  }

  // The status byte through a device control code; -1 when the call fails.
  int Status(HANDLE h, DWORD code) {
    BYTE out[4] = {0, 0, 0, 0};
    DWORD returned = 0;
    if (!table_.pfnGetPrinterDataFromPort(h, code, nullptr, nullptr, 0, reinterpret_cast<LPWSTR>(out), 4, &returned))
      return -1;
    // The buffer has four bytes, but a status answer must fill exactly one.
    EXPECT_EQ(returned, 1u);
    return out[0];
  }

  static std::string FileText(const std::string& path) {
    std::string text;
    if (FILE* f = fopen(path.c_str(), "rb")) {
      // An int, so that a 0xFF byte is not mistaken for EOF. A file that cannot be opened reads as
      // empty text.
      int c;
      while ((c = fgetc(f)) != EOF) text += static_cast<char>(c);
      fclose(f);
    }
    return text;
  }

  std::string dir_;
  MONITOR table_{};
};

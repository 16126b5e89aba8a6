/*
 * Exercises GetPrinterDataW with value names that carry either text or raw command bytes. The
 * tests add a file printer, open it, send requests through a small helper and compare the answers
 * with what the pass-through monitor recorded. A successful answer is stored in the registry under
 * the request's own name, so deleting that value sends the next request back to the monitor. The
 * monitor's settings are shared process state and must be set before the request they are meant to
 * affect.
 */
#include <cstring>

#include "tests/spooler/spooler_fixture.h"
#include "win/registry.h"

namespace {

// The copy is made while the lock is held, so callers can read it afterwards without locking.
passmon::Record Recorded() {
  std::lock_guard<std::mutex> lock(passmon::State().mutex);
  return passmon::State().record;
}

// A request as the user interface builds it: text, or command bytes where the UTF-16 text stands.
std::vector<WCHAR> ByteRequest(const std::string& bytes) {
  // Leaves at least five zero bytes after the request, so it ends properly both as bytes and as
  // UTF-16. Three bytes give 3 / 2 + 3 = 4 units: the second unit is half filled and two zero
  // units follow.
  std::vector<WCHAR> units(bytes.size() / 2 + 3, 0);
  std::memcpy(units.data(), bytes.data(), bytes.size());
  return units;
}

DWORD Request(HANDLE h, WCHAR* name, std::string* answer, DWORD size = 64) {
  std::vector<BYTE> buffer(size);
  DWORD type = REG_BINARY, needed = 0;
  DWORD result = GetPrinterDataW(h, name, &type, buffer.data(), size, &needed);
  // A failed request empties the answer, so bytes from an earlier call cannot satisfy a
  // comparison.
  answer->assign(reinterpret_cast<char*>(buffer.data()), result == ERROR_SUCCESS ? needed : 0);
  return result;
}

void Forget(const std::u16string& printer, const WCHAR* name) {
  std::u16string path = u"System\\CurrentControlSet\\control\\Print\\Printers\\" + printer + u"\\PrinterDriverData";
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, name), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(SpoolerTest, AStoredAnswerIsReusedUntilTheClientDeletesIt) {
  AddFilePrinter("Data");
  HANDLE h = Open("Data");
  auto name = ByteRequest("\x1b" "V\r");
  std::string answer;
  passmon::State().answer = "Tessel 5600\x06";
  ASSERT_EQ(Request(h, name.data(), &answer), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(answer, "Tessel 5600\x06");
  // A different answer from here on shows whether a reply came from the registry or from the
  // monitor.
  passmon::State().answer = "changed";
  ASSERT_EQ(Request(h, name.data(), &answer), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(answer, "Tessel 5600\x06");  // from the stored value
  EXPECT_EQ(Recorded().valueNameBytes.size(), 1u);

  // Too small a buffer for the stored value: the size it needs.
  std::vector<BYTE> small(4);
  DWORD needed = 0;
  EXPECT_EQ(GetPrinterDataW(h, name.data(), nullptr, small.data(), 4, &needed), static_cast<DWORD>(ERROR_MORE_DATA));
  // Eleven characters of text plus the closing 0x06 byte make 12.
  EXPECT_EQ(needed, 12u);

  Forget(u"Data", name.data());
  ASSERT_EQ(Request(h, name.data(), &answer), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(answer, "changed");
  EXPECT_EQ(Recorded().valueNameBytes.size(), 2u);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, RequestNamesArriveAtTheMonitorIntact) {
  AddFilePrinter("Names");
  HANDLE h = Open("Names");
  // The literals are split after the escape because a hex escape swallows any hex digits that
  // follow: the C of CHECK_STATUS would otherwise become part of it.
  const std::string byteRequests[] = {"\x1b" "V\r", "\x1b" "MO\r", "\x1b" "CHECK_STATUS\r", "\x1b" "!RIBBON\r",
                                      "\x1b" "R\r", std::string("\x1b" "MS 2 \xd8\xff\r")};
  for (const std::string& bytes : byteRequests) {
    auto name = ByteRequest(bytes);
    std::string answer;
    ASSERT_EQ(Request(h, name.data(), &answer), static_cast<DWORD>(ERROR_SUCCESS));
    const auto seen = Recorded().valueNameBytes.back();
    EXPECT_EQ(std::string(seen.begin(), seen.end()), bytes);
    Forget(u"Names", name.data());
  }
  std::u16string text = u"download:/tmp/firmware ü.bin";
  std::string answer;
  ASSERT_EQ(Request(h, text.data(), &answer), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(Recorded().valueNames.back(), text);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, AFailedRequestGivesTheMonitorsReasonAndStoresNothing) {
  AddFilePrinter("Busy");
  HANDLE h = Open("Busy");
  passmon::State().failRequests = true;
  auto name = ByteRequest("\x1b" "V\r");
  std::string answer;
  EXPECT_EQ(Request(h, name.data(), &answer), static_cast<DWORD>(ERROR_BUSY));
  passmon::State().failRequests = false;
  EXPECT_EQ(Request(h, name.data(), &answer), static_cast<DWORD>(ERROR_SUCCESS));
  // Two recorded names mean that the failed request reached the monitor and left nothing stored to
  // answer the second one.
  EXPECT_EQ(Recorded().valueNameBytes.size(), 2u);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, APrinterWithoutLanguageMonitorHasNoRequests) {
  AddFilePrinter("Plain", "");
  HANDLE h = Open("Plain");
  auto name = ByteRequest("\x1b" "V\r");
  std::string answer;
  EXPECT_EQ(Request(h, name.data(), &answer), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  // A null name is reported as a bad parameter even here, where a proper request gets
  // ERROR_NOT_SUPPORTED.
  EXPECT_EQ(GetPrinterDataW(h, nullptr, nullptr, nullptr, 0, nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ClosePrinter(h);
}

}  // namespace

// The three DLLs loaded by name and called the way the print system calls them, under the host's own DLLs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/card_settings.h"
#include "common/settings_defaults.h"
#include "pe_image.h"
#include "win/ddi.h"
#include "win/driverui.h"
#include "win/module.h"
#include "win/monitor.h"

namespace wintest {
namespace {

// Planted as the last error before calls that should fail, so a later GetLastError check shows
// that the call itself set the code and did not leave an old one standing.
constexpr DWORD kDummyError = 0xDEADBEEF;

// Reads one name per line, dropping blank lines and the carriage return of CRLF files. The result
// is sorted because the order of the list carries no meaning. A file that cannot be opened gives
// an empty list, which then differs from the names of a DLL that exports something.
std::vector<std::string> ListedExports(const char* path) {
  std::ifstream in(path);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names.push_back(line);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Fn is the caller's word for the signature: nothing ties it to the name, and a wrong type would
// only show when the entry is called. Callers check the result for null first.
template <typename Fn>
Fn Entry(HMODULE module, const char* name) {
  return ProcAs<Fn>(GetProcAddress(module, name));
}

struct ExportCase {
  const wchar_t* dll;
  const char* listFile;
};

class ExportTest : public testing::TestWithParam<ExportCase> {};

TEST_P(ExportTest, TheDllExportsExactlyItsListedNames) {
  ImageNames names = ReadImageNames(GetParam().dll);
  ASSERT_TRUE(names.mapped);
  std::vector<std::string> exported = names.exports;
  // Both sides are sorted, so only the names count: one too many, one too few or one repeated
  // fails the comparison.
  std::sort(exported.begin(), exported.end());
  EXPECT_EQ(exported, ListedExports(GetParam().listFile));
}

// An import library may offer a DllMain of its own DLL; ours must have their own entry, never import one.
TEST_P(ExportTest, TheDllImportsNoLibraryEntry) {
  ImageNames names = ReadImageNames(GetParam().dll);
  // Without this check a DLL that did not map would have an empty import list, and the loop below
  // would pass without looking at anything.
  ASSERT_TRUE(names.mapped);
  for (const Import& import : names.imports) EXPECT_NE(import.function, "DllMain") << import.library;
}

INSTANTIATE_TEST_SUITE_P(Libraries, ExportTest,
                         testing::Values(ExportCase{L"cardrender.dll", CARD_RENDER_EXPORTS},
                                         ExportCase{L"cardmonitor.dll", CARD_MONITOR_EXPORTS},
                                         ExportCase{L"cardprops.dll", CARD_PROPS_EXPORTS}));

// The rendering library imports the engine services from gdi32, as a user-mode printer driver does. A host
// may lack some of them (wine's gdi32 has none and binds each to a stub that aborts when called); what it lacks
// must be those services and nothing else.
TEST(RenderLibrary, LacksNothingOfTheHostButEngineServices) {
  std::vector<Import> missing = MissingImports(ReadImageNames(L"cardrender.dll").imports);
  std::string list;
  for (const Import& import : missing) {
    // The case is ignored because import tables spell library names either way, such as GDI32.dll.
    EXPECT_EQ(_stricmp(import.library.c_str(), "gdi32.dll"), 0) << import.library << " " << import.function;
    // rfind with position 0 tests for a prefix. An import by ordinal has an empty name and so
    // fails here.
    const bool engine = import.function.rfind("Eng", 0) == 0 || import.function.rfind("FONTOBJ_", 0) == 0;
    EXPECT_TRUE(engine) << import.function;
    list += " " + import.function;
  }
  if (!missing.empty()) {
    RecordProperty("MissingFromHostGdi32", list);
    std::printf("the host's gdi32 lacks:%s\n", list.c_str());
  }
}

// The engine's first calls, which need no engine service.
TEST(RenderLibrary, EnablesAndDescribesTheDriver) {
  SetLastError(kDummyError);
  HMODULE module = LoadLibraryW(L"cardrender.dll");
  if (module == nullptr) {
    // A host that refuses a library with missing imports: only the test above applies there.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    // Only a failed import lookup is accepted as a reason to skip; any other load error has
    // already failed the test through the expectation above.
    GTEST_SKIP() << "cardrender.dll cannot be loaded here";
  }
  auto enable = Entry<PFN_DrvEnableDriver>(module, "DrvEnableDriver");
  auto query = Entry<PFN_DrvQueryDriverInfo>(module, "DrvQueryDriverInfo");
  ASSERT_NE(enable, nullptr);
  ASSERT_NE(query, nullptr);
  DRVENABLEDATA data{};
  ASSERT_TRUE(enable(DDI_DRIVER_VERSION_NT5, sizeof data, &data));
  EXPECT_NE(data.c, 0u);
  EXPECT_NE(data.pdrvfn, nullptr);
  DWORD value = 0;
  DWORD needed = 0;
  EXPECT_TRUE(query(DRVQUERY_USERMODE, &value, sizeof value, &needed));
  EXPECT_EQ(needed, sizeof(DWORD));
  EXPECT_EQ(value, 1u);  // a user-mode driver
  SetLastError(kDummyError);
  // A version below the one accepted above must be refused, with the reason in the last error.
  EXPECT_FALSE(enable(0x10000, sizeof data, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_DRIVER_LEVEL));
  auto disable = Entry<void(APIENTRY*)()>(module, "DrvDisableDriver");
  ASSERT_NE(disable, nullptr);
  disable();
  FreeLibrary(module);
}

// The port monitor below the language monitor: records what the language monitor asks of it.
struct PortDouble {
  // The monitor table holds plain function pointers without a context argument, so the double
  // keeps its records in statics. They last for the whole process and are not reset between tests.
  static inline std::wstring openedPort;
  static inline HANDLE closed = nullptr;
  static BOOL WINAPI OpenPort(LPWSTR name, PHANDLE handle) {
    openedPort = name;
    *handle = reinterpret_cast<HANDLE>(0x5150);
    return TRUE;
  }
  static BOOL WINAPI ClosePort(HANDLE handle) {
    // Kept for comparison with 0x5150, a made-up handle that is only passed around and never used
    // as a real one.
    closed = handle;
    return TRUE;
  }
};

class MonitorLibrary : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(L"cardmonitor.dll");
    ASSERT_NE(module_, nullptr) << GetLastError();
    initialize_ = Entry<PFN_InitializeMonitorEx>(module_, "InitializeMonitorEx");
    ASSERT_NE(initialize_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a fatal failure in SetUp, when the library may not have been
    // loaded.
    if (module_ != nullptr) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
  PFN_InitializeMonitorEx initialize_ = nullptr;
  // An array rather than a literal, because the entry takes a writable string.
  WCHAR root_[64] = L"System\\CurrentControlSet\\Control\\Print\\Monitors\\Card";
};

TEST_F(MonitorLibrary, FillsItsTableWithTheEntriesOfALanguageMonitor) {
  MONITOR table;
  // Filled with a non-zero pattern so that the null checks below prove the library cleared those
  // entries itself; in a zeroed table they would pass untouched.
  std::memset(&table, 0xCC, sizeof table);
  ASSERT_TRUE(initialize_(root_, &table));
  EXPECT_NE(table.pfnOpenPortEx, nullptr);
  EXPECT_NE(table.pfnStartDocPort, nullptr);
  EXPECT_NE(table.pfnWritePort, nullptr);
  EXPECT_NE(table.pfnReadPort, nullptr);
  EXPECT_NE(table.pfnEndDocPort, nullptr);
  EXPECT_NE(table.pfnClosePort, nullptr);
  EXPECT_NE(table.pfnGetPrinterDataFromPort, nullptr);
  // Opening by name alone, listing ports and the Xcv calls are the port monitor's business, so a
  // language monitor leaves them null.
  EXPECT_EQ(table.pfnOpenPort, nullptr);
  EXPECT_EQ(table.pfnEnumPorts, nullptr);
  EXPECT_EQ(table.pfnXcvOpenPort, nullptr);

  SetLastError(kDummyError);
  EXPECT_FALSE(initialize_(root_, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(MonitorLibrary, OpensAPortThroughThePortMonitorOnceAndClosesIt) {
  MONITOR table{};
  ASSERT_TRUE(initialize_(root_, &table));
  MONITOR portMonitor{};
  // Just these two entries are given; the rest stay null, so opening and closing must manage with
  // them.
  portMonitor.pfnOpenPort = PortDouble::OpenPort;
  portMonitor.pfnClosePort = PortDouble::ClosePort;
  WCHAR port[] = L"USB001";
  WCHAR printer[] = L"Quilo Tessel Card Printer";
  HANDLE handle = nullptr;
  ASSERT_TRUE(table.pfnOpenPortEx(port, printer, &handle, &portMonitor));
  EXPECT_EQ(PortDouble::openedPort, L"USB001");
  HANDLE second = nullptr;
  SetLastError(kDummyError);
  // The first handle is still open, so the same port must be refused as busy.
  EXPECT_FALSE(table.pfnOpenPortEx(port, printer, &second, &portMonitor));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  EXPECT_TRUE(table.pfnClosePort(handle));
  // The port monitor must get back its own handle, not the one the language monitor gave its
  // caller.
  EXPECT_EQ(PortDouble::closed, reinterpret_cast<HANDLE>(0x5150));
}

TEST_F(MonitorLibrary, CarriesItsStringTable) {
  WCHAR text[64] = {};
  ASSERT_GT(LoadStringW(module_, 5, text, 64), 0);
  EXPECT_STREQ(text, L"Quilo Tessel Printer Error");
}

class PropsLibrary : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(L"cardprops.dll");
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  template <typename Fn>
  Fn Get(const char* name) {
    Fn fn = Entry<Fn>(module_, name);
    // A fatal assertion cannot be used in a function that returns a value, so tests follow up with
    // their own ASSERT_NE before calling the entry.
    EXPECT_NE(fn, nullptr) << name;
    return fn;
  }
  HMODULE module_ = nullptr;
};

TEST_F(PropsLibrary, AnswersTheSizesOfTheSettingsRecord) {
  auto capabilities = Get<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
  ASSERT_NE(capabilities, nullptr);
  WCHAR device[] = L"Quilo Tessel Card Printer";
  // The public part of 212 bytes and the private part of 2224 add up to 2436, the whole record
  // size that the tests below expect.
  EXPECT_EQ(capabilities(nullptr, device, DC_SIZE, nullptr, nullptr), 212u);
  EXPECT_EQ(capabilities(nullptr, device, DC_EXTRA, nullptr, nullptr), 2224u);
  EXPECT_EQ(capabilities(nullptr, device, DC_EMF_COMPLIANT, nullptr, nullptr), static_cast<DWORD>(GDI_ERROR));
  card::CardDevmode record{};
  record.dm = card::DefaultPublicDevmode();
  POINT size{};
  // The return value is the number of papers. One POINT is room enough only while that is 1; a
  // second paper would need an array. The size is in tenths of a millimetre, so 866 x 541 is 86.6
  // x 54.1 mm.
  EXPECT_EQ(capabilities(nullptr, device, DC_PAPERSIZE, &size, card::AsDevmode(&record.dm)), 1u);
  EXPECT_EQ(size.x, 866);
  EXPECT_EQ(size.y, 541);

  auto properties = Get<PFN_DrvDocumentProperties>("DrvDocumentProperties");
  ASSERT_NE(properties, nullptr);
  // Mode 0 asks for no work, only for the bytes a caller must allocate.
  EXPECT_EQ(properties(nullptr, nullptr, device, nullptr, nullptr, 0), 2436);
}

TEST_F(PropsLibrary, DocumentSheetsWithoutASheetTellTheRecordSize) {
  auto sheets = Get<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
  ASSERT_NE(sheets, nullptr);
  WCHAR device[] = L"Quilo Tessel Card Printer";
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.pszPrinterName = device;
  // With no sheet to add to, the size comes back twice, as the result and in cbOut. A null header
  // gives -1.
  EXPECT_EQ(sheets(nullptr, reinterpret_cast<LPARAM>(&header)), 2436);
  EXPECT_EQ(header.cbOut, 2436u);
  EXPECT_EQ(sheets(nullptr, 0), -1);
}

TEST_F(PropsLibrary, ConvertDevModeAsksForRoomForTheWholeRecord) {
  auto convert = Get<PFN_DrvConvertDevMode>("DrvConvertDevMode");
  ASSERT_NE(convert, nullptr);
  LONG needed = 100;
  SetLastError(kDummyError);
  // On entry needed is the room offered, 100 bytes and no buffer; on return it is the room
  // required.
  EXPECT_FALSE(convert(nullptr, nullptr, nullptr, &needed, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(needed, 2436);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(PropsLibrary, QueriesAcceptTheJob) {
  auto query = Get<PFN_DevQueryPrintEx>("DevQueryPrintEx");
  ASSERT_NE(query, nullptr);
  card::CardDevmode record{};
  record.dm = card::DefaultPublicDevmode();
  DEVQUERYPRINT_INFO info{};
  info.cbSize = sizeof info;
  info.Level = 1;
  info.pDevMode = card::AsDevmode(&record.dm);
  EXPECT_TRUE(query(&info));
}

TEST_F(PropsLibrary, StaysLoadedOnceLoaded) {
  // Gives up the fixture's own reference and clears module_, so that TearDown does not free it
  // again. GetModuleHandleW adds no reference, so a result other than null means something else
  // keeps the library loaded.
  FreeLibrary(module_);
  module_ = nullptr;
  EXPECT_NE(GetModuleHandleW(L"cardprops.dll"), nullptr);
}

TEST_F(PropsLibrary, CarriesItsStringsAndDialogs) {
  WCHAR text[64] = {};
  ASSERT_GT(LoadStringW(module_, 2009, text, 64), 0);
  EXPECT_STREQ(text, L"Quilo Tessel Card Printer");
  ASSERT_GT(LoadStringW(module_, 2424, text, 64), 0);
  EXPECT_STREQ(text, L"180\u00BA Rotation");
  // The wide macro gives FindResourceW the type it takes, whether or not UNICODE is defined.
  EXPECT_NE(FindResourceW(module_, MAKEINTRESOURCEW(107), MAKEINTRESOURCEW(5)), nullptr);  // RT_DIALOG
}

// The device page's own items show icon 1002 of the library: one 32 x 32 picture with alpha.
TEST_F(PropsLibrary, CarriesTheIconOfItsItems) {
  HRSRC group = FindResourceW(module_, MAKEINTRESOURCEW(1002), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_NE(group, nullptr);
  // A 6-byte header and one 14-byte entry; the highest byte read below is 6 + 7 = 13, within these
  // 20.
  ASSERT_GE(SizeofResource(module_, group), 6u + 14u);
  const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(module_, group)));
  ASSERT_NE(directory, nullptr);
  // The fields are 16-bit little-endian: bytes 1, 0 give 1 | 0 << 8 = 1.
  EXPECT_EQ(directory[2] | directory[3] << 8, 1);  // icons
  EXPECT_EQ(directory[4] | directory[5] << 8, 1);  // one picture
  const BYTE* entry = directory + 6;
  EXPECT_EQ(entry[0], 32);
  EXPECT_EQ(entry[1], 32);
  EXPECT_EQ(entry[6] | entry[7] << 8, 32);  // bits per pixel
  // The group only describes the picture; loading the icon shows that the picture it refers to is
  // there too.
  EXPECT_NE(LoadIconW(module_, MAKEINTRESOURCEW(1002)), nullptr) << GetLastError();
}

}  // namespace
}  // namespace wintest

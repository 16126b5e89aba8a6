// "Firmware Download" and "Send File": the file chosen, checked and sent through the monitor or as a special
// job of the dialog.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/port.h"
#include "host/system_root.h"
#include "tests/ui/device_fixture.h"
#include "ui/tools/file_dialogs.h"
#include "win/user.h"

namespace {

// Drives the firmware and send-file dialogs with scripted clicks and checks what comes out. A test
// queues the files to choose and the dialog scripts first, then opens the device sheet, where
// pushing an item runs the next script. Results are read afterwards from message boxes, the
// requests since the mark, the port file and the document names. Tests of special jobs start the
// spooler and point the stored record at the test printer before the sheet opens; the last test
// downloads to the virtual printer instead.
constexpr int kFirmwareItem = 3;
constexpr int kToolsItem = 2;

// The header is eight fixed bytes, six bytes of type and one more byte, so the type sits at
// offsets 8 to 13. It fits when 5600 stands in that text, at its start or after a letter, as in
// V5600x. The eight bytes QTFW5600 end before offset 8 and are refused.
TEST(FirmwareHeader, NamesTheFirmwareTypeInBytesEightToThirteen) {
  auto header = [](const std::string& type) { return std::string("QTFWHDR0") + type + std::string(1, '\x41'); };
  EXPECT_TRUE(cardprops::FirmwareHeaderFits(header("V5600x")));
  // The length 6 keeps the two zeros in the string; without it the type would be four bytes and
  // 0x41 would move to offset 12.
  EXPECT_TRUE(cardprops::FirmwareHeaderFits(header(std::string("5600\0\0", 6))));
  EXPECT_FALSE(cardprops::FirmwareHeaderFits(header("V3600x")));
  EXPECT_FALSE(cardprops::FirmwareHeaderFits(header(std::string("56\0" "00x", 6))));  // the text ends at its zero
  EXPECT_FALSE(cardprops::FirmwareHeaderFits("QTFW5600"));
}

class FileDialogTest : public DeviceSheetTest {
 protected:
  void SetUp() override {
    DeviceSheetTest::SetUp();
    stubmon::Answer("\x1bV\r", "Tessel 5600 V2\x06");
    stubmon::Answer("\x1b!V 20\r", "1\x06");
  }
  // The name may hold a folder, which is created first. The stream is a temporary, so the file is
  // flushed and closed before the path is returned and a dialog reads it.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::string path = root_.path() + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Firmware(const std::string& type, const std::string& body) {
    return std::string("QTFWHDR0") + type + "\x41" + body;
  }
  // Special jobs go to the printer the record names; here the test printer.
  void JobsToTestPrinter(WORD manualRibbon) {
    card::CardDevmode record = Stored();
    // The copy below brings no terminating zero, so the cleared array supplies it and no tail of a
    // longer old name remains.
    std::memset(record.dm.dmDeviceName, 0, sizeof(record.dm.dmDeviceName));
    std::copy(kPrinter16, kPrinter16 + std::char_traits<char16_t>::length(kPrinter16), record.dm.dmDeviceName);
    record.settings.manualRibbon = manualRibbon;
    SetStored(record);
  }
  void Firmware(host::ScriptedWindowUser::DialogScript script) {
    user_.PushDialog(std::move(script));
    ShowDevice([&](host::SheetSession& sheet) {
      // Set once the sheet is open, so RequestsSinceMark leaves out what opening it asked of the
      // printer.
      MarkRequests();
      PushDialogItem(sheet, kFirmwareItem);
      sheet.Cancel();
    });
  }
  void SendFile(host::ScriptedWindowUser::DialogScript script) {
    // Scripts run in queue order: the tools dialog takes this one, and its click on 1970 opens the
    // send-file dialog, which takes the next.
    user_.PushDialog([](host::DialogSession& d) { EXPECT_TRUE(d.Click(1970)); });
    user_.PushDialog(std::move(script));
    ShowDevice([&](host::SheetSession& sheet) {
      PushDialogItem(sheet, kToolsItem);
      MarkRequests();
      sheet.Cancel();
    });
  }
  std::string PortBytes() {
    // Without this wait the file could be read before the job has reached it. EXPECT is used
    // because gtest's ASSERT macros need a function returning void. A file that is not there reads
    // as an empty string.
    EXPECT_TRUE(host::WaitForQueueEmpty(kPrinter, 10000));
    std::ifstream port(root_.path() + "/card-test.out", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(port)), std::istreambuf_iterator<char>());
  }
};

TEST_F(FileDialogTest, FirmwareOfAnotherTypeIsRefused) {
  user_.PushFile(host::Utf16(WriteFile("old.bin", Firmware("V3600x", "abc"))));
  user_.PushFile(host::Utf16(WriteFile("short.bin", "QTFW")));
  Firmware([](host::DialogSession& d) {
    EXPECT_FALSE(d.Enabled(1992));
    EXPECT_FALSE(d.Enabled(1993));
    EXPECT_FALSE(d.Enabled(1995));
    EXPECT_TRUE(d.Click(1994));
    EXPECT_TRUE(d.Click(1994));
    EXPECT_FALSE(d.Enabled(1992));
    EXPECT_EQ(d.Text(1993), u"");
    EXPECT_TRUE(d.Click(2));
  });
  EXPECT_EQ(Box(user_.Boxes(), u"Incorrect  firmware file.\nPlease select correct firmware file."), 2);
  ASSERT_FALSE(user_.FileDialogs().empty());
  const host::FileDialogShown shown = user_.FileDialogs().front();
  ASSERT_EQ(shown.filters.size(), 1u);
  EXPECT_EQ(shown.filters[0].first, u"Binary Files(*.bin)");
  EXPECT_EQ(shown.filters[0].second, u"*.bin");
  EXPECT_EQ(shown.defaultExtension, u"bin");
  EXPECT_TRUE(RequestsSinceMark().empty());
}

TEST_F(FileDialogTest, FirmwareJobCarriesSizeFileAndTheUncheckedByte) {
  ASSERT_TRUE(host::StartSpooler());
  JobsToTestPrinter(2);
  std::string file = Firmware("Q5600A", "xyz");
  user_.PushFile(host::Utf16(WriteFile("fw.bin", file)));
  Firmware([](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(1994));
    EXPECT_EQ(d.Text(1996), u"Printer F/W");
    EXPECT_EQ(d.Text(1997), u"0x41FF  Q5600A");
    EXPECT_TRUE(d.Enabled(1992));
    EXPECT_TRUE(d.Click(1992));
    EXPECT_EQ(d.Text(1995), u"Firmware DownLoaded Successfully...");
    EXPECT_TRUE(d.CloseBox());
  });
  EXPECT_EQ(Box(user_.Boxes(), u"Please wait until the printer Resets and Initializes."), 1);
  // Four bytes, highest first: 8 + 6 + 1 + 3 = 18 bytes of file give 00 00 00 12 in hex. Filling
  // only the last one holds for files below 256 bytes.
  std::string size = {0, 0, 0, static_cast<char>(file.size())};
  // The literal is split after the escape byte because D and C are hex digits and would be read as
  // part of it.
  EXPECT_EQ(PortBytes(), "\x1b" "DC " + size + file + "\xFF\r");
  EXPECT_EQ(stubmon::Documents(), (std::vector<std::string>{"VELDRIXKVOTFWDW"}));
}

TEST_F(FileDialogTest, FirmwareThatCannotBeReadSendsNothing) {
  ASSERT_TRUE(host::StartSpooler());
  JobsToTestPrinter(2);
  std::string path = WriteFile("gone.bin", Firmware("Q5600A", "xyz"));
  user_.PushFile(host::Utf16(path));
  Firmware([&](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(1994));
    // Gone between choice and download: the type was already read at the click on 1994, so it is
    // the later opening that fails.
    std::filesystem::remove(path);
    EXPECT_TRUE(d.Click(1992));
    EXPECT_EQ(d.Text(1995), u"Error in downloading firmware");
    EXPECT_TRUE(d.Enabled(1992));
  });
  EXPECT_EQ(Box(user_.Boxes(), u"Error opening bin file"), 1);
  EXPECT_EQ(PortBytes(), "");
  EXPECT_TRUE(stubmon::Documents().empty());
}

TEST_F(FileDialogTest, PathsTooLongForTheRequestAreRefused) {
  // 130 characters in the folder name alone pass the limit of 128, wherever the test root lies.
  // Choosing the file still works; the length is refused at the download click.
  std::string folder(130, 'd');
  user_.PushFile(host::Utf16(WriteFile(folder + "/fw.bin", Firmware("Q5600A", "xyz"))));
  Firmware([](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(1994));
    EXPECT_TRUE(d.Click(1992));
    EXPECT_EQ(d.Text(1995), u"Error in downloading firmware");
  });
  EXPECT_EQ(Box(user_.Boxes(), u"The path of the file is too long for the printer: at most 128 characters fit. "
                               u"Please choose a file with a shorter path."),
            1);
  EXPECT_TRUE(RequestsSinceMark().empty());

  // A send-file path cannot reach the 270 characters its request holds: the open-file dialog gives at most 259.
}

TEST_F(FileDialogTest, SendFileJobsCarryTheFileOrItsCommands) {
  ASSERT_TRUE(host::StartSpooler());
  JobsToTestPrinter(5);
  user_.PushFileCancel();
  user_.PushFile(host::Utf16(WriteFile("cmds.txt", "MO\nMF\n")));
  SendFile([](host::DialogSession& d) {
    EXPECT_TRUE(d.Checked(1998));
    EXPECT_FALSE(d.Enabled(1978));
    EXPECT_TRUE(d.Click(1976));  // cancelled
    EXPECT_EQ(d.Text(1977), u"Status: ");
    EXPECT_FALSE(d.Enabled(1978));
    EXPECT_TRUE(d.Click(1976));
    // 1999 sends each line as a command, so MO becomes escape, MO, carriage return. The second run
    // leaves 1998 checked and its bytes go out unchanged.
    EXPECT_TRUE(d.Click(1999));
    EXPECT_TRUE(d.Click(1978));
    EXPECT_EQ(d.Text(1977), u"Success in sending file");
    EXPECT_TRUE(d.Click(2));
  });
  EXPECT_EQ(PortBytes(), "\x1bMO\r\x1bMF\r");
  user_.PushFile(host::Utf16(WriteFile("card.prn", "\x1b" "A\r")));
  SendFile([](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(1976));
    EXPECT_TRUE(d.Click(1978));
    EXPECT_EQ(d.Text(1977), u"Success in sending file");
  });
  EXPECT_EQ(PortBytes(), "\x1b" "A\r");
  EXPECT_EQ(stubmon::Documents(), (std::vector<std::string>{"VELDRIXKVOTSCMD", "VELDRIXKVOTSDFILE"}));
  const host::FileDialogShown shown = user_.FileDialogs().front();
  ASSERT_EQ(shown.filters.size(), 1u);
  EXPECT_EQ(shown.filters[0].first, u"Printer Files(*.prn);Text Files(*.txt)");
  EXPECT_EQ(shown.filters[0].second, u"*.prn;*.txt");
}

// Through the monitor to the virtual printer: the monitor reads the file and sends it.
class FirmwareOnVirtualPrinter : public DeviceSheetTest {};

TEST_F(FirmwareOnVirtualPrinter, DownloadReachesThePrinterWithItsSize) {
  ASSERT_TRUE(host::EnsureDefaultPrinter());
  std::u16string name = host::Utf16(host::DefaultPrinterName());
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  // 8 + 6 + 1 + 5000 = 5015 bytes, 0x1397, so the size needs more than its lowest byte, unlike the
  // 18-byte file above.
  std::string file = std::string("QTFWHDR0") + "Q5600A" + "\x41" + std::string(5000, '\x5A');
  std::string path = root_.path() + "/firmware.bin";
  std::ofstream(path, std::ios::binary) << file;
  user_.PushFile(host::Utf16(path));
  user_.PushDialog([](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(1994));
    EXPECT_TRUE(d.Click(1992));
    EXPECT_EQ(d.Text(1995), u"Firmware DownLoaded Successfully...");
  });
  ShowDevice(
      [&](host::SheetSession& sheet) {
        PushDialogItem(sheet, kFirmwareItem);
        sheet.Cancel();
      },
      printer, name);
  ClosePrinter(printer);
  std::string reply;
  ASSERT_TRUE(host::ControlVirtualPrinter("get firmware-downloads", &reply));
  EXPECT_EQ(reply.substr(0, reply.find_first_of("\r\n")), "1");
  ASSERT_TRUE(host::ControlVirtualPrinter("get firmware-size", &reply));
  EXPECT_EQ(reply.substr(0, reply.find_first_of("\r\n")), std::to_string(file.size()));
}

}  // namespace

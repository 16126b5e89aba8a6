// The device page and the encoder dialogs on the default printer: the spooler, the language monitor and the
// virtual printer behind the port, as the printer folder would show them.
#include "host/port.h"
#include "host/system_root.h"
#include "tests/ui/device_fixture.h"
#include "win/user.h"

namespace {

// Runs the page against the default printer instead of the stub monitor. Control sets a property
// of the virtual printer, the page and its dialogs then act on it, and Field and StoredOfVirtual
// read back the two results: what the printer took over and what its stored record keeps. Tests
// have to pass virtualPrinter_ and name_ to ShowDevice, which otherwise opens the fixture's usual
// printer. The handle belongs to this class and is closed before the base class tears down.
class DeviceOnVirtualPrinter : public DeviceSheetTest {
 protected:
  void SetUp() override {
    DeviceSheetTest::SetUp();
    ASSERT_TRUE(host::EnsureDefaultPrinter());
    name_ = host::Utf16(host::DefaultPrinterName());
    ASSERT_TRUE(OpenPrinterW(name_.data(), &virtualPrinter_, nullptr));
  }
  void TearDown() override {
    if (virtualPrinter_ != nullptr) ClosePrinter(virtualPrinter_);
    DeviceSheetTest::TearDown();
  }

  static void Control(const std::string& line) {
    std::string reply;
    ASSERT_TRUE(host::ControlVirtualPrinter(line, &reply)) << line << ": " << reply;
  }
  // Returns a value, so it can only use EXPECT, and after a failure the caller gets whatever reply
  // came back.
  static std::string Field(const std::string& key) {
    std::string reply;
    EXPECT_TRUE(host::ControlVirtualPrinter("get " + key, &reply)) << reply;
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
    return reply;
  }

  card::CardSettings StoredOfVirtual() {
    DWORD needed = 0;
    // The first call has no buffer and serves only to learn the size needed.
    GetPrinterW(virtualPrinter_, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterW(virtualPrinter_, 2, buffer.data(), needed, &needed));
    const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pDevMode;
    card::CardSettings settings{};
    // The private settings follow the public part, whose length is dmSize.
    std::memcpy(&settings, reinterpret_cast<const BYTE*>(dm) + dm->dmSize, sizeof(settings));
    return settings;
  }

  HANDLE virtualPrinter_ = nullptr;
};

TEST_F(DeviceOnVirtualPrinter, EncoderSettingsReachThePrinterAndItsStoredRecord) {
  Control("set model X1.2");
  Control("set encoder 1");
  user_.PushDialog([](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(1621));  // Low Coercivity
    EXPECT_TRUE(d.Click(1623));  // Reversed
    EXPECT_TRUE(d.Click(1655));
  });
  // Scripts are taken in the order dialogs open. Clicking 1603 opens the track dialog, which uses
  // the third script while this one waits.
  user_.PushDialog([](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(1603));
    EXPECT_TRUE(d.Click(1605));
  });
  user_.PushDialog([](host::DialogSession& d) {
    EXPECT_TRUE(d.Pick(1631, u"5 bit"));
    EXPECT_TRUE(d.Pick(1640, u"75 bpi"));
    EXPECT_TRUE(d.Click(1654));
  });
  std::vector<host::SheetItemView> items;
  ShowDevice(
      [&](host::SheetSession& sheet) {
        items = sheet.Items();
        EXPECT_EQ(PushDialogItem(sheet, 1), IDOK);
        // Cancelling the outer dialog does not undo the track settings, which were already
        // accepted in the inner one.
        EXPECT_EQ(PushDialogItem(sheet, 1), IDCANCEL);
        sheet.Ok();
      },
      virtualPrinter_, name_);
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0].options[0].text, u"X1.2");
  EXPECT_TRUE(items[1].enabled);
  EXPECT_TRUE(items[3].enabled);

  // Printer and record count these two in opposite ways: low coercivity is 0 at the printer but 1
  // in the record, and reversed is 1 at the printer but 0 in the record.
  EXPECT_EQ(Field("encoder-coercivity"), "0");
  EXPECT_EQ(Field("encoder-position"), "1");
  EXPECT_EQ(Field("write-format1"), "E_5");
  EXPECT_EQ(Field("read-format1"), "U_5");
  EXPECT_EQ(Field("density1"), "75");
  card::CardSettings stored = StoredOfVirtual();
  EXPECT_EQ(stored.encoder.coercivity, 1);
  EXPECT_EQ(stored.encoder.position, 0);
  EXPECT_EQ(stored.encoder.track[0].mode, 5);
  EXPECT_EQ(stored.encoder.track[0].density, 0);
}

TEST_F(DeviceOnVirtualPrinter, PrinterWithoutEncoderOffersNoEncoderSettings) {
  Control("set encoder 0");
  host::SheetItemView encoder, model;
  ShowDevice(
      [&](host::SheetSession& sheet) {
        encoder = sheet.Item(1);
        model = sheet.Item(0);
        sheet.Cancel();
      },
      virtualPrinter_, name_);
  EXPECT_FALSE(encoder.enabled);
  // The model question is still answered, so only the encoder button is affected.
  EXPECT_EQ(model.options[0].text, u"Tessel 5600 V1.07 0iD");
}

}  // namespace

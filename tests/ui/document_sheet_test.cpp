// The document sheet, shown by the common property sheet service and worked by the scripted user.
#include <cstring>

#include "tests/ui/ui_fixture.h"

namespace {

// Finds an item by its caption, so a test does not depend on its position. If the caption isn't
// there the failure is recorded, but the negative index is still returned to the caller.
int Item(host::SheetSession& sheet, const char16_t* name) {
  int index = sheet.Find(name);
  EXPECT_GE(index, 0) << host::Utf8(name);
  return index;
}

// Works on a copy and returns it, so a stored record can be adjusted within one expression. The
// plain function pointer accepts just lambdas that capture nothing.
card::CardDevmode WithPrivate(card::CardDevmode record, void (*change)(card::CardSettings&)) {
  change(record.settings);
  return record;
}

}  // namespace

TEST_F(UiTest, SheetShowsItsSixteenItemsForATwoSidedYmckoPrinter) {
  TwoSidedYmckoPrinter();
  card::CardDevmode in = WithPrivate(Stored(), [](card::CardSettings& s) {
    s.ribbonType = card::kRibbonYMCKO;
    s.printBothSides = 1;
    s.panelPlan = 2;
    s.encoder.present = 0;
  });
  card::CardDevmode out{};
  std::vector<host::SheetItemView> items;
  std::string text;
  DWORD result = ShowSheet(card::AsDevmode(&in.dm), card::AsDevmode(&out.dm), [&](host::SheetSession& sheet) {
    // The items are copied out because the session belongs to the callback, while the checks run
    // after the sheet has closed.
    items = sheet.Items();
    text = host::SheetText(sheet);
    sheet.Ok();
  });
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
  ASSERT_EQ(items.size(), 16u);
  EXPECT_EQ(items[0].kind, "header");
  EXPECT_EQ(items[1].name, u"Orientation");
  EXPECT_EQ(items[1].level, 1);
  EXPECT_EQ(items[2].name, u"180\u00BA Rotation");
  EXPECT_EQ(items[1].options[0].text, u"&Portrait");
  // A ribbon reported by the printer leaves a single entry to show; with a manual ribbon the same
  // list has ten.
  EXPECT_EQ(items[4].options.size(), 1u);
  EXPECT_EQ(items[4].options[0].text, u"YMCKO");
  EXPECT_EQ(items[4].extPush, u"Ribbon Info");
  EXPECT_TRUE(items[5].enabled);  // the model prints both sides
  EXPECT_EQ(items[6].options.size(), 3u);
  EXPECT_EQ(items[6].selection, 2);
  // Plan 2 prints YMC on the front and KO on the back. The overlay panel is thus used on the back,
  // and the front varnish item has nothing to set.
  EXPECT_FALSE(items[10].enabled);  // front overlay
  EXPECT_TRUE(items[11].enabled);   // back overlay
  EXPECT_FALSE(items[8].enabled);   // black panel
  EXPECT_FALSE(items[9].enabled);   // black bitmap
  EXPECT_TRUE(items[7].enabled);    // monochrome conversion
  EXPECT_FALSE(items[12].enabled);  // hologram varnish
  EXPECT_EQ(items[15].maximum, 999);
  EXPECT_NE(text.find("Front and Back  list: \"Front YMC, Back KO\"  (0 \"Front YMCO, Back K\" | 1 \"Front YMCKO, Back "
                      "YMCKO\" | 2 \"Front YMC, Back KO\")"),
            std::string::npos)
      << text;
  // The input does not set the model class here; the expected 5 goes with the two-sided model the
  // printer reports.
  EXPECT_EQ(out.settings.modelClass, 5);
  EXPECT_EQ(out.settings.panelPlan, 2);
  // Ribbon and model were asked; nothing changed, so no message.
  EXPECT_TRUE(user_.Boxes().empty());
}

TEST_F(UiTest, SwitchingBothSidesOffShrinksTheRotation) {
  TwoSidedYmckoPrinter();
  card::CardDevmode in = WithPrivate(Stored(), [](card::CardSettings& s) {
    s.ribbonType = card::kRibbonYMCKO;
    s.printBothSides = 1;
    // Rotation 3 is the last of four choices and exists just while both sides are printed.
    s.rotate180 = 3;
  });
  card::CardDevmode out{};
  host::SheetItemView rotation;
  ShowSheet(card::AsDevmode(&in.dm), card::AsDevmode(&out.dm), [&](host::SheetSession& sheet) {
    EXPECT_EQ(sheet.Item(2).options.size(), 4u);
    ASSERT_TRUE(sheet.Select(Item(sheet, u"Print on both sides"), u"No"));
    // The view is read again after the switch, because the change to another item has rebuilt this
    // one's options.
    rotation = sheet.Item(2);
    sheet.Ok();
  });
  EXPECT_EQ(rotation.options.size(), 2u);
  EXPECT_EQ(rotation.selection, 1);
  EXPECT_EQ(rotation.options[1].text, u"Front");
  // The rotation falls from 3 to 1, "Front", instead of keeping a number that the shorter list no
  // longer has.
  EXPECT_EQ(out.settings.rotate180, 1);
  EXPECT_EQ(out.settings.printBothSides, 0);
}

TEST_F(UiTest, EncodingModesNeedAnEncoder) {
  TwoSidedYmckoPrinter();
  card::CardDevmode in = WithPrivate(Stored(), [](card::CardSettings& s) {
    s.ribbonType = card::kRibbonYMCKO;
    // The record asks for a mode the printer cannot carry out. The sheet must open with mode 0 and
    // not leave the disabled entry selected.
    s.printingMode = card::kPrintAndEncode;
    s.encoder.present = 0;
  });
  card::CardDevmode out{};
  host::SheetItemView mode;
  // Starting from true means that the false checked below has to come from the refused selection.
  bool picked = true;
  ShowSheet(card::AsDevmode(&in.dm), card::AsDevmode(&out.dm), [&](host::SheetSession& sheet) {
    mode = sheet.Item(14);
    picked = sheet.Select(14, 1);
    sheet.Ok();
  });
  EXPECT_EQ(mode.selection, 0);
  EXPECT_FALSE(mode.options[1].enabled);
  EXPECT_FALSE(mode.options[2].enabled);
  EXPECT_FALSE(picked);  // a disabled option cannot be chosen
  EXPECT_EQ(out.settings.printingMode, 0);
}

TEST_F(UiTest, CopiesBelowOneAreStoredAsOne) {
  TwoSidedYmckoPrinter();
  card::CardDevmode in = Stored();
  in.settings.ribbonType = card::kRibbonYMCKO;
  card::CardDevmode out{};
  ShowSheet(card::AsDevmode(&in.dm), card::AsDevmode(&out.dm), [&](host::SheetSession& sheet) {
    ASSERT_TRUE(sheet.SetNumber(Item(sheet, u"Copies"), 0));
    // The correction is made while the sheet is open: the item already shows 1 before OK is
    // pressed.
    EXPECT_EQ(sheet.Item(15).selection, 1);
    sheet.Ok();
  });
  EXPECT_EQ(out.dm.dmCopies, 1);
  ShowSheet(card::AsDevmode(&in.dm), card::AsDevmode(&out.dm), [&](host::SheetSession& sheet) {
    std::string error;
    EXPECT_TRUE(host::ApplySheetChange(sheet, "copies=25", &error)) << error;
    // The item's maximum is 999, so 1000 is refused and the 25 set just before remains.
    EXPECT_FALSE(host::ApplySheetChange(sheet, "copies=1000", &error));
    sheet.Ok();
  });
  EXPECT_EQ(out.dm.dmCopies, 25);
}

TEST_F(UiTest, ManualRibbonAsksThePrinterNothing) {
  TwoSidedYmckoPrinter();
  card::CardDevmode stored = Stored();
  // The manual choice 3 means YMCKO while the stored type says resin. The two disagree on purpose,
  // so the result shows that the manual choice wins.
  stored.settings.manualRibbon = 3;
  stored.settings.ribbonType = card::kRibbonKResin;
  SetStored(stored);
  // The first settings call of the process fills the shared settings from the stored record.
  card::CardDevmode first{};
  ASSERT_EQ(properties_(nullptr, printer_, name_.data(), card::AsDevmode(&first.dm), nullptr, DM_OUT_BUFFER), 1);
  // The reset comes after the first settings call, so the request list checked at the end covers
  // the sheet alone.
  stubmon::Reset();

  card::CardDevmode in = stored;
  card::CardDevmode out{};
  host::SheetItemView ribbon;
  ShowSheet(card::AsDevmode(&in.dm), card::AsDevmode(&out.dm), [&](host::SheetSession& sheet) {
    ribbon = sheet.Item(4);
    sheet.Ok();
  });
  ASSERT_EQ(ribbon.options.size(), 10u);
  EXPECT_EQ(ribbon.options[static_cast<std::size_t>(ribbon.selection)].text, u"YMCKO");
  // The information button would have to question the printer, so it is gone when the ribbon is
  // chosen by hand.
  EXPECT_TRUE(ribbon.extPush.empty());
  EXPECT_EQ(out.settings.ribbonType, card::kRibbonYMCKO);
  EXPECT_EQ(out.settings.encoder.present, 1);
  EXPECT_TRUE(stubmon::Requests().empty());
  EXPECT_TRUE(user_.Boxes().empty());
}

TEST_F(UiTest, MonochromeRibbonAsksForItsKind) {
  TwoSidedYmckoPrinter();
  // This replaces the ribbon answer set by the line above it, so the order of the two matters.
  stubmon::Answer("\x1b!RIBBON\r", "1\x06");
  card::CardDevmode in = Stored();
  // The record still says YMCKO while the printer answers with the monochrome code. That
  // difference is what brings up the message checked below.
  in.settings.ribbonType = card::kRibbonYMCKO;
  card::CardDevmode out{};
  host::SheetItemView ribbon;
  bool hologramEnabled = false;
  ShowSheet(card::AsDevmode(&in.dm), card::AsDevmode(&out.dm), [&](host::SheetSession& sheet) {
    ribbon = sheet.Item(4);
    ASSERT_TRUE(sheet.Select(4, u"Hologram Varnish"));
    // The hologram item depends on the kind of monochrome ribbon, so its state is read after the
    // kind has been chosen.
    hologramEnabled = sheet.Item(12).enabled;
    sheet.Ok();
  });
  ASSERT_EQ(ribbon.options.size(), 4u);
  EXPECT_EQ(ribbon.options[0].text, u"K Resin");
  EXPECT_TRUE(hologramEnabled);
  EXPECT_EQ(out.settings.ribbonType, card::kRibbonMono);
  EXPECT_EQ(out.settings.monoRibbonKind, card::kMonoHologram);
  EXPECT_EQ(Box(user_.Boxes(), u"Ribbon changed to Unknown Monochrome. Please choose the type of monochrome ribbon "
                               u"installed in your printer."),
            1);
  EXPECT_EQ(user_.Boxes()[0].box.caption, u"Quilo Tessel Card Printer");
}

TEST_F(UiTest, NoRibbonAnswerTellsTheUser) {
  TwoSidedYmckoPrinter();
  // The answer is complete, with its ACK, but its code leads to no ribbon; the user gets the same
  // message as for a printer that cannot be reached.
  stubmon::Answer("\x1b!RIBBON\r", "29\x06");
  card::CardDevmode in = Stored();
  in.settings.ribbonType = card::kRibbonYMCKO;
  card::CardDevmode out{};
  ShowSheet(card::AsDevmode(&in.dm), card::AsDevmode(&out.dm), [](host::SheetSession& sheet) { sheet.Ok(); });
  EXPECT_EQ(out.settings.ribbonType, card::kRibbonNone);
  EXPECT_EQ(Box(user_.Boxes(), u"There is no ribbon or unable to communicate to printer."), 1);
}

TEST_F(UiTest, OpeningTheSheetTwiceTakesTheFirstResult) {
  TwoSidedYmckoPrinter();
  card::CardDevmode in = Stored();
  in.settings.ribbonType = card::kRibbonYMCKO;
  card::CardDevmode out{};
  ShowSheet(card::AsDevmode(&in.dm), card::AsDevmode(&out.dm), [&](host::SheetSession& sheet) {
    std::string error;
    // The change is made by caption and option text, in the "item=value" form that
    // ApplySheetChange reads.
    EXPECT_TRUE(host::ApplySheetChange(sheet, "Black Panel=Text Only", &error)) << error;
    sheet.Ok();
  });
  EXPECT_EQ(out.settings.blackPanel, card::kBlackPanelTextOnly);

  card::CardDevmode second = Stored();
  second.settings.ribbonType = card::kRibbonYMCKO;
  // The second record asks for a different black panel setting, so the value the sheet shows can
  // only be the one kept from the first sheet.
  second.settings.blackPanel = card::kBlackPanelAlways;
  card::CardDevmode out2{};
  host::SheetItemView black;
  ShowSheet(card::AsDevmode(&second.dm), card::AsDevmode(&out2.dm), [&](host::SheetSession& sheet) {
    black = sheet.Item(8);
    sheet.Ok();
  });
  EXPECT_EQ(black.selection, card::kBlackPanelTextOnly);
  EXPECT_EQ(second.settings.blackPanel, card::kBlackPanelTextOnly);  // edited in place
  EXPECT_EQ(out2.settings.blackPanel, card::kBlackPanelTextOnly);
}

TEST_F(UiTest, CancelLeavesTheCallersRecordAsItWas) {
  TwoSidedYmckoPrinter();
  card::CardDevmode in = Stored();
  in.settings.ribbonType = card::kRibbonYMCKO;
  in.settings.printBothSides = 1;
  card::CardDevmode before = in;
  card::CardDevmode out{};
  DWORD result = ShowSheet(card::AsDevmode(&in.dm), card::AsDevmode(&out.dm), [&](host::SheetSession& sheet) {
    // One change goes to the private settings and the other to the public copies field, so Cancel
    // is checked for both parts of the record.
    ASSERT_TRUE(sheet.Select(5, 0));
    ASSERT_TRUE(sheet.SetNumber(15, 9));
    sheet.Cancel();
  });
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
  EXPECT_EQ(in.settings.printBothSides, 1);
  EXPECT_EQ(in.dm.dmCopies, before.dm.dmCopies);
}

TEST_F(UiTest, UndoPutsTheItemsAndTheRecordBack) {
  TwoSidedYmckoPrinter();
  card::CardDevmode in = Stored();
  in.settings.ribbonType = card::kRibbonYMCKO;
  in.settings.printBothSides = 1;
  in.settings.rotate180 = 3;
  card::CardDevmode out{};
  host::SheetItemView rotation;
  ShowSheet(card::AsDevmode(&in.dm), card::AsDevmode(&out.dm), [&](host::SheetSession& sheet) {
    // Switching both sides off also cuts the rotation down to 1. Undo therefore has to bring back
    // the dependent item's options and value, not just the item that was changed.
    ASSERT_TRUE(sheet.Select(5, 0));
    ASSERT_TRUE(sheet.Undo());
    rotation = sheet.Item(2);
    sheet.Ok();
  });
  EXPECT_EQ(rotation.options.size(), 4u);
  EXPECT_EQ(rotation.selection, 3);
  EXPECT_EQ(out.settings.printBothSides, 1);
  EXPECT_EQ(out.settings.rotate180, 3);
}

TEST_F(UiTest, AnInputWithoutPrivatePartIsEditedAsAWholeCopy) {
  TwoSidedYmckoPrinter();
  card::CardDevmode stored = Stored();
  DEVMODEW in{};
  // The copy also brings over the stored record's driver size, so dmDriverExtra must be set to 0
  // after it and not before.
  std::memcpy(&in, &stored.dm, sizeof stored.dm);  // 212 bytes only
  in.dmDriverExtra = 0;
  in.dmCopies = 4;
  card::CardDevmode out{};
  DWORD result = ShowSheet(&in, card::AsDevmode(&out.dm), [](host::SheetSession& sheet) { sheet.Ok(); });
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
  EXPECT_EQ(out.dm.dmSize, 212);
  // The output is a complete record again: the 212-byte public part with the caller's 4 copies,
  // followed by a private part of 2224 bytes that the driver supplied.
  EXPECT_EQ(out.dm.dmDriverExtra, 2224);
  EXPECT_EQ(out.dm.dmCopies, 4);
  EXPECT_EQ(out.settings.signature, card::kSettingsSignature);
}

TEST_F(UiTest, OutputNeverExceedsTheCallersBuffer) {
  TwoSidedYmckoPrinter();
  // dmSize 220 puts the private part 8 bytes further: the record is 2444 bytes, the output buffer 2436.
  std::vector<BYTE> input(2444, 0);
  card::CardDevmode stored = Stored();
  std::memcpy(input.data(), &stored.dm, sizeof stored.dm);
  std::memcpy(input.data() + 220, &stored.settings, sizeof(card::CardSettings));
  // dmSize is changed last, since copying the public part would overwrite it. It is what tells a
  // reader that the private part starts at 220 and not at 212.
  reinterpret_cast<DEVMODEW*>(input.data())->dmSize = 220;
  // The first 2436 bytes are the caller's buffer, 212 + 2224. The 16 bytes of 0xEE behind it are a
  // guard that shows any write past the end.
  std::vector<BYTE> output(2436 + 16, 0xEE);
  ShowSheet(reinterpret_cast<DEVMODEW*>(input.data()), reinterpret_cast<DEVMODEW*>(output.data()),
            [](host::SheetSession& sheet) { sheet.Ok(); });
  for (std::size_t i = 2436; i < output.size(); ++i) ASSERT_EQ(output[i], 0xEE) << i;
}

TEST_F(UiTest, SheetAsksTheVirtualPrinterThroughTheMonitor) {
  std::u16string name = u"Quilo Tessel Card Printer";
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  DWORD needed = 0;
  // The first call gets no buffer and just reports the size needed; the second one fills the
  // buffer.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
  card::CardDevmode in{};
  // pDevMode points into the buffer, so the record is copied out before it is edited.
  std::memcpy(&in, reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pDevMode, sizeof(in));
  // Starting from no ribbon makes the detected YMCKO a change, which accounts for the message
  // expected at the end.
  in.settings.ribbonType = card::kRibbonNone;
  in.settings.manualRibbon = 0;

  card::CardDevmode out{};
  host::SheetItemView ribbon;
  host::SheetItemView bothSides;
  user_.PushSheet([&](host::SheetSession& sheet) {
    ribbon = sheet.Item(4);
    bothSides = sheet.Item(5);
    sheet.Ok();
  });
  // This test uses a printer handle of its own, so it fills in the property header by hand. The
  // header, the name and both records must stay alive until the sheet call returns.
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof(header);
  header.hPrinter = printer;
  header.pszPrinterName = name.data();
  header.pdmIn = card::AsDevmode(&in.dm);
  header.pdmOut = card::AsDevmode(&out.dm);
  header.cbOut = sizeof(out);
  // The input buffer is read, the sheet is shown and the output buffer is filled, so both records
  // have to be complete.
  header.fMode = DM_IN_PROMPT | DM_OUT_BUFFER | DM_IN_BUFFER;
  DWORD result = 0;
  CommonPropertySheetUIW(nullptr, reinterpret_cast<PFNPROPSHEETUI>(sheets_), reinterpret_cast<LPARAM>(&header),
                         &result);
  ClosePrinter(printer);
  ASSERT_EQ(ribbon.options.size(), 1u);
  EXPECT_EQ(ribbon.options[0].text, u"YMCKO");
  EXPECT_TRUE(bothSides.enabled);
  EXPECT_EQ(out.settings.ribbonType, card::kRibbonYMCKO);
  EXPECT_EQ(out.settings.modelClass, 5);
  EXPECT_EQ(out.settings.encoder.present, 1);  // the virtual printer has an encoder
  EXPECT_EQ(Box(user_.Boxes(), u"Ribbon changed to YMCKO."), 1);
}

TEST_F(UiTest, DialogsLeftAloneChangeNothing) {
  TwoSidedYmckoPrinter();
  card::CardDevmode in = Stored();
  in.settings.ribbonType = card::kRibbonYMCKO;
  card::CardDevmode before = in;
  card::CardDevmode out{};
  ShowSheet(card::AsDevmode(&in.dm), card::AsDevmode(&out.dm), [](host::SheetSession& sheet) {
    EXPECT_TRUE(sheet.Push(3));      // Color Adjustment
    EXPECT_TRUE(sheet.Push(13));     // Head Settings
    EXPECT_TRUE(sheet.PushExt(4));   // Ribbon Info
    EXPECT_TRUE(sheet.Push(10));     // Front Overlay Varnish
    // A disabled item opens nothing, so five pushes leave four dialog records.
    EXPECT_FALSE(sheet.Push(12));    // Hologram Varnish is disabled for YMCKO
    sheet.Ok();
  });
  // Comparing the raw bytes covers all the head fields at once, including one added later.
  EXPECT_EQ(std::memcmp(&out.settings.head, &before.settings.head, sizeof(before.settings.head)), 0);
  EXPECT_EQ(std::memcmp(&out.settings.colorCorrection, &before.settings.colorCorrection,
                        sizeof(before.settings.colorCorrection)),
            0);
  std::vector<host::ScriptedWindowUser::DialogRecord> dialogs = user_.Dialogs();
  ASSERT_EQ(dialogs.size(), 4u);  // each closed with its close box
  EXPECT_EQ(dialogs[0].templateId, 119);
  EXPECT_EQ(dialogs[1].templateId, 107);
  EXPECT_EQ(dialogs[2].templateId, 109);
  EXPECT_EQ(dialogs[3].templateId, 108);
  EXPECT_EQ(dialogs[3].result, 0);
}

TEST_F(UiTest, SheetWithoutInputStoresTheDetectedRibbon) {
  TwoSidedYmckoPrinter();
  stubmon::Answer("\x1b!RIBBON\r", "1\x06");
  card::CardDevmode stored = Stored();
  stored.settings.ribbonType = card::kRibbonYMCKO;
  stored.settings.manualRibbon = 0;
  SetStored(stored);
  card::CardDevmode out{};
  host::SheetItemView ribbon;
  // With no input record the stored one is used, and it still says YMCKO when the printer answers
  // with a monochrome code.
  ShowSheet(nullptr, card::AsDevmode(&out.dm), [&](host::SheetSession& sheet) {
    ribbon = sheet.Item(4);
    // The sheet is cancelled on purpose: the detected ribbon has to reach the stored record and
    // the output all the same.
    sheet.Cancel();
  });
  EXPECT_EQ(ribbon.options.size(), 4u);  // the monochrome kinds
  EXPECT_EQ(Stored().settings.ribbonType, card::kRibbonMono);  // written back at opening, whatever the user does
  EXPECT_EQ(out.settings.ribbonType, card::kRibbonMono);
  EXPECT_EQ(user_.Boxes().size(), 1u);
}

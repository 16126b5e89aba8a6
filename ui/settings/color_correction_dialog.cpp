/*
 * Edits eight tone values of the settings record in place while a small picture shows their
 * effect. The window procedure hands four functions to SliderDialogProc, which calls them with the
 * settings being edited. A slider move stores the value in the record, then updates the digits,
 * then forces a repaint; Paint takes the values from the record again, so the store has to come
 * first. The picture is read from its file on each paint, so an adjustment starts from unaltered
 * pixels and never builds on an earlier one.
 */
#include "ui/settings/color_correction_dialog.h"

#include <string>

#include "common/settings_defaults.h"
#include "common/tone_curves.h"
#include "ui/channel/printer_channel.h"
#include "ui/dialog_conventions.h"
#include "ui/settings/color_preview.h"
#include "ui/settings/document_sheet.h"
#include "ui/settings/picture_files.h"
#include "ui/settings/printer_records.h"
#include "ui/settings/slider_dialog.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/spooler.h"
#include "common/wide_string.h"

namespace cardprops {
namespace {

// Slider i has the id 1901 + i and its value field 1910 + i, so the fifth pair (i = 4) is 1905 and
// 1914. The dialog template has to keep both runs unbroken.
constexpr int kFirstSlider = 1901;
constexpr int kFirstValue = 1910;
constexpr int kSliderCount = 8;
constexpr int kPreviewX = 8;
constexpr int kPreviewY = 8;

// Slider i edits word i of the record, in the record's order.
constexpr SHORT card::ColorCorrection::*kValues[kSliderCount] = {
    &card::ColorCorrection::blackIntensity, &card::ColorCorrection::redIntensity,
    &card::ColorCorrection::greenIntensity, &card::ColorCorrection::blueIntensity,
    &card::ColorCorrection::blackContrast,  &card::ColorCorrection::redContrast,
    &card::ColorCorrection::greenContrast,  &card::ColorCorrection::blueContrast,
};

// Entries 0 and 4 of kValues are the black intensity and contrast; a change to that table's order
// has to be made here too.
bool IsBlackSlider(int i) { return i == 0 || i == 4; }

// The digits and a possible minus sign are plain ASCII, so widening them one by one gives the
// right text.
void ShowValue(HWND dialog, int i, int value) {
  std::string digits = std::to_string(value);
  card::WideString text(digits.begin(), digits.end());
  SetDlgItemTextW(dialog, kFirstValue + i, text.c_str());
}

// Setting a trackbar's position from code sends no scroll message, so SliderMoved does not run and
// the value field has to be written here as well.
void ShowSliders(HWND dialog, const card::ColorCorrection& cc) {
  for (int i = 0; i < kSliderCount; ++i) {
    SendDlgItemMessageW(dialog, kFirstSlider + i, TBM_SETPOS, TRUE, cc.*kValues[i]);
    ShowValue(dialog, i, cc.*kValues[i]);
  }
}

// The range goes in before the positions, because a trackbar forces a position outside its current
// range to the nearer end. Sliders the ribbon rules out are disabled but still show their stored
// value.
void Initialise(HWND dialog, const card::CardSettings& s) {
  for (int i = 0; i < kSliderCount; ++i) {
    SendDlgItemMessageW(dialog, kFirstSlider + i, TBM_SETRANGEMIN, FALSE, card::kToneSettingMin);
    SendDlgItemMessageW(dialog, kFirstSlider + i, TBM_SETRANGEMAX, FALSE, card::kToneSettingMax);
    SendDlgItemMessageW(dialog, kFirstSlider + i, TBM_SETTIC, 0, 1);
  }
  ShowSliders(dialog, s.colorCorrection);
  ColorSliders enabled = ColorSlidersEnabled(s);
  for (int i = 0; i < kSliderCount; ++i) {
    bool on = IsBlackSlider(i) ? enabled.black : enabled.colour;
    EnableWindow(GetDlgItem(dialog, kFirstSlider + i), on ? TRUE : FALSE);
  }
}

// The picture lies beside the driver of the printer the sheet shows.
bool LoadPreview(PreviewPicture* picture) {
  card::WideString name = EditedPrinterName();
  HANDLE printer = nullptr;
  if (name.empty() || !OpenPrinterW(name.data(), &printer, nullptr)) return false;
  std::vector<card::WideString> candidates = DriverFileCandidates(printer, WSTR("qxcc.bmp"));
  // The handle serves only to find the candidate paths; closing it here lets the loop return from
  // any point.
  ClosePrinter(printer);
  for (const card::WideString& path : candidates) {
    if (ReadPreviewPicture(path, picture)) return true;
  }
  return false;
}

// BeginPaint and EndPaint stay paired even when no picture can be read; the preview area is then
// simply left undrawn.
void Paint(HWND dialog, const card::CardSettings& s) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(dialog, &ps);
  PreviewPicture picture;
  if (hdc != nullptr && LoadPreview(&picture)) {
    // Three bytes make one pixel, and the buffer is walked as one run, so its rows must carry no
    // padding bytes.
    AdjustPreviewPixels(picture.pixels.data(), picture.pixels.size() / 3, s.colorCorrection, s.ribbonType);
    BITMAPINFO info{};
    info.bmiHeader = picture.header;
    StretchDIBits(hdc, kPreviewX, kPreviewY, kPreviewSide, kPreviewSide, 0, 0, kPreviewSide, kPreviewSide,
                  picture.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  }
  EndPaint(dialog, &ps);
}

// The background is not erased, since the picture covers the whole rectangle and erasing would
// flicker. UpdateWindow paints at once instead of waiting for an idle message queue, so the
// preview follows the drag.
void RedrawNow(HWND dialog) {
  RECT area{kPreviewX, kPreviewY, kPreviewX + kPreviewSide, kPreviewY + kPreviewSide};
  InvalidateRect(dialog, &area, FALSE);
  UpdateWindow(dialog);
}

void SliderMoved(HWND dialog, HWND slider, card::CardSettings& s) {
  int i = GetDlgCtrlID(slider) - kFirstSlider;
  // Scroll messages from a control outside the eight sliders are ignored; i would otherwise index
  // past kValues.
  if (i < 0 || i >= kSliderCount) return;
  auto position = static_cast<SHORT>(SendMessageW(slider, TBM_GETPOS, 0, 0));
  SHORT& value = s.colorCorrection.*kValues[i];
  // A trackbar can report the same position more than once, for example when the drag ends;
  // stopping here saves reading and drawing the picture again.
  if (position == value) return;
  value = position;
  ShowValue(dialog, i, position);
  RedrawNow(dialog);
}

// Only the colour correction is taken from the printer's defaults, or from the built-in values if
// those cannot be read; the other settings stay as edited.
void RestoreDefaults(HWND dialog, card::CardSettings& s) {
  card::CardSettings defaults{};
  s.colorCorrection = ReadDefaultSettings(ChannelPrinter(), &defaults) ? defaults.colorCorrection
                                                                        : card::FallbackColorCorrection();
  ShowSliders(dialog, s.colorCorrection);
  RedrawNow(dialog);
}

}  // namespace

INT_PTR CALLBACK ColorCorrectionDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  static constexpr SliderDialog kColorCorrection{Initialise, SliderMoved, RestoreDefaults, Paint};
  return SliderDialogProc(kColorCorrection, dialog, msg, wParam, lParam);
}

}  // namespace cardprops

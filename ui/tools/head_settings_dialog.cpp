/*
 * Connects eleven sliders to the head values of the settings being edited. Initialise sets the
 * ranges, disables the sliders the installed ribbon has no panel for and shows the record.
 * SliderMoved then writes a move straight into the record, and RestoreDefaults replaces the whole
 * head block. Sliders, value fields, kValues and the HeadPanels bits share one index, so a change
 * of order in one has to be made in all four.
 */
#include "ui/tools/head_settings_dialog.h"

#include <string>

#include "common/settings_defaults.h"
#include "ui/channel/printer_channel.h"
#include "ui/dialog_conventions.h"
#include "ui/settings/printer_records.h"
#include "ui/settings/slider_dialog.h"

namespace cardprops {
namespace {

// Control numbers run in step with kValues: value i has slider 1800 + i and number field 1811 + i,
// so the last slider, 1810, sits right before the first field.
constexpr int kFirstSlider = 1800;
constexpr int kFirstValue = 1811;
constexpr WORD kHeadMax = 10;

constexpr WORD card::HeadSettings::*kValues[kHeadValueCount] = {
    &card::HeadSettings::overlayContrast,   &card::HeadSettings::resinContrast,
    &card::HeadSettings::hologramContrast,  &card::HeadSettings::yellowIntensity,
    &card::HeadSettings::magentaIntensity,  &card::HeadSettings::cyanIntensity,
    &card::HeadSettings::dyeBlackIntensity, &card::HeadSettings::yellowContrast,
    &card::HeadSettings::magentaContrast,   &card::HeadSettings::cyanContrast,
    &card::HeadSettings::dyeBlackContrast,
};

// The panels a ribbon carries, as sliders: one bit per value of the record.
enum HeadPanels : unsigned {
  kO = 1u << 0,
  kKr = 1u << 1,
  kH = 1u << 2,
  // Bits 3 to 5 are the colour intensities and bits 7 to 9 their contrasts; dye black takes the
  // bit after each group, 6 and 10.
  kColours = (1u << 3) | (1u << 4) | (1u << 5) | (1u << 7) | (1u << 8) | (1u << 9),
  kKd = (1u << 6) | (1u << 10),
};

struct RibbonHeadPanels {
  WORD ribbonType;
  unsigned panels;
};

constexpr RibbonHeadPanels kPanelsByRibbon[] = {
    {card::kRibbonYMCKO, kO | kKr | kColours},  {card::kRibbonKResin, kKr},
    {card::kRibbonKdO, kO | kKd},               {card::kRibbonKrO, kO | kKr},
    {card::kRibbonHologram, kH},                {card::kRibbonYMC, kColours},
    {card::kRibbonYMCK, kKr | kColours},        {card::kRibbonYMCKK, kKr | kColours},
    {card::kRibbonYMCKOK, kO | kKr | kColours}, {card::kRibbonYMCKUv, kO | kKr | kColours},
    {card::kRibbonYMCUvK, kKr | kColours},      {card::kRibbonKd, kKd},
};

// The monochrome ribbon of an unreported kind, by kind.
constexpr unsigned kPanelsByMonoKind[] = {kKr, 0, kO, kH};

unsigned PanelsOf(const card::CardSettings& s) {
  if (s.ribbonType == card::kRibbonMono) {
    // A kind past the end of the table gives 0, which leaves all the sliders disabled, as does a
    // ribbon type without a row below.
    return s.monoRibbonKind < std::size(kPanelsByMonoKind) ? kPanelsByMonoKind[s.monoRibbonKind] : 0;
  }
  for (const RibbonHeadPanels& row : kPanelsByRibbon) {
    if (row.ribbonType == s.ribbonType) return row.panels;
  }
  return 0;  // clear varnish, scratch-off, none
}

void ShowValues(HWND dialog, const card::HeadSettings& head) {
  for (std::size_t i = 0; i < kHeadValueCount; ++i) {
    int id = static_cast<int>(i);
    SendDlgItemMessageW(dialog, kFirstSlider + id, TBM_SETPOS, TRUE, head.*kValues[i]);
    SetDlgItemInt(dialog, kFirstValue + id, head.*kValues[i], FALSE);
  }
}

void Initialise(HWND dialog, const card::CardSettings& s) {
  std::array<bool, kHeadValueCount> enabled = HeadSlidersEnabled(s);
  for (std::size_t i = 0; i < kHeadValueCount; ++i) {
    int id = kFirstSlider + static_cast<int>(i);
    SendDlgItemMessageW(dialog, id, TBM_SETRANGEMIN, FALSE, 0);
    SendDlgItemMessageW(dialog, id, TBM_SETRANGEMAX, FALSE, kHeadMax);
    EnableWindow(GetDlgItem(dialog, id), FALSE);
    if (enabled[i]) EnableWindow(GetDlgItem(dialog, id), TRUE);
  }
  // Positions come after the ranges because a trackbar clamps its position to its range. A stored
  // 12 would put the slider at 10 while the field still reads 12.
  ShowValues(dialog, s.head);
}

void SliderMoved(HWND dialog, HWND slider, card::CardSettings& s) {
  int i = GetDlgCtrlID(slider) - kFirstSlider;
  if (i < 0 || i >= static_cast<int>(kHeadValueCount)) return;
  auto position = static_cast<WORD>(SendMessageW(slider, TBM_GETPOS, 0, 0));
  s.head.*kValues[i] = position;
  SetDlgItemInt(dialog, kFirstValue + i, position, FALSE);
}

void RestoreDefaults(HWND dialog, card::CardSettings& s) {
  card::CardSettings defaults{};
  // Takes just the head block from the defaults, so edits elsewhere in the record survive.
  s.head = ReadDefaultSettings(ChannelPrinter(), &defaults) ? defaults.head : card::FallbackHeadSettings();
  ShowValues(dialog, s.head);
}

}  // namespace

std::array<bool, kHeadValueCount> HeadSlidersEnabled(const card::CardSettings& s) {
  unsigned panels = PanelsOf(s);
  std::array<bool, kHeadValueCount> enabled{};
  // For YMCKO this enables 0, 1, 3, 4, 5, 7, 8 and 9 and leaves hologram (2) and dye black (6 and
  // 10) off.
  for (std::size_t i = 0; i < kHeadValueCount; ++i) enabled[i] = (panels & (1u << i)) != 0;
  return enabled;
}

INT_PTR CALLBACK HeadSettingsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  static constexpr SliderDialog kHeadSettings{Initialise, SliderMoved, RestoreDefaults, nullptr};
  return SliderDialogProc(kHeadSettings, dialog, msg, wParam, lParam);
}

}  // namespace cardprops

/*
 * Describes the front and back overlay area dialogs as data for the shared AreaDialogProc. The two
 * kinds differ only in the part of the record they open, frontOverlay or backOverlay. They share
 * the type texts, looks and control numbers, so a change to one of these tables shows on both
 * sides.
 */
#include "ui/settings/overlay_dialogs.h"

#include "ui/string_ids.h"

namespace cardprops {
namespace {

constexpr AreaControlIds kOverlayIds{
    1231,                      // type list
    1240,                      // preview group
    {1245, 1246, 1247, 1248},  // left, top, right, bottom
    {1241, 1243, 1242, 1244},
    {1250, 1251, 1252, 1253},
    1256,
    1249,
    1254,
    1255,
};

// The eight looks go with the count of 8 in both kinds below; the two have to change together.
constexpr std::array<AreaLook, kMostAreaTypes> kOverlayLooks{
    AreaLook::Black,          AreaLook::White,        AreaLook::SelectedBlack,  AreaLook::SelectedWhite,
    AreaLook::Bitmap,         AreaLook::SmartCardIso, AreaLook::SmartCardAfnor, AreaLook::MagneticStripe,
};

}  // namespace

const AreaDialogKind kFrontOverlayDialog{
    [](card::CardSettings& s) { return FieldsOf(s.frontOverlay); },
    text::kOverlayTypes, 8, kOverlayLooks, card::kOverlayBitmap, kCardHeight, kOverlayIds,
};

const AreaDialogKind kBackOverlayDialog{
    [](card::CardSettings& s) { return FieldsOf(s.backOverlay); },
    text::kOverlayTypes, 8, kOverlayLooks, card::kOverlayBitmap, kCardHeight, kOverlayIds,
};

// A dialog procedure has a fixed signature, so this wrapper is what ties the front kind to its
// template.
INT_PTR CALLBACK FrontOverlayDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  return AreaDialogProc(kFrontOverlayDialog, dialog, msg, wParam, lParam);
}

INT_PTR CALLBACK BackOverlayDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  return AreaDialogProc(kBackOverlayDialog, dialog, msg, wParam, lParam);
}

}  // namespace cardprops

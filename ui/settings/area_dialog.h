// The varnish area dialogs: one design that edits an area record of the settings being edited (type,
// rotation, rectangle and bitmap path) with a preview of the card. A kind of area dialog is described by
// data: where its record lies, what its types mean, its control numbers and its ranges.
#pragma once

#include <array>

#include "common/card_settings.h"
#include "ui/settings/area_preview.h"
#include "win/dialog.h"

namespace cardprops {

// The fields of one area record, wherever the record lies and however it is laid out.
struct AreaFields {
  WORD* type;
  WORD* rotate180;
  DWORD* side[4];  // AreaSide order
  WCHAR* bitmapPath;  // card::kBitmapPathChars characters
};

template <typename Record>
AreaFields FieldsOf(Record& r) {
  return AreaFields{&r.type, &r.rotate180, {&r.left, &r.top, &r.right, &r.bottom}, r.bitmapPath};
}

struct AreaControlIds {
  int typeList;
  int preview;               // group box the preview is placed in
  std::array<int, 4> edits;  // AreaSide order
  std::array<int, 4> labels;
  std::array<int, 4> upDowns;
  int rotate;
  int bitmapGroup;
  int browse;
  int path;
};

inline constexpr std::size_t kMostAreaTypes = 8;

struct AreaDialogKind {
  AreaFields (*fields)(card::CardSettings& settings);
  UINT firstTypeString;  // the list's entries, one string per type in order
  WORD typeCount;
  std::array<AreaLook, kMostAreaTypes> looks;  // per type
  WORD bitmapType;
  DWORD verticalUpDownMax;  // top and bottom up-downs run 0..this; left and right 0..1023
  AreaControlIds ids;
};

// The dialog procedure of every area dialog, given the kind it shows. The dialog ends with 1 when anything
// was changed, else 0.
INT_PTR AreaDialogProc(const AreaDialogKind& kind, HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace cardprops

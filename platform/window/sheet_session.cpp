// The user's side of a property sheet: reading the items and working them as a person would.
#include <algorithm>

#include "host/window.h"
#include "platform/window/property_sheet.h"
#include "platform/window/shown_text.h"

namespace host {
namespace {

using window::ItemRef;

// Lets a user read a property sheet's items, change them, press their buttons and close the sheet.
// Items are addressed by their position in the list of all pages, and each call builds that list
// anew from the live OPTITEM records. Select and SetNumber pass Usable first, write Sel straight
// into the item and then go through Changed, which marks it and runs the callback. Once Ok or
// Cancel has set ended, the calls that work items or close the sheet do nothing, while reading
// still works.
std::u16string Text(LPCWSTR text) { return text == nullptr ? std::u16string() : std::u16string(text); }

// Counts the options that Sel may index: lists carry their own Count, the state kinds have a fixed
// one. It gives 0 when the parameter array is missing, so loops bounded by it do not touch
// pOptParam then.
int OptionCount(const OPTITEM& item) {
  if (item.pOptType == nullptr || item.pOptType->pOptParam == nullptr) return 0;
  switch (item.pOptType->Type) {
    case TVOT_2STATES: return 2;
    case TVOT_3STATES: return 3;
    case TVOT_LISTBOX:
    case TVOT_COMBOBOX: return item.pOptType->Count;
    default: return 0;
  }
}

// ViewOf reads the limits from pOptParam[1], so a Count below 2 would send it past the end of the
// array.
bool HasRange(const OPTITEM& item) {
  return item.pOptType != nullptr && item.pOptType->pOptParam != nullptr &&
         (item.pOptType->Type == TVOT_UDARROW || item.pOptType->Type == TVOT_TRACKBAR ||
          item.pOptType->Type == TVOT_SCROLLBAR) &&
         item.pOptType->Count >= 2;
}

SheetItemView ViewOf(int index, const OPTITEM& item) {
  SheetItemView view;
  view.index = index;
  view.level = item.Level;
  view.name = Text(item.pName);
  view.kind = window::ItemKind(item);
  view.enabled = window::ItemEnabled(item);
  view.hidden = (item.Flags & OPTIF_HIDE) != 0;
  view.selection = item.Sel;
  for (int i = 0; i < OptionCount(item); ++i) {
    const OPTPARAM& param = item.pOptType->pOptParam[i];
    view.options.push_back(SheetOptionView{Text(param.pData), (param.Flags & OPTPF_DISABLED) == 0,
                                           (param.Flags & OPTPF_HIDE) != 0});
  }
  if (HasRange(item)) {
    // IconID is unsigned; going through LONG first keeps a negative lower limit negative, so a
    // stored 0xFFFFFFFF reads as -1.
    view.minimum = static_cast<int>(static_cast<LONG>(item.pOptType->pOptParam[1].IconID));
    view.maximum = static_cast<int>(item.pOptType->pOptParam[1].lParam);
  }
  // In the other cases extPush stays empty, which ApplySheetChange takes to mean that there is no
  // button beside the item.
  if ((item.Flags & OPTIF_EXT_IS_EXTPUSH) != 0 && item.pExtPush != nullptr && (item.Flags & OPTIF_EXT_HIDE) == 0) {
    view.extPush = Text(item.pExtPush->pTitle);
    view.extPushEnabled = (item.Flags & OPTIF_EXT_DISABLED) == 0;
  }
  return view;
}

using window::Plain;

}  // namespace

SheetSession::SheetSession(window::Sheet* sheet) : sheet_(sheet) {}

HWND SheetSession::Window() const { return sheet_->frame->hwnd; }
std::u16string SheetSession::Title() const { return sheet_->frame->caption; }
bool SheetSession::Ended() const { return sheet_->ended; }

std::vector<SheetItemView> SheetSession::Items() const {
  std::vector<SheetItemView> views;
  std::vector<ItemRef> items = window::AllItems(sheet_);
  for (std::size_t i = 0; i < items.size(); ++i) views.push_back(ViewOf(static_cast<int>(i), *items[i].item));
  return views;
}

// Access-key marks and case are ignored on both sides, so "&Copies" is found by "copies". The
// first match in page order wins; -1 means none.
int SheetSession::Find(const std::u16string& name) const {
  std::vector<ItemRef> items = window::AllItems(sheet_);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (Plain(Text(items[i].item->pName)) == Plain(name)) return static_cast<int>(i);
  }
  return -1;
}

SheetItemView SheetSession::Item(int index) const {
  std::vector<ItemRef> items = window::AllItems(sheet_);
  // A bad index yields a default view without options, so selecting by text then fails without a
  // check of its own.
  if (index < 0 || index >= static_cast<int>(items.size())) return SheetItemView{};
  return ViewOf(index, *items[static_cast<std::size_t>(index)].item);
}

namespace {

// Refuses an ended sheet, an index outside the current list and a disabled item. *ref is already
// filled when a disabled item makes it return false, so use it only after true.
bool Usable(window::Sheet* sheet, int index, ItemRef* ref) {
  if (sheet->ended) return false;
  std::vector<ItemRef> items = window::AllItems(sheet);
  if (index < 0 || index >= static_cast<int>(items.size())) return false;
  *ref = items[static_cast<std::size_t>(index)];
  return window::ItemEnabled(*ref->item);
}

// Call this after Sel is written: the callback finds the new selection in the item and gets the
// previous one as oldSel.
void Changed(window::Sheet* sheet, const ItemRef& ref, LONG oldSel) {
  ref.item->Flags |= OPTIF_CHANGED;
  if ((ref.item->Flags & OPTIF_CALLBACK) != 0) {
    window::CallBack(sheet, ref.page, ref.item, CPSUICB_REASON_SEL_CHANGED, oldSel);
  }
}

}  // namespace

bool SheetSession::Select(int item, int option) {
  ItemRef ref{};
  if (!Usable(sheet_, item, &ref)) return false;
  if (option < 0 || option >= OptionCount(*ref.item)) return false;
  const OPTPARAM& param = ref.item->pOptType->pOptParam[option];
  // ViewOf still lists disabled and hidden options with their flags, so the refusal has to happen
  // here.
  if ((param.Flags & (OPTPF_DISABLED | OPTPF_HIDE)) != 0) return false;
  LONG old = ref.item->Sel;
  ref.item->Sel = option;
  Changed(sheet_, ref, old);
  return true;
}

// Finds the position by shown text and leaves the checks to the index overload. The first match
// decides: if that option is disabled, a later one with the same text is not tried.
bool SheetSession::Select(int item, const std::u16string& option) {
  SheetItemView view = Item(item);
  for (std::size_t i = 0; i < view.options.size(); ++i) {
    if (Plain(view.options[i].text) == Plain(option)) return Select(item, static_cast<int>(i));
  }
  return false;
}

bool SheetSession::SetNumber(int item, int value) {
  ItemRef ref{};
  if (!Usable(sheet_, item, &ref) || !HasRange(*ref.item)) return false;
  SheetItemView view = ViewOf(item, *ref.item);
  LONG old = ref.item->Sel;
  // A number outside the range is moved to the nearer limit and still counts as success: 150 in a
  // range of 1 to 99 stores 99.
  ref.item->Sel = std::clamp(value, view.minimum, view.maximum);
  Changed(sheet_, ref, old);
  return true;
}

bool SheetSession::Push(int item) {
  ItemRef ref{};
  if (!Usable(sheet_, item, &ref) || window::ItemKind(*ref.item) != "push" || ref.item->pOptType->pOptParam == nullptr) {
    return false;
  }
  const OPTPARAM& param = ref.item->pOptType->pOptParam[0];
  if (param.Style == PUSHBUTTON_TYPE_DLGPROC) {
    // The dialog kind carries its procedure in pData and its template number in lParam.
    window::RunItemDialog(sheet_, ref.page, ref.item, MAKEINTRESOURCEW(static_cast<WORD>(param.lParam)),
                          reinterpret_cast<DLGPROC>(param.pData));
    // The callback runs after the dialog has returned, so it sees whatever the dialog left in the
    // item.
    if ((ref.item->Flags & OPTIF_CALLBACK) != 0) {
      window::CallBack(sheet_, ref.page, ref.item, CPSUICB_REASON_DLGPROC, ref.item->Sel);
    }
  } else if ((ref.item->Flags & OPTIF_CALLBACK) != 0) {
    window::CallBack(sheet_, ref.page, ref.item, CPSUICB_REASON_PUSHBUTTON, ref.item->Sel);
  }
  return true;
}

bool SheetSession::PushExt(int item) {
  ItemRef ref{};
  if (!Usable(sheet_, item, &ref)) return false;
  if ((ref.item->Flags & OPTIF_EXT_IS_EXTPUSH) == 0 || ref.item->pExtPush == nullptr ||
      (ref.item->Flags & (OPTIF_EXT_HIDE | OPTIF_EXT_DISABLED)) != 0) {
    return false;
  }
  const EXTPUSH& push = *ref.item->pExtPush;
  if ((push.Flags & EPF_PUSH_TYPE_DLGPROC) != 0) {
    window::RunItemDialog(sheet_, ref.page, ref.item, MAKEINTRESOURCEW(push.DlgTemplateID), push.DlgProc);
  } else {
    // Unlike in Push, OPTIF_CALLBACK is not tested here; CallBack itself answers
    // CPSUICB_ACTION_NONE for an item without a callback.
    window::CallBack(sheet_, ref.page, ref.item, CPSUICB_REASON_EXTPUSH, ref.item->Sel);
  }
  return true;
}

bool SheetSession::About() {
  if (sheet_->ended || sheet_->pages.empty()) return false;
  COMPROPSHEETUI* page = sheet_->pages.front();
  if ((page->Flags & CPSUIF_ABOUT_CALLBACK) == 0) return false;
  // The first page's first item is handed to the callback, or null when the page has no items.
  window::CallBack(sheet_, page, page->cOptItem > 0 ? &page->pOptItem[0] : nullptr, CPSUICB_REASON_ABOUT, 0);
  return true;
}

bool SheetSession::Apply() {
  if (sheet_->ended) return false;
  window::ApplyItems(sheet_);
  // The hook runs once the pages have taken their items. True means that the sheet was open, not
  // that something had changed.
  if (sheet_->applied) sheet_->applied();
  return true;
}

// There is one hook: a later call replaces it and an empty function removes it. Apply runs it, Ok
// does not.
void SheetSession::WhenApplied(std::function<void()> applied) { sheet_->applied = std::move(applied); }

bool SheetSession::Undo() {
  if (sheet_->ended) return false;
  // Undo and Revert restore the same opening selections and differ in the reason the callers are
  // told.
  window::RevertItems(sheet_, CPSUICB_REASON_UNDO_CHANGES);
  return true;
}

bool SheetSession::Revert() {
  if (sheet_->ended) return false;
  window::RevertItems(sheet_, CPSUICB_REASON_ITEMS_REVERTED);
  return true;
}

void SheetSession::Ok() {
  // The first close decides: a Cancel after Ok, or a second Ok, leaves the result as it is.
  if (sheet_->ended) return;
  window::ApplyItems(sheet_);
  sheet_->ended = true;
  sheet_->result = CPSUI_OK;
}

void SheetSession::Cancel() {
  if (sheet_->ended) return;
  // The caller edits its record as the items change; cancelling puts both back.
  window::RevertItems(sheet_, CPSUICB_REASON_ITEMS_REVERTED);
  sheet_->ended = true;
  sheet_->result = CPSUI_CANCEL;
}

}  // namespace host

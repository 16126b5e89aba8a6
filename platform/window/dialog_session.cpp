// The user's side of a modal dialog: what a person sees and what they can do with it.
#include <algorithm>
#include <string>

#include "host/window.h"
#include "platform/window/window_objects.h"

namespace host {
namespace {

using window::Control;
using window::ControlKind;

// A kind without a case of its own, such as ControlKind::Other, comes out as "other", so a new
// kind needs a case here before callers can tell it apart.
std::string KindName(const Control& control) {
  switch (control.kind) {
    case ControlKind::Static: return "static";
    case ControlKind::Group: return "group";
    case ControlKind::Button: return "button";
    case ControlKind::DefButton: return "defbutton";
    case ControlKind::CheckBox: return "checkbox";
    case ControlKind::Radio: return "radio";
    case ControlKind::Edit: return "edit";
    case ControlKind::Combo: return "combo";
    case ControlKind::List: return "list";
    case ControlKind::Trackbar: return "trackbar";
    case ControlKind::UpDown: return "updown";
    default: return "other";
  }
}

// The view shows the control as it is at this moment. Ask for a new one after each action, since
// handlers may have changed the control.
ControlView ViewOf(const Control& control) {
  ControlView view;
  view.id = control.id;
  view.kind = KindName(control);
  view.text = control.text;
  view.enabled = control.enabled;
  view.visible = control.visible;
  // Style bits are reused between window classes, so the ES_ bits mean something just for an edit;
  // on another kind the same bit must not be reported as read-only.
  view.readOnly = (control.style & ES_READONLY) != 0 && control.kind == ControlKind::Edit;
  view.numberOnly = (control.style & ES_NUMBER) != 0 && control.kind == ControlKind::Edit;
  view.check = control.check;
  view.entries = control.entries;
  view.selection = control.selection;
  view.position = control.position;
  view.minimum = control.minimum;
  view.maximum = control.maximum;
  view.style = control.style;
  view.rect = control.rect;
  return view;
}

// A control a person can act on.
Control* Usable(window::Dialog* dialog, int id) {
  // Once its procedure has called EndDialog, a dialog takes no more input, so each action that
  // looks its control up here then returns false.
  if (dialog == nullptr || dialog->ended) return nullptr;
  Control* control = window::FindControl(dialog, id);
  if (control == nullptr || !control->enabled || !control->visible) return nullptr;
  return control;
}

// Judges one character at a time, so Type can drop the unfit ones and keep the rest: "1a2" typed
// into an ES_NUMBER edit enters as "12".
bool Accepts(const Control& edit, char16_t c) {
  if ((edit.style & ES_READONLY) != 0) return false;
  // The limit counts UTF-16 units, so a character outside the basic plane takes two.
  if (edit.text.size() >= edit.limit) return false;
  if ((edit.style & ES_NUMBER) != 0 && (c < u'0' || c > u'9')) return false;
  if ((edit.style & ES_MULTILINE) == 0 && (c == u'\r' || c == u'\n')) return false;
  return true;
}

}  // namespace

// The pointer is kept as it is and the getters use it without a test, so the dialog must not be
// null and must outlive the session.
DialogSession::DialogSession(window::Dialog* dialog) : dialog_(dialog) {}

HWND DialogSession::Window() const { return dialog_->hwnd; }
int DialogSession::TemplateId() const { return dialog_->templateId; }
std::u16string DialogSession::Caption() const { return dialog_->caption; }
bool DialogSession::Ended() const { return dialog_->ended; }
// The value EndDialog stored; read it once Ended() is true.
INT_PTR DialogSession::Result() const { return dialog_->result; }

std::vector<ControlView> DialogSession::Controls() const {
  std::vector<ControlView> views;
  for (const window::Control& control : dialog_->controls) views.push_back(ViewOf(control));
  return views;
}

bool DialogSession::Has(int id) const { return window::FindControl(dialog_, id) != nullptr; }

ControlView DialogSession::Control(int id) const {
  const window::Control* control = window::FindControl(dialog_, id);
  // An unknown id gives a default view and no error, so the getters below answer with default
  // values for it. Has tells the two cases apart.
  return control == nullptr ? ControlView{} : ViewOf(*control);
}

std::u16string DialogSession::Text(int id) const { return Control(id).text; }
// Has comes first, so an unknown id counts as disabled whatever a default view holds.
bool DialogSession::Enabled(int id) const { return Has(id) && Control(id).enabled; }
// A box in the third state is not BST_CHECKED, so it counts as unchecked.
bool DialogSession::Checked(int id) const { return Control(id).check == BST_CHECKED; }
std::vector<std::u16string> DialogSession::Entries(int id) const { return Control(id).entries; }
int DialogSession::Selection(int id) const { return Control(id).selection; }
int DialogSession::Position(int id) const { return Control(id).position; }
int DialogSession::Width() const { return dialog_->width; }
int DialogSession::Height() const { return dialog_->height; }

COLORREF DialogSession::Pixel(int x, int y) const { return window::SurfacePixel(dialog_, x, y); }

std::vector<COLORREF> DialogSession::Surface() const { return window::SurfacePixels(dialog_); }

bool DialogSession::Click(int id) {
  window::Control* control = Usable(dialog_, id);
  if (control == nullptr || control->kind == ControlKind::Static || control->kind == ControlKind::Group) return false;
  // The control gets the focus before it is clicked, as it would under a mouse. Pump follows the
  // click, as it follows the other actions here, so the caller looks at the dialog only after it
  // has run.
  window::MoveFocus(dialog_, control);
  window::ClickControl(dialog_, control);
  window::Pump(dialog_);
  return true;
}

bool DialogSession::Focus(int id) {
  window::Control* control = Usable(dialog_, id);
  if (control == nullptr) return false;
  window::MoveFocus(dialog_, control);
  window::Pump(dialog_);
  return true;
}

bool DialogSession::Leave() {
  if (dialog_->ended) return false;
  // A null control takes the focus away without giving it to another one, so no id is needed and
  // just an ended dialog refuses.
  window::MoveFocus(dialog_, nullptr);
  window::Pump(dialog_);
  return true;
}

bool DialogSession::Type(int id, const std::u16string& text) {
  window::Control* control = Usable(dialog_, id);
  if (control == nullptr || control->kind != ControlKind::Edit) return false;
  window::MoveFocus(dialog_, control);
  window::Pump(dialog_);
  bool typed = false;
  for (char16_t c : text) {
    // The control is looked up again for each character, because the handlers run for the one
    // before may have disabled or hidden it or ended the dialog. Typing then stops and the rest of
    // the text is dropped.
    control = Usable(dialog_, id);
    if (control == nullptr) break;
    if (!Accepts(*control, c)) {
      // As on screen, an edit that is full tells its dialog about every character it turns away.
      if (control->text.size() >= control->limit && (control->style & ES_READONLY) == 0) {
        window::NotifyParent(dialog_, *control, EN_MAXTEXT);
        window::Pump(dialog_);
      }
      // A refused character does not stop the typing; the next is still tried. With a limit of 3
      // and "12345" typed into an empty edit, "123" goes in and 4 and 5 each end here.
      continue;
    }
    control->text.push_back(c);
    typed = true;
    // The text is already changed when the notices go out, so a handler that reads it sees the new
    // character. EN_UPDATE goes before EN_CHANGE, the order an edit control uses.
    window::NotifyParent(dialog_, *control, EN_UPDATE);
    window::NotifyParent(dialog_, *control, EN_CHANGE);
    window::Pump(dialog_);
  }
  return typed;
}

bool DialogSession::Clear(int id) {
  window::Control* control = Usable(dialog_, id);
  if (control == nullptr || control->kind != ControlKind::Edit || (control->style & ES_READONLY) != 0) return false;
  window::MoveFocus(dialog_, control);
  window::Pump(dialog_);
  // An edit that is already empty counts as cleared but sends no change notices.
  if (control->text.empty()) return true;
  control->text.clear();
  window::NotifyParent(dialog_, *control, EN_UPDATE);
  window::NotifyParent(dialog_, *control, EN_CHANGE);
  window::Pump(dialog_);
  return true;
}

bool DialogSession::Replace(int id, const std::u16string& text) {
  if (!Clear(id)) return false;
  // The dialog has seen the empty text by now, since Clear sends its own notices. An empty
  // replacement is finished at this point; Type would return false for it, having typed nothing.
  return text.empty() || Type(id, text);
}

bool DialogSession::Pick(int id, int index) {
  window::Control* control = Usable(dialog_, id);
  if (control == nullptr || (control->kind != ControlKind::Combo && control->kind != ControlKind::List)) return false;
  // The index counts from 0 and is tested before the focus moves, so a bad one has no effect on
  // the dialog.
  if (index < 0 || index >= static_cast<int>(control->entries.size())) return false;
  window::MoveFocus(dialog_, control);
  control->selection = index;
  // LBN_SELCHANGE has the same value, so one notice serves combos and lists. The selection is
  // stored first, so a handler that asks for it gets the new one.
  window::NotifyParent(dialog_, *control, CBN_SELCHANGE);
  window::Pump(dialog_);
  return true;
}

bool DialogSession::Pick(int id, const std::u16string& entry) {
  std::vector<std::u16string> entries = Entries(id);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The match is exact, case included, and the first of two equal entries wins. The other
    // overload does the checks on the control.
    if (entries[i] == entry) return Pick(id, static_cast<int>(i));
  }
  return false;
}

bool DialogSession::Slide(int id, int position) {
  window::Control* control = Usable(dialog_, id);
  if (control == nullptr || control->kind != ControlKind::Trackbar) return false;
  window::MoveFocus(dialog_, control);
  // A range may run downwards, and std::clamp needs its lower bound first. With minimum 100,
  // maximum 0 and 130 asked for, the position becomes 100.
  control->position = std::clamp(position, std::min(control->minimum, control->maximum),
                                 std::max(control->minimum, control->maximum));
  UINT msg = (control->style & TBS_VERT) != 0 ? WM_VSCROLL : WM_HSCROLL;
  // The handle is copied before the first message runs the dialog's code, so the second message
  // need not read the control again.
  HWND hwnd = control->hwnd;
  int pos = control->position;
  // The high word carries 16 bits of the position, so -5 arrives as 0xFFFB.
  window::DeliverToDialog(dialog_, msg, MAKEWPARAM(TB_THUMBPOSITION, static_cast<WORD>(pos)),
                          reinterpret_cast<LPARAM>(hwnd));
  // If the handler of the first message ended the dialog, the closing one is not sent.
  if (!dialog_->ended) window::DeliverToDialog(dialog_, msg, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(hwnd));
  window::Pump(dialog_);
  return true;
}

bool DialogSession::Step(int id, int delta) {
  window::Control* control = Usable(dialog_, id);
  if (control == nullptr || control->kind != ControlKind::UpDown || delta == 0) return false;
  // The arrow that points up raises the value when the range runs upwards.
  int direction = control->maximum >= control->minimum ? 1 : -1;
  int steps = delta > 0 ? delta : -delta;
  // Each step is carried out on its own, like single clicks on the arrow, so the handlers get
  // messages for each value on the way. The loop stops early when one of them ends the dialog.
  for (int i = 0; i < steps && !dialog_->ended; ++i) {
    control = window::FindControl(dialog_, id);
    // For a range from 100 down to 0 the direction is -1, so a positive delta at position 50 asks
    // for 49.
    int next = control->position + (delta > 0 ? direction : -direction);
    window::SetUpDownPosition(dialog_, control, next);
    UINT msg = (control->style & UDS_HORZ) != 0 ? WM_HSCROLL : WM_VSCROLL;
    HWND hwnd = control->hwnd;
    // The position is read back from the control and not taken from next, because
    // SetUpDownPosition has the last word on it.
    window::DeliverToDialog(dialog_, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(control->position)),
                            reinterpret_cast<LPARAM>(hwnd));
    if (!dialog_->ended) window::DeliverToDialog(dialog_, msg, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(hwnd));
    window::Pump(dialog_);
  }
  return true;
}

bool DialogSession::CloseBox() {
  if (dialog_->ended) return false;
  // The close box only asks: the dialog's handling of SC_CLOSE decides what follows. True means
  // the request was delivered, so check Ended() for the outcome.
  window::DeliverToDialog(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
  window::Pump(dialog_);
  return true;
}

}  // namespace host

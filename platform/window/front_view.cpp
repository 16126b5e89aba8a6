// Snapshots of what is in front of the person, with the ties a reader makes on screen: which static text
// names a control, which group box holds it.
#include <cstdint>

#include "host/front_end.h"

namespace host {
namespace {

// A drop-down list's template height includes its open list: on screen it is one line high.
RECT Seen(const ControlView& c) {
  RECT r = c.rect;
  if (c.kind == "combo" && r.bottom - r.top > 22) r.bottom = r.top + 22;
  return r;
}

bool Inside(const RECT& inner, const RECT& outer) {
  const LONG x = (inner.left + inner.right) / 2;
  const LONG y = (inner.top + inner.bottom) / 2;
  return x >= outer.left && x < outer.right && y >= outer.top && y < outer.bottom;
}

LONG Area(const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); }

bool NamesItself(const std::string& kind) {
  return kind == "button" || kind == "defbutton" || kind == "checkbox" || kind == "radio" || kind == "group" ||
         kind == "static";
}

// The innermost group box that holds the control.
int GroupOf(const std::vector<FrontControl>& controls, std::size_t index) {
  int group = -1;
  for (std::size_t g = 0; g < controls.size(); ++g) {
    const ControlView& box = controls[g].control;
    if (g == index || box.kind != "group" || !box.visible) continue;
    if (!Inside(Seen(controls[index].control), box.rect)) continue;
    if (group < 0 || Area(box.rect) < Area(controls[static_cast<std::size_t>(group)].control.rect)) {
      group = static_cast<int>(g);
    }
  }
  return group;
}

// The static text that names a control: the one just before it in the template (the dialog manager's own
// rule for mnemonics), else the nearest one to its left on the same row, else its group box.
std::u16string LabelOf(const std::vector<FrontControl>& controls, std::size_t index) {
  const ControlView& c = controls[index].control;
  if (index > 0) {
    const ControlView& before = controls[index - 1].control;
    if (before.kind == "static" && !before.text.empty() && before.visible) return before.text;
  }
  const RECT seen = Seen(c);
  LONG best = INT32_MAX;
  std::u16string label;
  for (const FrontControl& other : controls) {
    const ControlView& s = other.control;
    if (s.kind != "static" || s.text.empty() || !s.visible) continue;
    const bool sameRow = s.rect.top < seen.bottom && seen.top < s.rect.bottom;
    const LONG gap = seen.left - s.rect.right;
    if (sameRow && gap >= -2 && gap < best) {
      best = gap;
      label = s.text;
    }
  }
  if (!label.empty()) return label;
  const int group = controls[index].group;
  return group < 0 ? std::u16string() : controls[static_cast<std::size_t>(group)].control.text;
}

}  // namespace

FrontView ViewOf(const SheetSession& sheet) {
  FrontView view;
  view.kind = FrontKind::Sheet;
  view.caption = sheet.Title();
  view.ended = sheet.Ended();
  view.items = sheet.Items();
  return view;
}

FrontView ViewOf(const DialogSession& dialog) {
  FrontView view;
  view.kind = FrontKind::Dialog;
  view.caption = dialog.Caption();
  view.ended = dialog.Ended();
  view.templateId = dialog.TemplateId();
  for (const ControlView& control : dialog.Controls()) view.controls.push_back(FrontControl{control, {}, -1});
  for (std::size_t i = 0; i < view.controls.size(); ++i) view.controls[i].group = GroupOf(view.controls, i);
  for (std::size_t i = 0; i < view.controls.size(); ++i) {
    if (!NamesItself(view.controls[i].control.kind)) view.controls[i].label = LabelOf(view.controls, i);
  }
  view.width = dialog.Width();
  view.height = dialog.Height();
  view.surface = dialog.Surface();
  return view;
}

FrontView ViewOf(const MessageBoxShown& box) {
  FrontView view;
  view.kind = FrontKind::MessageBox;
  view.caption = box.caption;
  view.text = box.text;
  view.buttons = MessageBoxButtons(box.type);
  view.defaultButton = DefaultAnswer(box.type);
  view.boxType = box.type;
  return view;
}

FrontView ViewOf(const FileDialogShown& file) {
  FrontView view;
  view.kind = FrontKind::FileDialog;
  view.caption = file.title.empty() ? std::u16string(u"Open") : file.title;
  view.file = file;
  return view;
}

}  // namespace host

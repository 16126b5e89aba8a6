// The front-end's commands on sheets, dialogs, message boxes and file dialogs. A person can only do what the
// screen lets them: each refusal says why (missing, hidden, disabled, not that kind of control, ended).
#include "platform/window/front_actions.h"

#include <cstdlib>

#include "host/text.h"
#include "platform/window/shown_text.h"

namespace window {
namespace {

using host::ControlView;

// Carries out typed commands on a shown sheet, dialog, message box or file dialog and answers each
// with an ActResult, a success flag and a sentence. The ActOn functions pick the action from the
// first word; dialog actions then find the control by number, text or label, check that a person
// could use it, act, and read the state back for the answer. Control records are copies taken
// before the action, so anything reported afterwards is fetched again, and only while the dialog
// has not ended.
std::string Lower(const std::string& text) { return window::FoldCase(text); }

// Takes the text only if all of it is a decimal number: "12a" and the empty text are refused, and
// so is -2147483648, as the range is symmetric. On failure the value is left untouched, which Pick
// relies on.
bool Number(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == nullptr || *end != '\0' || v < -2147483647L || v > 2147483647L) return false;
  *value = static_cast<int>(v);
  return true;
}

ActResult Done(const std::string& said) { return ActResult{true, said}; }
ActResult Refused(const std::string& why) { return ActResult{false, why}; }

std::string Quote(const std::string& text) { return "\"" + text + "\""; }
std::string Quote(const std::u16string& text) { return Quote(host::Utf8(text)); }

// Everything after the first `count` words of the line, as typed (quotes around the whole of it dropped).
std::string Rest(const std::vector<std::string>& words, std::size_t count) {
  std::string rest;
  for (std::size_t i = count; i < words.size(); ++i) rest += (i == count ? "" : " ") + words[i];
  return rest;
}

// ---- sheets ----

ActResult SheetChange(host::SheetSession& sheet, const std::string& change, const std::string& done) {
  std::string error;
  if (!host::ApplySheetChange(sheet, change, &error)) return Refused(error);
  return Done(done);
}

std::string ItemValue(const host::SheetItemView& item) {
  // Gives the chosen option's text when the selection points at one, otherwise the bare number:
  // selection 1 of Portrait and Landscape gives "Landscape", while 3 on an item without options
  // gives 3.
  if (!item.options.empty() && item.selection >= 0 && item.selection < static_cast<int>(item.options.size())) {
    return Quote(item.options[static_cast<std::size_t>(item.selection)].text);
  }
  return std::to_string(item.selection);
}

}  // namespace

ActResult ActOnSheet(host::SheetSession& sheet, const std::vector<std::string>& words, const std::string& line) {
  if (sheet.Ended()) return Refused("the sheet is closed");
  const std::string verb = words.empty() ? "" : Lower(words[0]);
  // Single-word verbs count only when they stand alone, so a line such as "ok = 1" still reaches
  // the assignment branch below.
  if (verb == "ok" && words.size() == 1) {
    sheet.Ok();
    return Done("the sheet closed with OK");
  }
  if (verb == "cancel" && words.size() == 1) {
    sheet.Cancel();
    return Done("the sheet was cancelled");
  }
  if ((verb == "apply" || verb == "undo" || verb == "revert" || verb == "about") && words.size() == 1) {
    return SheetChange(sheet, verb, verb == "apply" ? "applied" : verb == "undo" ? "undone" : verb == "revert" ? "reverted" : "About shown");
  }
  if ((verb == "push" || verb == "ext") && words.size() >= 2) {
    // Rewrites the spoken form into the change text: "push More options" becomes "push:More
    // options".
    return SheetChange(sheet, verb + ":" + Rest(words, 1),
                       (verb == "push" ? "pressed " : "pressed the button beside ") + Quote(Rest(words, 1)));
  }
  const std::size_t equals = line.find('=');
  if (equals != std::string::npos || line.rfind("push:", 0) == 0 || line.rfind("ext:", 0) == 0) {
    ActResult result = SheetChange(sheet, line, "");
    // Without an equals sign this was a button press, so there is no item value to read back.
    if (!result.ok || equals == std::string::npos) return result.ok ? Done("pressed " + Quote(line)) : result;
    std::string name = line.substr(0, equals);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    host::SheetItemView item;
    int index = 0;
    // The value comes from the sheet, not from the typed line, so the answer shows what the sheet
    // really holds. Trailing blanks are gone from the name by now, so "Copies = 3" looks up
    // "Copies".
    item = sheet.Item(Number(name, &index) ? index : sheet.Find(host::Utf16(name)));
    return Done(Quote(host::Utf8(item.name)) + " is " + ItemValue(item));
  }
  return Refused("unknown command " + Quote(line) + " for a sheet (help lists the commands)");
}

namespace {

// ---- dialogs ----

std::string KindWord(const std::string& kind) {
  // Kinds a person can't tell apart share one word, which also lets Usable list each word once.
  if (kind == "defbutton") return "button";
  if (kind == "trackbar") return "slider";
  if (kind == "updown") return "up-down";
  if (kind == "combo") return "list";
  if (kind == "static") return "text";
  return kind;
}

// "a button", "an up-down", "an edit": the article follows the word it stands before.
std::string WithArticle(const std::string& word) {
  const bool vowel = !word.empty() && std::string("aeiou").find(word[0]) != std::string::npos;
  return (vowel ? "an " : "a ") + word;
}

// The control a person means: its number, else its own text, else its label.
bool FindControl(const host::DialogSession& dialog, const std::string& ref, ControlView* found, std::string* why) {
  int id = 0;
  const std::vector<host::ControlView> controls = dialog.Controls();
  // A number is taken as a control id and nothing else: a control whose text is "12" can't be
  // reached by typing 12 unless its id is 12.
  if (Number(ref, &id)) {
    for (const ControlView& c : controls) {
      if (c.id == id) {
        *found = c;
        return true;
      }
    }
    *why = "the dialog has no control " + ref;
    return false;
  }
  const host::FrontView view = host::ViewOf(dialog);
  // The first pass compares the controls' own texts and the second their labels, so a text match
  // anywhere in the dialog wins over a label match on an earlier control.
  for (int pass = 0; pass < 2; ++pass) {
    for (const host::FrontControl& fc : view.controls) {
      const std::u16string& text = pass == 0 ? fc.control.text : fc.label;
      // Static texts and group frames are passed over by name, so their wording doesn't hide the
      // control it describes. They can still be found by number.
      if (fc.control.kind == "static" || fc.control.kind == "group" || text.empty()) continue;
      if (Plain(text) == Lower(ref)) {
        *found = fc.control;
        return true;
      }
    }
  }
  *why = "the dialog has no control " + Quote(ref);
  return false;
}

std::string Name(const ControlView& c) {
  return std::to_string(c.id) + (c.text.empty() ? "" : " " + Quote(c.text));
}

// A control the person can act on with one of these kinds.
bool Usable(const host::DialogSession& dialog, const std::string& ref, std::initializer_list<const char*> kinds,
            ControlView* c, std::string* why) {
  // The checks run from the broadest to the narrowest (ended, missing, wrong kind, hidden,
  // disabled), and the first that fails gives the reason. The control is filled in by FindControl
  // even when a later check refuses it.
  if (dialog.Ended()) {
    *why = "the dialog has ended";
    return false;
  }
  if (!FindControl(dialog, ref, c, why)) return false;
  bool fits = false;
  std::string wanted;
  for (const char* kind : kinds) {
    fits = fits || c->kind == kind;
    // Repeated words are dropped: button, defbutton, checkbox and radio read "button or checkbox
    // or radio".
    if (wanted.find(KindWord(kind)) == std::string::npos) wanted += (wanted.empty() ? "" : " or ") + KindWord(kind);
  }
  if (!fits) {
    *why = "control " + Name(*c) + " is " + WithArticle(KindWord(c->kind)) + ", not " + WithArticle(wanted);
  } else if (!c->visible) {
    *why = "control " + Name(*c) + " is hidden";
  } else if (!c->enabled) {
    *why = "control " + Name(*c) + " is disabled";
  } else {
    return true;
  }
  return false;
}

std::string CheckWord(int check) { return check == 1 ? "checked" : check == 2 ? "indeterminate" : "unchecked"; }

std::string After(const host::DialogSession& dialog, const ControlView& c, const std::string& what) {
  // Any action may close the dialog, so its result is added to the answer here.
  if (dialog.Ended()) return what + "; the dialog ended (result " + std::to_string(dialog.Result()) + ")";
  return what;
}

ActResult Click(host::DialogSession& dialog, const std::string& ref) {
  ControlView c;
  std::string why;
  if (!Usable(dialog, ref, {"button", "defbutton", "checkbox", "radio"}, &c, &why)) return Refused(why);
  dialog.Click(c.id);
  std::string said = "clicked " + Name(c);
  // The record still holds the state from before the click, so the new one is asked of the dialog.
  if (!dialog.Ended() && (c.kind == "checkbox" || c.kind == "radio")) said += ": " + CheckWord(dialog.Control(c.id).check);
  return Done(After(dialog, c, said));
}

ActResult Check(host::DialogSession& dialog, const std::string& ref, bool on) {
  ControlView c;
  std::string why;
  if (!Usable(dialog, ref, {"checkbox", "radio"}, &c, &why)) return Refused(why);
  if ((c.check == 1) == on) return Done(Name(c) + " is already " + CheckWord(c.check));
  // Clicking a radio button can't clear it, so this is refused before anything is clicked.
  if (!on && c.kind == "radio") return Refused("a radio button is unchecked by choosing another of its group");
  dialog.Click(c.id);
  // Once the dialog has ended the control can't be read, so the requested state is reported.
  const int now = dialog.Ended() ? (on ? 1 : 0) : dialog.Control(c.id).check;
  // The dialog's own code may undo or ignore the click, which counts as a refusal, not a success.
  if (!dialog.Ended() && (now == 1) != on) return Refused(Name(c) + " stays " + CheckWord(now) + " (the dialog keeps it)");
  return Done(After(dialog, c, Name(c) + " " + CheckWord(now)));
}

ActResult Pick(host::DialogSession& dialog, const std::string& ref, const std::string& entry) {
  ControlView c;
  std::string why;
  if (!Usable(dialog, ref, {"combo", "list"}, &c, &why)) return Refused(why);
  int index = -1;
  // Text goes before position and the first match wins: in a list of "4", "2", "1", picking 2
  // selects the entry "2" at index 1, not the one at index 2.
  for (std::size_t i = 0; i < c.entries.size() && index < 0; ++i) {
    if (Plain(c.entries[i]) == Lower(entry)) index = static_cast<int>(i);
  }
  // If the entry is no number, the index is still -1 and the next test refuses it as an unknown
  // text. A number outside the list, negative ones included, is refused here.
  if (index < 0 && Number(entry, &index) && (index < 0 || index >= static_cast<int>(c.entries.size()))) {
    return Refused("list " + Name(c) + " has no entry " + entry + " (0 to " + std::to_string(c.entries.size()) + " - 1)");
  }
  if (index < 0) return Refused("list " + Name(c) + " has no entry " + Quote(entry));
  dialog.Pick(c.id, index);
  return Done(After(dialog, c, "picked " + Quote(c.entries[static_cast<std::size_t>(index)]) + " in " + Name(c)));
}

ActResult Type(host::DialogSession& dialog, const std::string& ref, const std::string& text, bool replace) {
  ControlView c;
  std::string why;
  if (!Usable(dialog, ref, {"edit"}, &c, &why)) return Refused(why);
  if (c.readOnly) return Refused("edit " + Name(c) + " is read-only");
  const std::u16string typed = host::Utf16(text);
  const bool ok = replace ? dialog.Replace(c.id, typed) : dialog.Type(c.id, typed);
  // An empty text is exempt, so that "type" with nothing after the control can empty the edit.
  if (!ok && !typed.empty()) return Refused("edit " + Name(c) + " took none of " + Quote(text));
  // Leaving the edit runs what the dialog does when the focus goes.
  if (!dialog.Ended()) dialog.Leave();
  if (dialog.Ended()) return Done(After(dialog, c, "typed"));
  // Read after the focus has left, since the dialog may have rewritten the text at that moment.
  return Done("edit " + std::to_string(c.id) + " now holds " + Quote(dialog.Text(c.id)));
}

ActResult Slide(host::DialogSession& dialog, const std::string& ref, const std::string& value) {
  ControlView c;
  std::string why;
  int position = 0;
  if (!Usable(dialog, ref, {"trackbar"}, &c, &why)) return Refused(why);
  if (!Number(value, &position)) return Refused("slide takes a number, not " + Quote(value));
  // Sorted because a slider may have its ends reversed: a minimum of 100 and a maximum of 0 still
  // accept 0 to 100.
  const int low = std::min(c.minimum, c.maximum), high = std::max(c.minimum, c.maximum);
  if (position < low || position > high) {
    return Refused("slider " + Name(c) + " goes from " + std::to_string(low) + " to " + std::to_string(high));
  }
  dialog.Slide(c.id, position);
  if (dialog.Ended()) return Done(After(dialog, c, "slid"));
  return Done("slider " + std::to_string(c.id) + " at " + std::to_string(dialog.Position(c.id)));
}

ActResult Step(host::DialogSession& dialog, const std::string& ref, const std::string& count, int sign) {
  ControlView c;
  std::string why;
  int steps = 1;
  if (!Usable(dialog, ref, {"updown"}, &c, &why)) return Refused(why);
  // No count means one step. A negative count is refused because the direction comes from the
  // verb: "down" with 3 passes -3.
  if (!count.empty() && (!Number(count, &steps) || steps < 1)) return Refused("the number of steps must be 1 or more");
  dialog.Step(c.id, sign * steps);
  if (dialog.Ended()) return Done(After(dialog, c, "stepped"));
  return Done("up-down " + std::to_string(c.id) + " at " + std::to_string(dialog.Position(c.id)));
}

}  // namespace

ActResult ActOnDialog(host::DialogSession& dialog, const std::vector<std::string>& words) {
  if (dialog.Ended()) return Refused("the dialog has ended");
  const std::string verb = words.empty() ? "" : Lower(words[0]);
  const std::size_t n = words.size();
  if (verb == "close" && n == 1) {
    dialog.CloseBox();
    return Done(dialog.Ended() ? "closed with the close box" : "the close box left the dialog open");
  }
  if (verb == "leave" && n == 1) {
    dialog.Leave();
    return Done("the focus left its control");
  }
  // From here on a second word is certain, which the fallback in split depends on.
  if (n < 2) {
    return Refused("unknown command " + Quote(verb) + " for a dialog (help lists the commands)");
  }
  // A control named by several words needs no quotes: the longest run of words that names a control is it.
  auto split = [&](std::size_t least, std::size_t most, std::string* rest) {
    // k is the index just past the control's name. For "pick Paper size A4" with most at 3, "Paper
    // size" is tried first and leaves "A4"; if no such control exists, "Paper" is tried.
    for (std::size_t k = std::min(most, n); k >= 2 && k >= 1 + least; --k) {
      std::vector<std::string> head(words.begin() + 1, words.begin() + static_cast<std::ptrdiff_t>(k));
      ControlView c;
      std::string why;
      if (FindControl(dialog, Rest(head, 0), &c, &why)) {
        *rest = Rest(words, k);
        return Rest(head, 0);
      }
    }
    *rest = Rest(words, 2);
    // No run of words named a control, so the first one is handed on and the action's own lookup
    // words the refusal.
    return words[1];
  };
  std::string rest;
  const std::string all = Rest(words, 1);
  // These verbs take nothing after the control, so all remaining words are its name.
  if (verb == "click") return Click(dialog, all);
  if (verb == "check" || verb == "uncheck") return Check(dialog, all, verb == "check");
  if (verb == "pick") {
    // At most n - 1 keeps the last word for the entry, even if the whole line would name a
    // control.
    const std::string ref = split(1, n - 1, &rest);
    return rest.empty() ? Refused("pick needs a control and an entry") : Pick(dialog, ref, rest);
  }
  if (verb == "type" || verb == "add") {
    // Here the name may use up every word, because an empty text is allowed.
    const std::string ref = split(1, n, &rest);
    return Type(dialog, ref, rest, verb == "type");
  }
  if (verb == "slide") {
    const std::string ref = split(1, n - 1, &rest);
    return rest.empty() ? Refused("slide needs a control and a position") : Slide(dialog, ref, rest);
  }
  if (verb == "up" || verb == "down") {
    const std::string ref = split(1, n, &rest);
    return Step(dialog, ref, rest, verb == "up" ? 1 : -1);
  }
  if (verb == "focus") {
    ControlView c;
    std::string why;
    // Any kind of control may be named, so Usable isn't called; the dialog itself decides whether
    // it takes the focus.
    if (!FindControl(dialog, all, &c, &why)) return Refused(why);
    if (!dialog.Focus(c.id)) return Refused("control " + Name(c) + " cannot take the focus (hidden or disabled)");
    return Done("focus on " + Name(c));
  }
  return Refused("unknown command " + Quote(Rest(words, 0)) + " for a dialog (help lists the commands)");
}

ActResult AnswerBox(const host::FrontView& box, const std::vector<std::string>& words, int* answer) {
  // An empty command presses the default button. The choice must still be among the box's buttons,
  // and the answer is written only then.
  const int chosen = words.empty() ? box.defaultButton : host::AnswerFromName(Rest(words, 0));
  for (int button : box.buttons) {
    if (button == chosen) {
      *answer = chosen;
      return Done("pressed " + host::AnswerName(chosen));
    }
  }
  std::string buttons;
  for (int button : box.buttons) buttons += (buttons.empty() ? "" : ", ") + host::AnswerName(button);
  return Refused("the message box has no button " + Quote(Rest(words, 0)) + " (its buttons: " + buttons + ")");
}

ActResult AnswerFile(const std::vector<std::string>& words, std::u16string* path, bool* chosen) {
  const std::string verb = words.empty() ? "" : Lower(words[0]);
  // Cancelling leaves the path as it was, and a refusal changes neither output, so the caller can
  // ask again.
  if (verb == "cancel" && words.size() == 1) {
    *chosen = false;
    return Done("the file dialog was cancelled");
  }
  // A path alone answers too, as typed into the dialog's name field; anything else is not taken for a name.
  const bool barePath = verb != "file" && words.size() == 1 && words[0].find_first_of("/\\") != std::string::npos;
  if (verb != "file" && !barePath) return Refused("a file dialog takes file PATH, or cancel");
  const std::string file = barePath ? words[0] : Rest(words, 1);
  if (file.empty()) return Refused("file needs the path of the file");
  *path = host::Utf16(file);
  *chosen = true;
  return Done("chose " + Quote(file));
}

}  // namespace window

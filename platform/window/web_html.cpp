// The views in front as HTML: dialogs with their controls where their template puts them (in pixels of the
// dialog's font), over the picture of what the dialog painted; sheets as their item list; message boxes and
// file dialogs with their buttons. Every action sets "verb", "target" and "value" and submits the form.
#include <cstdio>

#include "host/text.h"
#include "host/web_front.h"
#include "win/dialog.h"
#include "win/user.h"

namespace host {
namespace {

// Renders the stack of open views as one HTML fragment and turns the submitted fields back into
// command text. WebHtml walks the layers from the bottom up, picks a body builder by the view's
// kind, and leaves only the top layer active, and that only while the state is not busy. The
// widgets act through Send, whose script fills the hidden fields and submits; WebCommand then
// checks those fields and writes either a command or the reason for refusing. The fragment opens
// no form itself, so the page must place it inside one.
constexpr int kTitleHeight = 24;

// Covers the characters that could end a text node or a quoted attribute, so one function serves
// both places. It works in a single pass, so the "&" of an entity it has just written is not
// escaped again.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string Escape(const std::u16string& text) { return Escape(Utf8(text)); }

// A control's shown text: the template's "&" marks the access key and "&&" is an ampersand.
std::string Shown(const std::u16string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skips the mark and lets the next character through whatever it is: "&OK" gives "OK" and "&&"
    // gives one "&". A single "&" at the very end is dropped by the next branch.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    out.push_back(text[i]);
  }
  // Escaping comes last; done earlier, the loop would take the "&" of an entity such as "&lt;" for
  // an access-key mark.
  return Escape(out);
}

bool DigitsOnly(const std::string& text) {
  // At most nine digits keeps the number below 1,000,000,000, so it fits a 32-bit int for whatever
  // reads the command.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A value inside the front-end's double quotes: \ and " are escaped.
std::string Quoted(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    // The backslash has to be escaped along with the quote, or a value ending in one would swallow
    // the closing quote.
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

// The JavaScript call that sends an action; the value is an expression of the element (this.value, ...).
std::string Send(const std::string& verb, const std::string& target, const std::string& value = "''") {
  // The result sits inside a double-quoted attribute, so its strings use single quotes. The value
  // goes in as it stands and must be a JavaScript expression without double quotes.
  return "fe(this,'" + verb + "','" + target + "'," + value + ")";
}

// Turns edges into a position and a size: left 10, top 20, right 110, bottom 34 gives a width of
// 100 and a height of 14.
std::string Box(const RECT& r) {
  char style[128];
  std::snprintf(style, sizeof style, "left:%ldpx;top:%ldpx;width:%ldpx;height:%ldpx", static_cast<long>(r.left),
                static_cast<long>(r.top), static_cast<long>(r.right - r.left), static_cast<long>(r.bottom - r.top));
  return style;
}

std::string Name(const FrontControl& fc) {
  // The separate label comes first because an edit field's own text is its content, which would
  // not tell a screen reader what the field is for.
  const std::u16string& name = !fc.label.empty() ? fc.label : fc.control.text;
  return " aria-label=\"" + Shown(name) + "\" data-control=\"" + std::to_string(fc.control.id) + "\"";
}

// Picks an HTML element by the control's kind and puts it at the template's position. A kind
// without a branch gives an empty string, so it adds nothing to the page.
std::string Control(const FrontControl& fc, bool active) {
  const ControlView& c = fc.control;
  const std::string id = std::to_string(c.id);
  const std::string off = !active || !c.enabled ? " disabled" : "";
  const std::string place = " style=\"" + Box(c.rect) + "\"";
  const std::string k = c.kind;
  if (k == "button" || k == "defbutton") {
    return "<button type=\"button\" class=\"fe-c fe-" + k + "\"" + place + Name(fc) + off + " onclick=\"" +
           Send("click", id) + "\">" + Shown(c.text) + "</button>";
  }
  if (k == "checkbox" || k == "radio") {
    const std::string input = std::string("<input type=\"") + (k == "radio" ? "radio" : "checkbox") + "\"" +
                              (c.check == 1 ? " checked" : "") + Name(fc) + off + " onclick=\"" + Send("click", id) +
                              "\">";
    // The input sits inside its label, so a click on the text reaches the input as well and sends
    // the same action.
    return "<label class=\"fe-c fe-check\"" + place + ">" + input + "<span>" + Shown(c.text) + "</span></label>";
  }
  if (k == "group") {
    return "<fieldset class=\"fe-c fe-group\"" + place + "><legend>" + Shown(c.text) + "</legend></fieldset>";
  }
  if (k == "static") {
    return "<div class=\"fe-c fe-static\"" + place + ">" + Shown(c.text) + "</div>";
  }
  if (k == "edit") {
    const std::string ro = c.readOnly ? " readonly" : "";
    // The change event fires when the edit is committed, not on each key, so typing a word submits
    // the form once.
    const std::string change = " onchange=\"" + Send("type", id, "this.value") + "\"";
    if ((c.style & ES_MULTILINE) != 0) {
      return "<textarea class=\"fe-c fe-edit\"" + place + Name(fc) + off + ro + change + ">" + Escape(c.text) +
             "</textarea>";
    }
    // The content goes through Escape, not Shown, because an ampersand typed by the user is data
    // and not an access-key mark.
    return "<input type=\"text\" class=\"fe-c fe-edit\"" + place + Name(fc) + off + ro +
           (c.numberOnly ? " inputmode=\"numeric\"" : "") + " value=\"" + Escape(c.text) + "\"" + change + ">";
  }
  if (k == "combo" || k == "list") {
    // A drop-down list's template height includes its open list; closed it is one line high.
    RECT shut = c.rect;
    // A rectangle from 14 to 94 is 80 high and is drawn from 14 to 36; one of 24 or less keeps its
    // height.
    if (k == "combo" && shut.bottom - shut.top > 24) shut.bottom = shut.top + 22;
    const std::string place = " style=\"" + Box(shut) + "\"";
    // Counts 16 pixels a row: a list 100 high shows 6 rows. The size is kept at 2 or more because
    // browsers draw a select of size 1 as a drop-down.
    const int rows = static_cast<int>((c.rect.bottom - c.rect.top) / 16);
    std::string html = "<select class=\"fe-c fe-" + k + "\"" + place + Name(fc) + off +
                       (k == "list" ? " size=\"" + std::to_string(rows < 2 ? 2 : rows) + "\"" : "") + " onchange=\"" +
                       Send("pick", id, "String(this.selectedIndex)") + "\">";
    if (c.selection < 0) html += "<option selected disabled></option>";
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      html += "<option" + std::string(static_cast<int>(i) == c.selection ? " selected" : "") + ">" +
              Escape(c.entries[i]) + "</option>";
    }
    return html + "</select>";
  }
  if (k == "trackbar") {
    return "<input type=\"range\" class=\"fe-c fe-slider\"" + place + Name(fc) + off + " min=\"" +
           std::to_string(c.minimum) + "\" max=\"" + std::to_string(c.maximum) + "\" value=\"" +
           std::to_string(c.position) + "\" onchange=\"" + Send("slide", id, "this.value") + "\">";
  }
  if (k == "updown") {
    // Both buttons carry the same control number and differ in their verb. No value is sent, so
    // WebCommand writes the command without a count.
    return "<span class=\"fe-c fe-updown\"" + place + "><button type=\"button\"" + Name(fc) + off +
           " data-step=\"up\" onclick=\"" + Send("up", id) + "\">&#9650;</button><button type=\"button\"" + Name(fc) +
           off + " data-step=\"down\" onclick=\"" + Send("down", id) + "\">&#9660;</button></span>";
  }
  return "";
}

// The caption's close box.
std::string CloseBox(bool active) {
  return "<button type=\"button\" class=\"fe-close\" aria-label=\"Close box\"" + std::string(active ? "" : " disabled") +
         " onclick=\"" + Send("close", "") + "\">&#10005;</button>";
}

std::string DialogBody(const FrontView& view, bool active, const std::string& picture) {
  std::string html = "<div class=\"fe-client\" style=\"width:" + std::to_string(view.width) +
                     "px;height:" + std::to_string(view.height) + "px\">";
  // The picture has to come before the controls: all of them are positioned absolutely without a
  // z-index, so later elements are drawn on top.
  if (!view.surface.empty()) html += "<img class=\"fe-surface\" alt=\"\" src=\"" + Escape(picture) + "\">";
  for (const FrontControl& fc : view.controls) {
    if (fc.control.visible) html += Control(fc, active);
  }
  return html + "</div>";
}

std::string OptionOf(const SheetItemView& item, std::size_t i) {
  return "<option" + std::string(static_cast<int>(i) == item.selection ? " selected" : "") +
         (item.options[i].enabled ? "" : " disabled") + " value=\"" + Escape(item.options[i].text) + "\">" +
         Shown(item.options[i].text) + "</option>";
}

std::string SheetItem(const SheetItemView& item, bool active) {
  // This is the item's position in the whole sheet, not in the table, so rows left out as hidden
  // do not shift the target of the others.
  const std::string index = std::to_string(item.index);
  const std::string off = !active || !item.enabled ? " disabled" : "";
  const std::string name = " aria-label=\"" + Escape(item.name) + "\" data-item=\"" + index + "\"";
  std::string value;
  // The order of the branches picks the widget: buttons first, then ranges, then anything with
  // options. An item that fits none of them gets an empty value cell.
  if (item.kind == "push") {
    value = "<button type=\"button\"" + name + off + " onclick=\"" + Send("push", index) + "\">" + Escape(item.name) +
            "&hellip;</button>";
  } else if (item.kind == "updown" || item.kind == "trackbar" || item.kind == "scrollbar") {
    value = std::string("<input type=\"") + (item.kind == "updown" ? "number" : "range") + "\"" + name + off +
            " min=\"" + std::to_string(item.minimum) + "\" max=\"" + std::to_string(item.maximum) + "\" value=\"" +
            std::to_string(item.selection) + "\" onchange=\"" + Send("set", index, "this.value") + "\">";
  } else if (!item.options.empty()) {
    value = "<select" + name + off + " onchange=\"" + Send("set", index, "this.value") + "\">";
    for (std::size_t i = 0; i < item.options.size(); ++i) {
      // Hidden options are skipped but i still counts them, so the comparison with the selection
      // in OptionOf stays right.
      if (!item.options[i].hidden) value += OptionOf(item, i);
    }
    value += "</select>";
  }
  // Appended to whatever the item already has, so one row can hold both a widget and the button
  // beside it.
  if (!item.extPush.empty()) {
    value += " <button type=\"button\" aria-label=\"" + Escape(item.extPush) + "\"" +
             (!active || !item.extPushEnabled ? " disabled" : "") + " onclick=\"" + Send("ext", index) + "\">" +
             Escape(item.extPush) + "</button>";
  }
  // Each level moves the text 16 pixels to the right: level 0 starts at 8, level 2 at 40.
  const std::string indent = " style=\"padding-left:" + std::to_string(8 + 16 * item.level) + "px\"";
  // A header spans both columns and drops the value built above.
  if (item.kind == "header") return "<tr class=\"fe-header\"><th colspan=\"2\"" + indent + ">" + Escape(item.name) + "</th></tr>";
  return "<tr><td" + indent + ">" + Escape(item.name) + "</td><td>" + value + "</td></tr>";
}

// The value is a JavaScript expression, as in Send, while the text is plain and gets escaped here.
// The target stays empty because these verbs act on the view in front.
std::string Button(const std::string& verb, const std::string& text, bool active, const std::string& value = "''") {
  return "<button type=\"button\" class=\"fe-button\"" + std::string(active ? "" : " disabled") + " onclick=\"" +
         Send(verb, "", value) + "\">" + Escape(text) + "</button>";
}

std::string SheetBody(const FrontView& view, bool active) {
  std::string html = "<table class=\"fe-items\">";
  for (const SheetItemView& item : view.items) {
    if (!item.hidden) html += SheetItem(item, active);
  }
  html += "</table><div class=\"fe-buttons\">";
  html += Button("ok", "OK", active) + Button("cancel", "Cancel", active) + Button("apply", "Apply", active) +
          Button("undo", "Undo", active) + Button("revert", "Revert", active);
  return html + "</div>";
}

std::string BoxBody(const FrontView& view, bool active) {
  std::string html = "<p class=\"fe-text\">" + Escape(view.text) + "</p><div class=\"fe-buttons\">";
  for (int button : view.buttons) {
    const std::string name = AnswerName(button);
    // The extra single quotes make the name a JavaScript string; without them the browser would
    // look for a variable of that name.
    html += Button("answer", name, active, "'" + name + "'");
  }
  return html + "</div>";
}

std::string FileBody(const FrontView& view, bool active) {
  std::string filters;
  for (const auto& [description, pattern] : view.file.filters) {
    filters += (filters.empty() ? "" : "; ") + Utf8(description) + " (" + Utf8(pattern) + ")";
  }
  const std::string off = active ? "" : " disabled";
  // Enter in the path field would make the browser submit the form with an empty verb, so the
  // default is prevented and Send submits the path instead. The "Open" button has no value of its
  // own to send and reads the path field through its form.
  return "<p class=\"fe-text\">" + Escape(filters) + "</p><p><label>File on the server: <input type=\"text\" " +
         "class=\"fe-path\" aria-label=\"File on the server\" size=\"48\"" + off + " value=\"" +
         Escape(view.file.initialFile) + "\" onkeydown=\"if(event.key==='Enter'){event.preventDefault();" +
         Send("file", "", "this.value") + "}\"></label></p><p><label>Or upload one: <input type=\"file\" " +
         "name=\"upload\" aria-label=\"Upload\"" + off + "></label></p><div class=\"fe-buttons\">" +
         Button("file", "Open", active, "this.form.querySelector('.fe-path').value") + Button("cancel", "Cancel", active) +
         "</div>";
}

// The form is found through the element, or through the hidden verb field for an element without
// one. f.submit() skips the browser's own field validation, so a number outside min and max is
// still sent and has to be checked on the server.
const char* kScript =
    "<script>function fe(e,verb,target,value){const f=e.form||document.getElementById('fe-verb').form;"
    "f.elements['verb'].value=verb;f.elements['target'].value=target;f.elements['value'].value=value;f.submit();}"
    "</script>";

// Order matters where two rules apply to one element: .fe-layer must follow .fe-window, since both
// have the same weight and the later position:absolute has to win over relative.
const char* kStyle =
    "<style>.fe-stack{position:relative;min-height:200px;font:13px sans-serif}"
    ".fe-window{position:relative;display:inline-block;margin:8px;border:1px solid #29579e;background:#f0f0f0;"
    "box-shadow:0 4px 16px rgba(0,0,0,.3);vertical-align:top}"
    ".fe-layer{position:absolute}"
    ".fe-cover{position:absolute;inset:0;background:rgba(0,0,0,.25)}"
    ".fe-title{height:" "24" "px;line-height:24px;padding:0 8px;background:#29579e;color:#fff;font-weight:bold}"
    ".fe-close{float:right;margin-top:2px;height:20px;padding:0 6px;line-height:18px}"
    ".fe-client{position:relative;overflow:hidden}.fe-surface{position:absolute;left:0;top:0}"
    ".fe-c{position:absolute;box-sizing:border-box;margin:0;font:12px sans-serif}"
    ".fe-static{white-space:pre-wrap;overflow:hidden}.fe-group{border:1px solid #aaa;padding:0}"
    ".fe-group legend{font-size:12px;padding:0 2px}.fe-check{display:flex;align-items:center;gap:3px}"
    ".fe-defbutton{font-weight:bold}.fe-updown{display:flex;flex-direction:column}"
    ".fe-updown button{flex:1;padding:0;font-size:7px}"
    ".fe-items{border-collapse:collapse;margin:8px}.fe-items td{padding:2px 8px}"
    ".fe-header th{text-align:left;padding-top:6px}.fe-buttons{padding:8px;text-align:right}"
    ".fe-button{min-width:72px;margin-left:6px}.fe-text{white-space:pre-wrap;padding:8px 12px;max-width:480px}"
    ".fe-said{font:12px monospace;white-space:pre-wrap;margin:8px}.fe-refused{color:#b00000}</style>";

}  // namespace

// Returns true with *command written, or false with *why written; the other string is left
// untouched. Both pointers must be valid, as neither is tested. The verbs are grouped by the shape
// of their command.
bool WebCommand(const std::string& verb, const std::string& target, const std::string& value, std::string* command,
                std::string* why) {
  auto refuse = [&](const std::string& reason) {
    *why = reason;
    return false;
  };
  for (const char* word : {"click", "check", "uncheck", "focus", "push", "ext"}) {
    if (verb != word) continue;
    if (!DigitsOnly(target)) return refuse("\"" + verb + "\" needs the number of a control or item");
    *command = verb + " " + target;
    return true;
  }
  // The value is an optional count: "up", 12 and 3 give "up 12 3". A value that is not plain
  // digits is dropped without a refusal, which leaves "up 12".
  for (const char* word : {"up", "down"}) {
    if (verb != word) continue;
    if (!DigitsOnly(target)) return refuse("\"" + verb + "\" needs the number of a control");
    *command = verb + " " + target + (DigitsOnly(value) ? " " + value : "");
    return true;
  }
  // The value is quoted because it may hold spaces or be empty: "type", 7 and an empty value still
  // give a complete command that ends in two quotes.
  for (const char* word : {"type", "add", "pick", "slide"}) {
    if (verb != word) continue;
    if (!DigitsOnly(target)) return refuse("\"" + verb + "\" needs the number of a control");
    *command = verb + " " + target + " " + Quoted(value);
    return true;
  }
  if (verb == "set") {
    if (!DigitsOnly(target)) return refuse("\"set\" needs the number of an item");
    // The value is written without quotes, so a line break in it could not be told from the end of
    // the command. A further "=" does no harm, since ApplySheetChange splits at the first one and
    // the target is digits.
    if (value.find_first_of("\r\n") != std::string::npos) return refuse("an item's value is one line");
    *command = target + "=" + value;
    return true;
  }
  if (verb == "file") {
    if (value.empty()) return refuse("no file was given");
    *command = "file " + Quoted(value);
    return true;
  }
  if (verb == "answer") {
    // A result of 0 means that no button has this name. The command is the bare name, without a
    // word in front of it.
    if (AnswerFromName(value) == 0) return refuse("\"" + value + "\" is not a button of a message box");
    *command = value;
    return true;
  }
  // These verbs need no operand, so whatever target and value were submitted with them is ignored.
  for (const char* word : {"leave", "close", "apply", "undo", "revert", "about", "ok", "cancel"}) {
    if (verb == word) {
      *command = verb;
      return true;
    }
  }
  return refuse("unknown action \"" + verb + "\"");
}

std::string WebHtml(const WebState& state, const std::string& pictureUrlPrefix) {
  // The script finds these inputs by the id "fe-verb" and by their names, and WebCommand is given
  // the same three fields, so a renamed input needs changes in both places.
  std::string html = std::string(kStyle) + kScript +
                     "<input type=\"hidden\" id=\"fe-verb\" name=\"verb\" value=\"\">"
                     "<input type=\"hidden\" name=\"target\" value=\"\"><input type=\"hidden\" name=\"value\" value=\"\">"
                     "<div class=\"fe-stack\">";
  for (std::size_t layer = 0; layer < state.stack.size(); ++layer) {
    const FrontView& view = state.stack[layer];
    // With three layers and no work in progress, layer 2 is the active one; while busy, none is.
    const bool active = layer + 1 == state.stack.size() && !state.busy;
    // The cover is written after the lower windows and before this one, so it darkens everything
    // beneath and leaves this window clear.
    if (layer > 0) html += "<div class=\"fe-cover\"></div>";
    const char* kind = view.kind == FrontKind::Sheet        ? "sheet"
                       : view.kind == FrontKind::Dialog     ? "dialog"
                       : view.kind == FrontKind::MessageBox ? "box"
                                                            : "file";
    // The bottom window stays in the normal flow and gives the stack its size; higher ones are
    // offset by their layer, so layer 2 sits 80 pixels right and 64 down. The inert attribute also
    // keeps focus and clicks out of the windows that are not active.
    html += "<div class=\"fe-window" + std::string(layer > 0 ? " fe-layer" : "") + "\"" +
            (layer > 0 ? " style=\"left:" + std::to_string(40 * layer) + "px;top:" + std::to_string(32 * layer) + "px\"" : "") +
            " data-kind=\"" + kind + "\" data-layer=\"" + std::to_string(layer) + "\" role=\"dialog\" aria-label=\"" +
            Escape(view.kind == FrontKind::FileDialog ? view.file.title : view.caption) + "\"" +
            (active ? "" : " inert") + "><div class=\"fe-title\">" +
            Escape(view.kind == FrontKind::FileDialog && !view.file.title.empty() ? view.file.title : view.caption) +
            (view.kind == FrontKind::Dialog ? CloseBox(active) : "") + "</div>";
    switch (view.kind) {
      case FrontKind::Dialog:
        // The revision is part of the address, so the browser cannot reuse a picture cached under
        // an earlier one. The prefix must end where a query parameter can follow.
        html += DialogBody(view, active, pictureUrlPrefix + "layer=" + std::to_string(layer) + "&r=" +
                                             std::to_string(state.revision));
        break;
      case FrontKind::Sheet: html += SheetBody(view, active); break;
      case FrontKind::MessageBox: html += BoxBody(view, active); break;
      case FrontKind::FileDialog: html += FileBody(view, active); break;
    }
    html += "</div>";
  }
  html += "</div><div class=\"fe-said\" role=\"status\">";
  for (const std::string& line : state.said) {
    // The search is held to position 0, so the word has to begin the line; "refused:" further in
    // does not colour it.
    const bool refused = line.rfind("refused:", 0) == 0;
    html += "<div" + std::string(refused ? " class=\"fe-refused\"" : "") + ">" + Escape(line) + "</div>";
  }
  if (state.busy) html += "<div>working&hellip;</div>";
  return html + "</div>";
}

}  // namespace host

// What the installed user sees of dialogs and property sheets, and how it acts on them as a person would.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/scripted_user.h"
#include "host/user.h"
#include "win/types.h"

namespace window {
struct Dialog;
struct Sheet;
}  // namespace window

namespace host {

struct ControlView {
  int id = 0;
  std::string kind;  // "button", "defbutton", "checkbox", "radio", "group", "static", "edit", "combo",
                     // "trackbar", "updown"
  std::u16string text;
  bool enabled = true;
  bool visible = true;
  bool readOnly = false;
  bool numberOnly = false;
  int check = 0;
  std::vector<std::u16string> entries;
  int selection = -1;
  int position = 0;
  int minimum = 0;
  int maximum = 0;
  DWORD style = 0;  // the template's window style (frames, multi-line edits, ...)
  RECT rect{};  // pixels, in the dialog's client area
};

// One modal dialog while the user has it in front of them. Every action is refused (false) when a person
// could not do it: the control is missing, hidden or disabled, or the dialog has ended.
class PLATFORM_API DialogSession {
 public:
  explicit DialogSession(window::Dialog* dialog);
  HWND Window() const;
  int TemplateId() const;
  std::u16string Caption() const;
  bool Ended() const;
  INT_PTR Result() const;

  std::vector<ControlView> Controls() const;
  bool Has(int id) const;
  ControlView Control(int id) const;  // id 0 when missing
  std::u16string Text(int id) const;
  bool Enabled(int id) const;
  bool Checked(int id) const;
  std::vector<std::u16string> Entries(int id) const;
  int Selection(int id) const;
  int Position(int id) const;
  // The painted surface, 0x00BBGGRR; the size is the dialog's in pixels.
  int Width() const;
  int Height() const;
  COLORREF Pixel(int x, int y) const;
  // The whole painted surface, row by row (background only when nothing has painted).
  std::vector<COLORREF> Surface() const;

  bool Click(int id);
  bool Focus(int id);
  // Types one character at a time into an edit (focusing it first); characters an edit refuses are dropped,
  // as they would be on screen. Returns false when nothing could be typed.
  bool Type(int id, const std::u16string& text);
  bool Clear(int id);                                   // select all and delete
  bool Replace(int id, const std::u16string& text);     // Clear then Type
  bool Leave();                                         // the focus leaves the focused control
  bool Pick(int id, int index);
  bool Pick(int id, const std::u16string& entry);
  bool Slide(int id, int position);
  bool Step(int id, int delta);  // up-down arrows, one step per unit of delta
  bool CloseBox();               // the caption's close box

 private:
  window::Dialog* dialog_;
};

struct SheetOptionView {
  std::u16string text;
  bool enabled = true;
  bool hidden = false;
};

struct SheetItemView {
  int index = 0;
  int level = 0;
  std::u16string name;
  std::string kind;  // "header", "2states", "list", "combo", "updown", "push", "trackbar", "edit", ...
  std::vector<SheetOptionView> options;
  int selection = 0;  // option index, or the number of an up-down
  int minimum = 0;
  int maximum = 0;
  bool enabled = true;
  bool hidden = false;
  std::u16string extPush;  // title of the extended push button, "" when none
  bool extPushEnabled = true;
};

// One property sheet of the common property sheet service.
class PLATFORM_API SheetSession {
 public:
  explicit SheetSession(window::Sheet* sheet);
  HWND Window() const;
  std::u16string Title() const;
  bool Ended() const;
  std::vector<SheetItemView> Items() const;
  int Find(const std::u16string& name) const;  // item index, -1 when missing
  SheetItemView Item(int index) const;

  bool Select(int item, int option);
  bool Select(int item, const std::u16string& option);
  bool SetNumber(int item, int value);
  bool Push(int item);     // push button items: runs its dialog or callback
  bool PushExt(int item);  // the extended push button of an item
  bool About();
  bool Apply();   // "Apply": the caller takes the items
  // Called after each "Apply" (not OK) once the caller has taken the items.
  void WhenApplied(std::function<void()> applied);
  bool Undo();    // "Undo" of the caller's page
  bool Revert();  // items back to their values at opening
  void Ok();      // apply and close with OK
  void Cancel();  // close without applying

 private:
  window::Sheet* sheet_;
};

struct FileDialogShown {
  bool open = true;  // the open dialog (the only one so far)
  std::u16string title;
  std::vector<std::pair<std::u16string, std::u16string>> filters;  // description, pattern
  std::u16string defaultExtension;
  std::u16string initialFile;
  DWORD maxChars = 0;
  DWORD flags = 0;
};

struct HelpShown {
  std::u16string file;
  UINT command = 0;
  DWORD_PTR data = 0;
  std::u16string topic;  // HH_DISPLAY_TOPIC with a topic given
  std::u16string path;   // where the help file is installed, "" when it is not
};

// The scripted user for dialogs, sheets, file dialogs and help besides message boxes. Each script
// entry is used by the next dialog (or sheet) that comes; when none is left the handler is asked; without
// either the dialog is closed with its close box and the sheet is cancelled.
class PLATFORM_API ScriptedWindowUser : public ScriptedUser {
 public:
  using DialogScript = std::function<void(DialogSession&)>;
  using SheetScript = std::function<void(SheetSession&)>;

  void PushDialog(DialogScript script);
  void SetDialogHandler(DialogScript handler);
  void PushSheet(SheetScript script);
  void SetSheetHandler(SheetScript handler);
  // Answers of file dialogs, in order; an empty optional cancels. Unscripted file dialogs are cancelled.
  void PushFile(const std::u16string& path);
  void PushFileCancel();

  struct DialogRecord {
    int templateId;
    std::u16string caption;
    INT_PTR result;
  };
  std::vector<DialogRecord> Dialogs() const;
  std::vector<FileDialogShown> FileDialogs() const;
  std::vector<HelpShown> HelpShownList() const;

  void RunDialog(DialogSession& dialog) override;
  void DialogEnded(DialogSession& dialog) override;
  void RunSheet(SheetSession& sheet) override;
  bool ChooseFile(const FileDialogShown& request, std::u16string* path) override;
  void ShowHelp(const HelpShown& help) override;

 private:
  mutable std::mutex windowMutex_;
  std::deque<DialogScript> dialogScripts_;
  DialogScript dialogHandler_;
  std::deque<SheetScript> sheetScripts_;
  SheetScript sheetHandler_;
  std::deque<std::pair<bool, std::u16string>> files_;
  std::vector<DialogRecord> dialogs_;
  std::vector<FileDialogShown> fileDialogs_;
  std::vector<HelpShown> help_;
};

// The sheet as a person reads it: one line per item with its options, the selection and disabled marks.
PLATFORM_API std::string SheetText(const SheetSession& sheet);
// Acts on the sheet from one command-line change: "ITEM=OPTION" (the option's text or position; the number of
// an up-down), "push:ITEM", "ext:ITEM", "apply", "undo", "revert", "about". ITEM is the item's name or
// position; names compare without regard to case and to "&".
PLATFORM_API bool ApplySheetChange(SheetSession& sheet, const std::string& change, std::string* error);

}  // namespace host

namespace host {

struct DocumentSheetRun {
  std::string before;  // the sheet as text when it opened
  std::string after;   // the sheet as text after the changes
  bool saved = false;  // the result became the printer's stored default
};

// Shows the document property sheet of a printer as an application does (the driver's user-interface
// library named by the printer's driver information, on the printer's stored settings), applies the changes
// in order (see ApplySheetChange) and closes it with OK; with `save` the result becomes the printer's
// default. On the first change that cannot be made the sheet is cancelled and false returned with the
// reason. Message boxes and dialogs still go to the installed user.
PLATFORM_API bool RunDocumentSheet(const std::string& printer, const std::vector<std::string>& changes, bool save,
                                   DocumentSheetRun* run, std::string* error);

enum class SheetKind { Document, Device };

struct PrinterSheetRun {
  bool missing = false;  // the driver's user-interface library has no such sheet
  bool shown = false;    // the sheet was put in front of the user
  bool ok = false;       // it closed with OK
  bool saved = false;    // (document sheet, save) its result became the printer's stored default
};

// Shows a printer's document sheet (on its stored settings) or device sheet as an application or the
// printers folder does, with the installed user in front of it. With `save`, a document sheet closed with
// OK becomes the printer's default. False with the reason when the sheet could not be shown or stored.
PLATFORM_API bool ShowPrinterSheet(const std::string& printer, SheetKind kind, bool save, PrinterSheetRun* run,
                                   std::string* error);

}  // namespace host

// The one front-end of the window system: what is in front of the person (sheets, dialogs, message boxes,
// file dialogs) as a plain snapshot, and the actions a person takes on it as short text commands. Text on a
// terminal, a script's transcript and pictures are renderings of the same snapshot; nothing here knows any
// particular dialog.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/user.h"
#include "host/window.h"
#include "win/types.h"

namespace host {

enum class FrontKind { Sheet, Dialog, MessageBox, FileDialog };

struct FrontControl {
  ControlView control;
  std::u16string label;  // the static text or group box that names the control ("" when none)
  int group = -1;        // index (in FrontView::controls) of the group box it sits in, -1 when none
};

// One thing in front of the person, as they would see it.
struct FrontView {
  FrontKind kind = FrontKind::Dialog;
  int depth = 0;  // 0 the outermost; nested dialogs stack above their parent
  std::u16string caption;
  bool ended = false;
  // Dialogs.
  int templateId = 0;
  std::vector<FrontControl> controls;  // template order
  int width = 0;                       // the client area and its painted surface, 0x00BBGGRR, row by row
  int height = 0;
  std::vector<COLORREF> surface;
  // Sheets.
  std::vector<SheetItemView> items;
  // Message boxes.
  std::u16string text;
  std::vector<int> buttons;  // IDOK, IDCANCEL, ... in their order on screen
  int defaultButton = 0;
  UINT boxType = 0;
  // File dialogs.
  FileDialogShown file;
};

PLATFORM_API FrontView ViewOf(const SheetSession& sheet);
PLATFORM_API FrontView ViewOf(const DialogSession& dialog);
PLATFORM_API FrontView ViewOf(const MessageBoxShown& box);
PLATFORM_API FrontView ViewOf(const FileDialogShown& file);

// The text a person reads: caption, then one line per item or control with its number, kind, label, value
// and state; radio buttons under their group; the painted surface summarised.
PLATFORM_API std::string FrontText(const FrontView& view);
// The commands that act on this kind of view, one per line.
PLATFORM_API std::string FrontCommands(FrontKind kind);
// A PNG picture of the view: controls from their rectangles over the painted surface; sheets as their item
// list. The bytes of the file (empty when it cannot be drawn), and the file written, false with a reason when
// it cannot be.
PLATFORM_API std::vector<unsigned char> FrontPicture(const FrontView& view);
// A dialog's painted surface alone, as a PNG file (empty for other views or when there is none).
PLATFORM_API std::vector<unsigned char> SurfacePicture(const FrontView& view);
PLATFORM_API bool SaveFrontPicture(const FrontView& view, const std::string& path, std::string* error);

// Where a front-end's commands come from: a script, a terminal, later a web page. Next is asked whenever the
// person may act; false ends the commands (then everything open ends as with "quit").
class PLATFORM_API CommandSource {
 public:
  virtual ~CommandSource();
  virtual bool Next(const FrontView& front, std::string* command) = 0;
  // Whether a refused action ends the run (scripts) or is only reported (a person at a terminal).
  virtual bool StopOnRefusal() const { return true; }
  // Whether each command is repeated in the transcript (a terminal already shows what was typed).
  virtual bool Echo() const { return true; }
};

// What the front-end shows goes to its outputs: text on a stream, pictures into a folder, ...
class PLATFORM_API FrontOutput {
 public:
  virtual ~FrontOutput();
  // The view came to the front, or changed after an action.
  virtual void Show(const FrontView& view) {}
  // A line of the transcript: the command taken, what it did or why it was refused, notes.
  virtual void Say(const std::string& line) {}
};

// Prints views and lines to a stream (a terminal or a transcript).
class PLATFORM_API TextOutput : public FrontOutput {
 public:
  explicit TextOutput(std::FILE* out);
  void Show(const FrontView& view) override;
  void Say(const std::string& line) override;

 private:
  std::FILE* out_;
};

// Saves a picture of every view shown into a folder: NNN-kind-caption.png.
class PLATFORM_API PictureOutput : public FrontOutput {
 public:
  explicit PictureOutput(std::string folder);
  void Show(const FrontView& view) override;
  const std::vector<std::string>& Saved() const { return saved_; }
  const std::string& Error() const { return error_; }

 private:
  std::string folder_;
  int count_ = 0;
  std::vector<std::string> saved_;
  std::string error_;
};

// Commands from a list, in order.
class PLATFORM_API ScriptSource : public CommandSource {
 public:
  explicit ScriptSource(std::vector<std::string> commands);
  bool Next(const FrontView& front, std::string* command) override;

 private:
  std::vector<std::string> commands_;
  std::size_t next_ = 0;
};

// Commands typed at a terminal: a prompt, then one line; Ctrl-D ends.
class PLATFORM_API TerminalSource : public CommandSource {
 public:
  TerminalSource(std::FILE* in, std::FILE* out);
  bool Next(const FrontView& front, std::string* command) override;
  bool StopOnRefusal() const override { return false; }
  // Lines read from a pipe are not on screen: they are repeated, as a script's are.
  bool Echo() const override;

 private:
  std::FILE* in_;
  std::FILE* out_;
};

// The installed user that puts every sheet, dialog, message box and file dialog in front of the person and
// works it with the commands of its source. Nested dialogs stack: the innermost one takes the commands and,
// once it ends, its parent does again.
class PLATFORM_API FrontEnd : public User {
 public:
  explicit FrontEnd(CommandSource* source);
  void AddOutput(FrontOutput* output);

  int ShowMessageBox(const MessageBoxShown& box) override;
  void RunDialog(DialogSession& dialog) override;
  void DialogEnded(DialogSession& dialog) override;
  void RunSheet(SheetSession& sheet) override;
  bool ChooseFile(const FileDialogShown& request, std::u16string* path) override;
  void ShowHelp(const HelpShown& help) override;

  // An action was refused while the source stops on refusals (the rest was then ended as with "quit").
  bool Refused() const { return refused_; }
  const std::string& RefusalReason() const { return refusal_; }
  // Whether the commands ran out (or "quit" was given) with something still open.
  bool Quit() const { return quitting_; }
  int DialogsShown() const { return dialogs_; }

  struct Frame;

 private:
  void Work(Frame& frame);
  bool NextCommand(const Frame& frame, std::string* line);
  void Say(const std::string& line);
  void Show(Frame& frame, bool always);

  CommandSource* source_;
  std::vector<FrontOutput*> outputs_;
  // Each thread stacks its own frames; a box another thread shows while this one waits inside an action
  // (a printer request, say) takes the next command, so neither waits for the other. The source and the
  // outputs are used by one thread at a time.
  std::recursive_mutex sourceMutex_;
  std::recursive_mutex outputMutex_;
  std::atomic<bool> quitting_{false};
  std::atomic<bool> refused_{false};
  std::string refusal_;
  std::atomic<int> dialogs_{0};
  std::atomic<int> frames_{0};  // everything ever put in front
};

// Splits a command line into words: blanks separate, double quotes keep blanks, \" is a quote.
PLATFORM_API std::vector<std::string> CommandWords(const std::string& line);

}  // namespace host

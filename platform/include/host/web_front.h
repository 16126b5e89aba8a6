// The front-end worked from web pages. A page posts one action at a time; the request waits until the
// front-end has taken it and asks for the next one (or everything has ended) and answers with what is in
// front now: the stack of views, outermost first, as HTML. Like the terminal, nothing here knows any dialog.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "host/front_end.h"

namespace host {

// What a page shows: the views in front, the lines the last action said, whether it all ended.
struct WebState {
  std::vector<FrontView> stack;   // outermost first; the last one takes the actions
  std::vector<std::string> said;  // transcript of the last action ("refused: ..." when it was refused)
  bool ended = false;             // everything closed: nothing takes actions any more
  bool busy = false;              // the last action is still running (a printer request, say)
  std::uint64_t revision = 0;     // changes whenever the front does (pictures are asked by it)
};

class PLATFORM_API WebSource : public CommandSource, public FrontOutput {
 public:
  // Posts `command` (empty: only looks) and waits up to `waitMs` (real time) until the front-end has taken
  // it and comes back for the next one. A command posted while the last one still runs is dropped, with a
  // line that says so.
  WebState Act(const std::string& command, int waitMs);
  WebState Look() const;
  // Everything open ends as a person who walks away ends it ("quit"), now or as soon as the front-end asks.
  void Quit();
  // The run that showed the views is over: nothing more will ask for commands.
  void Ended(const std::string& outcome);

  bool Next(const FrontView& front, std::string* command) override;
  bool StopOnRefusal() const override { return false; }
  void Show(const FrontView& view) override;
  void Say(const std::string& line) override;

 private:
  WebState StateLocked() const;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<FrontView> stack_;
  std::vector<std::string> said_;
  std::string pending_;
  bool posted_ = false;
  bool waiting_ = false;  // the front-end waits in Next for a command
  bool quit_ = false;
  bool ended_ = false;
  std::uint64_t asks_ = 0;  // how often the front-end came for a command
  std::uint64_t revision_ = 0;
};

// The command a page's action stands for, from its verb, the control or item it targets and its value;
// false (with the reason) for anything a page cannot send. Verbs: the front-end's own words (click, check,
// uncheck, pick, type, add, slide, up, down, focus, leave, close, push, ext, apply, undo, revert, about, ok,
// cancel, file, and a message box's buttons), "set" for a sheet item (target=value) and "answer" for a box.
PLATFORM_API bool WebCommand(const std::string& verb, const std::string& target, const std::string& value,
                             std::string* command, std::string* why);

// The HTML of the views (without the page around it): each view a window at its own layer, dialogs with
// their controls at their places over the painted surface, the views under the last one covered as modal
// layers; the last action's lines under it. Each action sets the form fields "verb", "target" and "value"
// and submits the form that holds them. pictureUrl(layer) is the address of that layer's surface picture.
PLATFORM_API std::string WebHtml(const WebState& state, const std::string& pictureUrlPrefix);

}  // namespace host

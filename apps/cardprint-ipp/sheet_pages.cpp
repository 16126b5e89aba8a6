/*
 * Serves the driver's property sheets as web pages, with one sheet open at a time in the whole
 * application. Open starts a thread that runs the sheet; SheetRouter sends that thread's dialogs
 * to the web front-end and those of other threads to the user installed before. SheetPage turns a
 * posted form into a command, hands it to the sheet's source, waits for the resulting state and
 * draws it with Page, while SheetPicture serves the layers. A finished sheet stays until another
 * replaces it, so its outcome can still be read.
 */
#include "sheet_pages.h"

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "host/web_front.h"
#include "host/window.h"
#include "platform_printers.h"

namespace cardipp {
namespace {

constexpr const char* kPagePath = "/card-sheets";
constexpr const char* kPicturePath = "/card-sheets/picture";
// How long a request waits for its action before the page shows it still running (and reloads itself).
constexpr int kActionWaitMs = 20000;

// The open sheet's thread goes to its front-end; every other thread to the user installed before.
class SheetRouter : public host::User {
 public:
  host::User* others = nullptr;

  // Must run on the sheet's own thread, because the caller's id is what For compares.
  void Begin(host::User* front) {
    std::lock_guard<std::mutex> lock(mutex_);
    front_ = front;
    thread_ = std::this_thread::get_id();
  }
  void End() {
    std::lock_guard<std::mutex> lock(mutex_);
    front_ = nullptr;
  }

  int ShowMessageBox(const host::MessageBoxShown& box) override { return For()->ShowMessageBox(box); }
  void MessageBoxRemoved(const host::MessageBoxShown& box) override { For()->MessageBoxRemoved(box); }
  void RunDialog(host::DialogSession& dialog) override { For()->RunDialog(dialog); }
  void DialogEnded(host::DialogSession& dialog) override { For()->DialogEnded(dialog); }
  void RunSheet(host::SheetSession& sheet) override { For()->RunSheet(sheet); }
  bool ChooseFile(const host::FileDialogShown& request, std::u16string* path) override {
    return For()->ChooseFile(request, path);
  }
  void ShowHelp(const host::HelpShown& help) override { For()->ShowHelp(help); }

 private:
  host::User* For() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The lock covers the choice alone; the call on the result runs without it, so a sheet waiting
    // for its person does not hold up messages of print jobs. The front-end cannot vanish
    // meanwhile, since End runs on the same thread after the sheet returns.
    if (front_ != nullptr && std::this_thread::get_id() == thread_) return front_;
    return others != nullptr ? others : &nobody_;
  }
  std::mutex mutex_;
  host::User* front_ = nullptr;
  std::thread::id thread_;
  // Before anything is installed: boxes take their default answer.
  struct Nobody : host::User {
    int ShowMessageBox(const host::MessageBoxShown& box) override { return host::DefaultAnswer(box.type); }
  } nobody_;
};

SheetRouter router;

const char* KindWord(host::SheetKind kind) { return kind == host::SheetKind::Document ? "document" : "device"; }
const char* Title(host::SheetKind kind) {
  return kind == host::SheetKind::Document ? "Card Printing Defaults" : "Card Printer Device";
}

// The one sheet open in the application, on its own thread.
struct OpenSheet {
  int printerId = 0;
  std::string printer;
  host::SheetKind kind = host::SheetKind::Document;
  // Declared before front, which takes its address on construction.
  host::WebSource source;
  host::FrontEnd front{&source};
  // Has to be joined before the object goes: destroying a joinable std::thread ends the process.
  std::thread thread;
  // Atomic because the sheet's thread sets it without openMutex.
  std::atomic<bool> done{false};

  void Run() {
    front.AddOutput(&source);
    // Set before the sheet is shown, so its first dialog already reaches the web page.
    router.Begin(&front);
    host::PrinterSheetRun run;
    std::string error;
    const bool ok = host::ShowPrinterSheet(printer, kind, kind == host::SheetKind::Document, &run, &error);
    router.End();
    std::string outcome;
    if (!ok) {
      outcome = "refused: the sheet could not be shown or stored: " + error;
    } else if (kind == host::SheetKind::Document && run.saved) {
      outcome = "The settings are the printer's defaults for new jobs.";
    } else {
      outcome = run.ok ? "The sheet closed." : "The sheet was cancelled.";
    }
    // The outcome is stored before done is set, so a request that sees done finds it. Setting done
    // is the last use Run makes of the object.
    source.Ended(outcome);
    done = true;
  }
};

std::mutex openMutex;
// Shared so that a request waiting outside the lock keeps its sheet when another replaces it.
std::shared_ptr<OpenSheet> openSheet;
std::mutex linksMutex;
std::set<int> linked;

// The sheet of that printer and kind when it is the open one (finished or not).
std::shared_ptr<OpenSheet> Find(int printerId, host::SheetKind kind) {
  if (openSheet && openSheet->printerId == printerId && openSheet->kind == kind) return openSheet;
  return nullptr;
}

bool Busy() { return openSheet && !openSheet->done; }

// Called with openMutex held. Run sets done as its last step, so the join is short.
void Reap() {
  if (openSheet && openSheet->done) {
    if (openSheet->thread.joinable()) openSheet->thread.join();
  }
}

// Opens the sheet unless another one is open. The reason when not.
bool Open(pappl_printer_t* printer, host::SheetKind kind, std::string* why) {
  if (Busy()) {
    *why = "refused: another sheet is open (" + openSheet->printer + ", " + KindWord(openSheet->kind) + ")";
    return false;
  }
  // Comes before Reap and the new sheet, so a failure leaves the finished sheet and its outcome in
  // place.
  if (!EnsurePlatformPrinter(printer, why)) return false;
  Reap();
  openSheet = std::make_shared<OpenSheet>();
  openSheet->printerId = papplPrinterGetID(printer);
  openSheet->printer = papplPrinterGetName(printer);
  openSheet->kind = kind;
  OpenSheet* sheet = openSheet.get();
  // Started after the fields are filled, as Run reads them without a lock. It holds a plain
  // pointer: a shared one could make the sheet's own thread the last owner, which would then
  // destroy its std::thread while still joinable.
  sheet->thread = std::thread([sheet] { sheet->Run(); });
  return true;
}

// "printer=ID&sheet=document|device&layer=N" from the request's query.
std::string QueryValue(const char* query, const std::string& name) {
  const std::string q = query != nullptr ? query : "";
  std::size_t start = 0;
  while (start <= q.size()) {
    std::size_t end = q.find('&', start);
    if (end == std::string::npos) end = q.size();
    const std::string pair = q.substr(start, end - start);
    // Compared with the equals sign, so "sheets=x" is no match for sheet. For
    // "printer=3&sheet=device" the second turn returns "device"; the first match wins and the
    // value is not percent-decoded.
    if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
    start = end + 1;
  }
  return "";
}

struct Target {
  pappl_printer_t* printer = nullptr;
  host::SheetKind kind = host::SheetKind::Document;
  std::string query;
};

bool FindTarget(pappl_client_t* client, Target* target) {
  const char* query = papplClientGetOptions(client);
  const std::string id = QueryValue(query, "printer");
  const std::string sheet = QueryValue(query, "sheet");
  // Nine digits at most keep std::stoi from throwing: 999999999 fits an int.
  if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos || id.size() > 9) return false;
  if (sheet != "document" && sheet != "device") return false;
  target->printer = papplSystemFindPrinter(papplClientGetSystem(client), nullptr, std::stoi(id), nullptr);
  target->kind = sheet == "document" ? host::SheetKind::Document : host::SheetKind::Device;
  // Rebuilt from the checked values, so the form and the picture links carry nothing else of the
  // request.
  target->query = "printer=" + id + "&sheet=" + sheet;
  return target->printer != nullptr;
}

std::string Option(int count, cups_option_t* form, const char* name) {
  const char* value = cupsGetOption(name, count, form);
  return value != nullptr ? value : "";
}

void Page(pappl_client_t* client, const Target& target, const host::WebState& state, bool mine,
          const std::string& notice) {
  papplClientHTMLPrinterHeader(client, target.printer, Title(target.kind), state.busy ? 2 : 0, nullptr, nullptr);
  const std::string action = std::string(kPagePath) + "?" + target.query;
  papplClientHTMLPuts(client, "<div class=\"row\"><div class=\"col-12\">");
  papplClientHTMLStartForm(client, action.c_str(), true);
  if (!notice.empty()) papplClientHTMLPrintf(client, "<p class=\"fe-notice\" role=\"alert\">%s</p>", notice.c_str());
  if (mine && !state.ended) {
    const std::string picture = std::string(kPicturePath) + "?" + target.query + "&";
    papplClientHTMLPuts(client, host::WebHtml(state, picture).c_str());
    papplClientHTMLPuts(client, "<p><button type=\"button\" onclick=\"fe(this,'quit','','')\">Close without "
                                "changes</button></p>");
  } else {
    // An ended sheet's state is still drawn, above the button that opens a new one.
    if (mine) papplClientHTMLPuts(client, host::WebHtml(state, "").c_str());
    else papplClientHTMLPuts(client, host::WebHtml(host::WebState{}, "").c_str());
    if (Busy()) {
      papplClientHTMLPrintf(client, "<p>The %s sheet of %s is open in another page.</p>", KindWord(openSheet->kind),
                            openSheet->printer.c_str());
      papplClientHTMLPuts(client, "<p><button type=\"button\" onclick=\"fe(this,'quit','','')\">Close it</button></p>");
    } else {
      papplClientHTMLPrintf(client, "<p><button type=\"button\" onclick=\"fe(this,'open','','')\">Open the %s "
                                    "sheet</button></p>", KindWord(target.kind));
    }
  }
  papplClientHTMLPuts(client, "</form></div></div>");
  papplClientHTMLPrinterFooter(client);
}

// The file a person uploaded in a file dialog: PAPPL keeps it in a file of its own.
std::string Uploaded(int count, cups_option_t* form) {
  const std::string path = Option(count, form, "upload");
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
  return path;
}

bool SheetPage(pappl_client_t* client, void*) {
  // PAPPL has already answered a client it does not authorise, so the request counts as handled.
  if (!papplClientHTMLAuthorize(client)) return true;
  Target target;
  if (!FindTarget(client, &target)) {
    papplClientRespond(client, HTTP_STATUS_NOT_FOUND, nullptr, nullptr, 0, 0);
    return true;
  }
  std::string notice;
  std::string command;
  bool quit = false;
  bool open = false;
  if (papplClientGetMethod(client) == HTTP_STATE_POST) {
    cups_option_t* form = nullptr;
    const int count = papplClientGetForm(client, &form);
    if (count == 0 || !papplClientIsValidForm(client, count, form)) {
      notice = "Invalid form submission.";
    } else {
      const std::string verb = Option(count, form, "verb");
      const std::string upload = Uploaded(count, form);
      std::string why;
      if (verb == "quit") {
        quit = true;
      } else if (verb == "open") {
        open = true;
      } else if (verb == "file" && !upload.empty()) {
        command = "file \"" + upload + "\"";
      } else if (!host::WebCommand(verb, Option(count, form, "target"), Option(count, form, "value"), &command, &why)) {
        notice = why;
      }
    }
    cupsFreeOptions(count, form);
  }
  host::WebState state;
  bool mine = false;
  {
    std::unique_lock<std::mutex> lock(openMutex);
    // Aimed at the open sheet whichever printer it belongs to, as the page of another printer
    // offers to close it too.
    if (quit && Busy()) openSheet->source.Quit();
    const int id = papplPrinterGetID(target.printer);
    // A sheet still running is not opened again; the request then waits for its state like any
    // action.
    if (open && (Find(id, target.kind) == nullptr || Find(id, target.kind)->done)) {
      // Once refused, the request has no action to wait for and gets the short wait.
      if (!Open(target.printer, target.kind, &notice)) open = false;
    }
    // Null when no sheet or another one is open; state then stays empty, and Page offers to open
    // or close instead.
    std::shared_ptr<OpenSheet> sheet = Find(id, target.kind);
    mine = sheet != nullptr;
    lock.unlock();
    // The wait is outside the lock: another page may look meanwhile.
    if (sheet) state = sheet->source.Act(command, quit || open || !command.empty() ? kActionWaitMs : 2000);
  }
  Page(client, target, state, mine, notice);
  return true;
}

bool SheetPicture(pappl_client_t* client, void*) {
  if (!papplClientHTMLAuthorize(client)) return true;
  Target target;
  const std::string layer = QueryValue(papplClientGetOptions(client), "layer");
  std::vector<unsigned char> png;
  if (FindTarget(client, &target) && !layer.empty() && layer.size() < 4 &&
      layer.find_first_not_of("0123456789") == std::string::npos) {
    std::lock_guard<std::mutex> lock(openMutex);
    if (std::shared_ptr<OpenSheet> sheet = Find(papplPrinterGetID(target.printer), target.kind)) {
      const host::WebState state = sheet->source.Look();
      const std::size_t index = static_cast<std::size_t>(std::stoi(layer));
      // A layer past the stack leaves png empty, which gives the not-found answer below.
      if (index < state.stack.size()) png = host::SurfacePicture(state.stack[index]);
    }
  }
  if (png.empty()) {
    papplClientRespond(client, HTTP_STATUS_NOT_FOUND, nullptr, nullptr, 0, 0);
    return true;
  }
  if (papplClientRespond(client, HTTP_STATUS_OK, nullptr, "image/png", 0, png.size()))
    httpWrite2(papplClientGetHTTP(client), reinterpret_cast<const char*>(png.data()), png.size());
  return true;
}

void LinkPrinter(pappl_printer_t* printer, void*) { AddSheetLinks(printer); }

}  // namespace

host::User* SheetPagesUser(host::User* others) {
  router.others = others;
  return &router;
}

void AddSheetPages(pappl_system_t* system) {
  papplSystemAddResourceCallback(system, kPagePath, "text/html", SheetPage, nullptr);
  papplSystemAddResourceCallback(system, kPicturePath, "image/png", SheetPicture, nullptr);
  // Covers printers that exist already; those created later get their links from the creation
  // callback.
  papplSystemIteratePrinters(system, LinkPrinter, nullptr);
}

void AddSheetLinks(pappl_printer_t* printer) {
  const int id = papplPrinterGetID(printer);
  {
    std::lock_guard<std::mutex> lock(linksMutex);
    // A printer may come both from the creation callback and from LinkPrinter; the set lets its
    // links be added once.
    if (!linked.insert(id).second) return;
  }
  for (host::SheetKind kind : {host::SheetKind::Document, host::SheetKind::Device}) {
    const std::string path = std::string(kPagePath) + "?printer=" + std::to_string(id) + "&sheet=" + KindWord(kind);
    papplPrinterAddLink(printer, Title(kind), path.c_str(), PAPPL_LOPTIONS_PRINTER | PAPPL_LOPTIONS_NAVIGATION);
  }
}

void CloseSheetPages() {
  std::unique_lock<std::mutex> lock(openMutex);
  if (!openSheet) return;
  // Without this the join below could wait for a person to close the sheet.
  openSheet->source.Quit();
  // Moved out under the lock, so that Reap in a late request finds nothing to join while this one
  // waits unlocked.
  std::thread thread = std::move(openSheet->thread);
  lock.unlock();
  if (thread.joinable()) thread.join();
  lock.lock();
  // Dropped only after the join, because Run works on the object through a plain pointer.
  openSheet.reset();
}

}  // namespace cardipp

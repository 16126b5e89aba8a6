#include "unprintable_formats.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace cardipp {
namespace {

// PAPPL tells of a job's events while it holds the locks of the job and its printer, so the job is looked at
// and told why from a thread of our own.
class Teller {
 public:
  ~Teller() { Stop(); }

  void Start(pappl_system_t* system) {
    std::lock_guard<std::mutex> lock(mutex_);
    system_ = system;
    stopping_ = false;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void Add(int printerId, int jobId) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.emplace_back(printerId, jobId);
    }
    wake_.notify_all();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      const auto [printerId, jobId] = jobs_.front();
      jobs_.pop_front();
      lock.unlock();
      Tell(printerId, jobId);
      lock.lock();
    }
  }
  // The job is not cancelled: PAPPL 1.3 leaves a job cancelled while its document is still arriving pending
  // for ever, and it aborts this one itself as soon as it finds nothing to print it with.
  void Tell(int printerId, int jobId) {
    pappl_printer_t* printer = papplSystemFindPrinter(system_, nullptr, printerId, nullptr);
    pappl_job_t* job = printer != nullptr ? papplPrinterFindJob(printer, jobId) : nullptr;
    const char* format = job != nullptr ? papplJobGetFormat(job) : nullptr;
    if (format == nullptr || papplJobGetState(job) == IPP_JSTATE_COMPLETED ||
        (papplJobGetReasons(job) & PAPPL_JREASON_DOCUMENT_FORMAT_ERROR) != 0 || FormatPrintable(printer, format))
      return;
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "The format %s cannot be printed.", format);
    papplJobSetMessage(job, "%s", UnprintableFormatMessage(format).c_str());
    papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<int, int>> jobs_;
  pappl_system_t* system_ = nullptr;
  bool stopping_ = false;
  std::thread thread_;
};

Teller& TheTeller() {
  static Teller teller;
  return teller;
}

// A Print-Job names its format when the job is made; a Send-Document after Create-Job, when the job's state
// changes as its document arrives. Only lock-free getters here: the job is judged on the teller's thread.
void NoteJob(pappl_system_t*, pappl_printer_t* printer, pappl_job_t* job, pappl_event_t event, void*) {
  if ((event & (PAPPL_EVENT_JOB_CREATED | PAPPL_EVENT_JOB_STATE_CHANGED)) == 0 || printer == nullptr || job == nullptr)
    return;
  if (papplJobGetFormat(job) == nullptr || papplJobIsCanceled(job)) return;
  TheTeller().Add(papplPrinterGetID(printer), papplJobGetID(job));
}

}  // namespace

bool FormatPrintable(pappl_printer_t* printer, const char* format) {
  ipp_t* attrs = papplPrinterGetDriverAttributes(printer);
  const bool printable =
      ippContainsString(ippFindAttribute(attrs, "document-format-supported", IPP_TAG_MIMETYPE), format) != 0;
  ippDelete(attrs);
  return printable;
}

std::string UnprintableFormatMessage(const char* format) {
  return std::string("The document format ") + format +
         " cannot be printed: the card printer takes PNG or JPEG pictures and PWG or Apple rasters.";
}

void ExplainUnprintableJobs(pappl_system_t* system) {
  TheTeller().Start(system);
  papplSystemSetEventCallback(system, NoteJob, nullptr);
}

void StopExplainingUnprintableJobs() { TheTeller().Stop(); }

}  // namespace cardipp

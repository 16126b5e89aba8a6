// The subcommands; each returns the process exit status and reports on stdout and stderr.
#pragma once

#include "command_options.h"

namespace cardprint {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the operation failed (printer, job, file)
inline constexpr int kExitUsage = 2;    // bad command line, document or data file
inline constexpr int kExitCancelled = 3;  // the job was cancelled at a printer error

int RunPrint(const CommonOptions& common, const PrintOptions& options);
int RunStream(const CommonOptions& common, const StreamOptions& options);
int RunDecode(const CommonOptions& common, const DecodeOptions& options);
int RunPreview(const CommonOptions& common, const PreviewOptions& options);
int RunRequest(const CommonOptions& common, const RequestOptions& options);
int RunStatus(const CommonOptions& common, const StatusOptions& options);
int RunSettings(const CommonOptions& common, const SettingsOptions& options);
int RunProperties(const CommonOptions& common, const SheetOptions& options);
int RunJobs(const CommonOptions& common, const JobsOptions& options);
int RunPrinters(const CommonOptions& common, const PrintersOptions& options);
int RunPrinter(const CommonOptions& common, const PrinterOptions& options);

}  // namespace cardprint

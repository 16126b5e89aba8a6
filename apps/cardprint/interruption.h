// Ctrl-C (or SIGTERM) while a job is on its way: the first one asks the command to cancel its job, so no
// job is left behind in the queue to be printed by the next program; a second one ends the program.
#pragma once

namespace cardprint {

// Installs the handlers for the length of the process.
void CatchInterruptions();
// An interruption has been asked for.
bool Interrupted();

}  // namespace cardprint

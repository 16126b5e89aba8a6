// The printer application's system: its state folder (PAPPL's state, the spool and the platform's system
// root side by side), the listeners, the driver, the platform's spooler and the user that answers the
// monitor's messages.
#pragma once

#include <pappl/pappl.h>

#include <string>

namespace cardipp {

inline constexpr const char* kBaseName = "cardprint-ipp";
inline constexpr const char* kVersion = "1.0.0";
inline constexpr const char* kStateVariable = "CARDPRINT_IPP_STATE";

// The state folder: the "state-directory" option, else $CARDPRINT_IPP_STATE, else the per-user state folder.
std::string StateDirectory(int numOptions, cups_option_t* options);

// Creates the system from "-o" options: state-directory, server-name, server-port, listen-hostname,
// log-file, log-level, domain-socket (a path, or "none"), tls (true or false), clock-scale. Null on failure,
// with the reason on stderr.
pappl_system_t* CreateCardSystem(int numOptions, cups_option_t* options, void* data);

// `cardprint-ipp server [-o NAME=VALUE]...`: runs until shut down. The process exit status.
int RunServer(int numOptions, cups_option_t* options);

}  // namespace cardipp

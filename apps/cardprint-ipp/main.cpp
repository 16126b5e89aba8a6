// cardprint-ipp: the card printers as an IPP Everywhere printer application. "server" runs it; the other
// sub-commands (add, devices, drivers, jobs, modify, printers, status, submit, cancel, shutdown, ...) are
// PAPPL's clients of a running server.
#include <pappl/pappl.h>

#include <cstring>

#include "card_driver.h"
#include "device_schemes.h"
#include "server.h"

namespace {


// Options of the server sub-command, as PAPPL's sub-commands take them: "-o NAME=VALUE" and "-oNAME=VALUE".
int ParseServerOptions(int argc, char* argv[], cups_option_t** options) {
  int count = 0;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      count = cupsParseOptions(argv[++i], count, options);
    } else if (std::strncmp(argv[i], "-o", 2) == 0) {
      count = cupsParseOptions(argv[i] + 2, count, options);
    } else {
      std::fprintf(stderr, "cardprint-ipp: server: unknown argument \"%s\"; use -o NAME=VALUE\n", argv[i]);
      cupsFreeOptions(count, *options);
      return -1;
    }
  }
  return count;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc >= 2 && std::strcmp(argv[1], "server") == 0) {
    cups_option_t* options = nullptr;
    const int count = ParseServerOptions(argc, argv, &options);
    if (count < 0) return 2;
    const int status = cardipp::RunServer(count, options);
    cupsFreeOptions(count, options);
    return status;
  }
  cardipp::RegisterDeviceSchemes();
  return papplMainloop(argc, argv, cardipp::kVersion, nullptr, cardipp::kCardDriverCount, cardipp::CardDrivers(), nullptr, cardipp::DriverCallback, nullptr,
                       nullptr, cardipp::CreateCardSystem, nullptr, nullptr);
}

// The command line of "cardprint properties document|device": the sheet's commands in the order given,
// whichever option gave them.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "command_options.h"

namespace cardprint {

struct PropertiesCommand {
  CLI::App* document = nullptr;
  CLI::App* device = nullptr;
  // Per subcommand: the options that give commands, and the file of --script.
  struct Options {
    CLI::Option* select = nullptr;
    CLI::Option* push = nullptr;
    CLI::Option* ext = nullptr;
    CLI::Option* run = nullptr;  // --do
    CLI::Option* script = nullptr;
  } documentOptions, deviceOptions;
  bool Chosen() const { return document->parsed() || device->parsed(); }
};

PropertiesCommand AddPropertiesCommand(CLI::App& app, SheetOptions& sheet);
// Gathers the commands into sheet.commands; false with the reason when one of them is malformed.
bool TakeSheetCommands(const PropertiesCommand& command, SheetOptions& sheet, std::string* error);

}  // namespace cardprint

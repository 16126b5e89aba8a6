/*
 * Declares the options of the two sheet subcommands and, once parsing is done, turns what was
 * given into one ordered command list. AddPropertiesCommand must run before the parse and
 * TakeSheetCommands after it, because the second reads the parse state through the option pointers
 * the first one kept. Both subcommands write into the same SheetOptions, which works because a
 * single run picks just one of them. Values of the command-giving options stay inside CLI11 until
 * they are gathered, since separate vectors would lose the order between different options.
 */
#include "properties_options.h"

#include <map>

#include "sheet_changes.h"
#include "sheet_commands.h"

namespace cardprint {
namespace {

// The options both sheets take. The lists are read back in command-line order by TakeSheetCommands.
PropertiesCommand::Options AddSheetOptions(CLI::App* command, SheetOptions& sheet) {
  PropertiesCommand::Options o;
  command->add_option("--printer", sheet.printer, "printer name (default: the default printer)");
  // Each occurrence takes exactly one value, so a word after it is not swallowed as a second one,
  // and TakeAll keeps the values of repeated occurrences. The gathering loop relies on both: the
  // nth occurrence must match the nth result.
  o.select = command->add_option("--select", "choose an option: its text or position; a number for Copies")
                 ->type_name("ITEM=OPTION")
                 ->allow_extra_args(false)
                 ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  o.push = command->add_option("--push", "press a push button item (its dialog opens)")
               ->type_name("ITEM")
               ->allow_extra_args(false)
                 ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  o.ext = command->add_option("--ext", "press the button beside an item, e.g. --ext Ribbon for \"Ribbon Info\"")
              ->type_name("ITEM")
              ->allow_extra_args(false)
                 ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  o.run = command
              ->add_option("--do", "a command for whatever is in front (sheet, dialog, message box, file dialog); "
                                   "repeatable, in order; \"help\" lists them")
              ->type_name("COMMAND")
              ->allow_extra_args(false)
                 ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  o.script = command->add_option("--script", "the commands of a file, one a line (# starts a comment)")
                 ->type_name("FILE")
                 ->allow_extra_args(false)
                 ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_flag("--interactive,-i", sheet.interactive,
                    "after the given commands, read more from the terminal (the default on a terminal without commands)");
  command->add_option("--pictures", sheet.pictures, "save a PNG of every sheet and dialog as it is shown")
      ->type_name("DIR");
  return o;
}

}  // namespace

PropertiesCommand AddPropertiesCommand(CLI::App& app, SheetOptions& sheet) {
  PropertiesCommand p;
  auto* properties = app.add_subcommand("properties", "a printer's property sheets and their dialogs, as text, by "
                                                      "commands, on a terminal or from a script");
  // Exactly one subcommand has to be named, so a sheet that was not parsed as the device sheet can
  // be taken as the document sheet later.
  properties->require_subcommand(1);
  p.document = properties->add_subcommand(
      "document", "the document sheet: show it, run the commands in the order given, --apply stores the result");
  p.documentOptions = AddSheetOptions(p.document, sheet);
  p.document->add_flag("--apply", sheet.apply, "store the result as the printer's default settings");
  p.device = properties->add_subcommand("device", "the device sheet with the printer tools");
  p.deviceOptions = AddSheetOptions(p.device, sheet);
  return p;
}

bool TakeSheetCommands(const PropertiesCommand& command, SheetOptions& sheet, std::string* error) {
  sheet.device = command.device->parsed();
  const CLI::App* app = sheet.device ? command.device : command.document;
  const PropertiesCommand::Options& o = sheet.device ? command.deviceOptions : command.documentOptions;
  // Counts how often each option has been met so far. For "--select A=1 --push B --select C=2" the
  // parse order is select, push, select, and the indexes are 0, 0 and 1, which gives A=1, B, C=2.
  std::map<const CLI::Option*, std::size_t> used;
  for (const CLI::Option* option : app->parse_order()) {
    const std::size_t index = used[option]++;
    if (index >= option->results().size()) continue;
    const std::string& value = option->results()[index];
    if (option == o.run) {
      sheet.commands.push_back(value);
      // A single --do or --script switches the whole run out of short-form mode, even when
      // --select or --push are given too.
      sheet.shortFormsOnly = false;
      continue;
    }
    if (option == o.script) {
      if (!ReadScript(value, &sheet.commands, error)) return false;
      sheet.shortFormsOnly = false;
      continue;
    }
    SheetAction action;
    if (option == o.select) {
      action = SheetAction::Select;
    } else if (option == o.push) {
      action = SheetAction::Push;
    } else if (option == o.ext) {
      action = SheetAction::Ext;
    } else {
      // Options such as --printer also appear in the parse order but give no command.
      continue;
    }
    std::string change;
    // On failure, the commands gathered before the malformed one remain in sheet.commands, so the
    // list is usable only after a true return.
    if (!SheetChangeText(action, value, &change, error)) return false;
    sheet.commands.push_back(change);
  }
  return true;
}

}  // namespace cardprint

/*
 * Checks the two text interfaces to the printer's state: the key=value form that is written and
 * read back, and the control lines that are answered with a reply and a success flag. Printer
 * state and faults are separate structures, but both share one set of field names and one text
 * form. Replies and usage messages are compared word for word, so a change of wording has to be
 * made here as well.
 */
#include <gtest/gtest.h>

#include "virtual_printer/control.h"
#include "virtual_printer/state.h"

namespace {

TEST(StateFields, TextFormRoundTripsEveryField) {
  vprinter::PrinterState state;
  vprinter::Faults faults;
  std::string error;
  ASSERT_TRUE(vprinter::SetStateField(&state, &faults, "model", "Tessel 3600 V2.00 0iB", &error)) << error;
  ASSERT_TRUE(vprinter::SetStateField(&state, &faults, "read-track1", "%B123?", &error)) << error;
  // This field goes into the faults and not into the state, which is why both structures are
  // passed in and both must survive the round trip.
  ASSERT_TRUE(vprinter::SetStateField(&state, &faults, "pending-error", "4", &error)) << error;
  ASSERT_TRUE(vprinter::SetStateField(&state, &faults, "cleaning", "2,1,8", &error)) << error;
  vprinter::PrinterState read;
  vprinter::Faults readFaults;
  ASSERT_TRUE(vprinter::ParseStateText(vprinter::StateText(state, faults), &read, &readFaults, &error)) << error;
  // Equal texts alone would not reveal a field that is missing from the text form on both sides;
  // the direct checks below rule that out for three fields.
  EXPECT_EQ(vprinter::StateText(read, readFaults), vprinter::StateText(state, faults));
  EXPECT_EQ(read.model, "Tessel 3600 V2.00 0iB");
  EXPECT_EQ(read.cleaningSequence, (std::vector<unsigned>{2, 1, 8}));
  EXPECT_EQ(readFaults.pendingError, 4);
}

TEST(StateFields, BadValuesAreRefusedAndChangeNothing) {
  struct Case {
    std::string key;
    std::string value;
  };
  const std::string kFaultUsage =
      "usage: error CODE [after CARDS | at MNEMONIC [N] | in-image N after BYTES] [clears-after MS], CODE 1..99; "
      "unplug|stall [on|off | at MNEMONIC [N] | in-image N after BYTES]; garble at MNEMONIC [N] | in-image N after BYTES";
  // The values fail in different ways: not a number, out of range (error codes end at 99, hopper
  // starts at -1), an unknown word or key, and a text that is too long. A line break in the model
  // would split its line in the key=value form.
  const std::vector<Case> cases = {{"ribbon-code", "x"},    {"ribbon-code", "70000"}, {"hopper", "-2"},
                                   {"encoder", "maybe"},    {"model", "a\nb"},        {"error", "100"},
                                   {"density2", "100"},     {"no-such-field", "1"},   {"read-track1", std::string(200, 'A')}};
  for (const Case& c : cases) {
    vprinter::PrinterState state;
    vprinter::Faults faults;
    std::string error;
    // The text of the untouched structures is the yardstick: after the refused call it must be the
    // same, so a setter has to check the value before it stores anything.
    const std::string before = vprinter::StateText(state, faults);
    EXPECT_FALSE(vprinter::SetStateField(&state, &faults, c.key, c.value, &error)) << c.key;
    EXPECT_FALSE(error.empty()) << c.key;
    EXPECT_EQ(vprinter::StateText(state, faults), before) << c.key;
  }
  vprinter::PrinterState state;
  vprinter::Faults faults;
  std::string error;
  // Unlike a single refused field, a text with bad lines is not undone as a whole: the call fails
  // and names the bad line, yet ribbon-code keeps the 5 it was given.
  EXPECT_FALSE(vprinter::ParseStateText("ribbon-code=5\nbogus\nhopper=abc\n", &state, &faults, &error));
  EXPECT_EQ(state.ribbonCode, 5u);  // the good lines are kept
  EXPECT_NE(error.find("bogus"), std::string::npos);
}

TEST(StateFields, ControlLanguage) {
  vprinter::VirtualPrinter printer(vprinter::PrinterOptions{});
  struct Case {
    std::string line;
    bool ok;
    std::string reply;
  };
  const std::string kFaultUsage =
      "usage: error CODE [after CARDS | at MNEMONIC [N] | in-image N after BYTES] [clears-after MS], CODE 1..99; "
      "unplug|stall [on|off | at MNEMONIC [N] | in-image N after BYTES]; garble at MNEMONIC [N] | in-image N after BYTES";
  // The rows run in order on one printer and build on each other: "error 51" stands until
  // "button", after which "get error" gives 0. The refused forms fix the grammar: "after" cannot
  // be joined with "at" or "clears-after", "unplug" takes no "after", and "garble" needs a place.
  // "armed" lists its entries in the order they were armed, each ending in a line break.
  const std::vector<Case> cases = {
      {"ping", true, "pong"},
      {"set ribbon-code 17", true, "ribbon-code=17"},
      {"get ribbon-code", true, "17"},
      {"set model Tessel 2600 V1.00", true, "model=Tessel 2600 V1.00"},
      {"error 51", true, "error 51 stands"},
      {"get error", true, "51"},
      {"button", true, "button pressed"},
      {"get error", true, "0"},
      {"error 4 after 2", true, "error 4 after 2 cards"},
      {"get pending-after-cards", true, "2"},
      {"silent on", true, "silent on"},
      {"short-writes 5", true, "short-writes 5"},
      {"error 0", false, kFaultUsage},
      {"error 51 at IS 2 clears-after 5000", true, "armed: error 51 at IS 2 clears-after 5000"},
      {"unplug in-image 3 after 4000", true, "armed: unplug in-image 3 after 4000"},
      {"armed", true, "error 51 at IS 2 clears-after 5000\nunplug in-image 3 after 4000\n"},
      {"disarm", true, "nothing armed"},
      {"error 4 after 2 at MO", false, kFaultUsage},
      {"error 4 after 2 clears-after 10", false, kFaultUsage},
      {"unplug after 2", false, kFaultUsage},
      {"garble", false, kFaultUsage},
      {"stall in-image 1 after 10", true, "armed: stall in-image 1 after 10"},
      {"stall off", true, "the port takes data again"},
      {"error 51 clears-after 3000", true, "error 51 stands for 3000 ms"},
      {"garble-every 3", true, "garble-every 3"},
      {"status-bits 64", true, "status-bits 64"},
      {"answer-delay 200", true, "answer-delay 200"},
      {"get answer-delay-ms", true, "200"},
      {"status-bits 300", false, "status-bits expects a number from 0 to 255"},
      {"silent maybe", false, "usage: silent on|off"},
      {"set hopper lots", false, "hopper expects a number from -1 to 999999999"},
      {"card", false, "no card printed yet"},
      {"launch", false, "unknown control command \"launch\" (try help)"},
  };
  for (const Case& c : cases) {
    // Starts as false, so a row that expects success passes only if RunControl sets it.
    bool ok = false;
    EXPECT_EQ(vprinter::RunControl(printer, c.line, &ok), c.reply) << c.line;
    EXPECT_EQ(ok, c.ok) << c.line;
  }
  // The value of "set" is the rest of the line, spaces included.
  EXPECT_EQ(printer.State().model, "Tessel 2600 V1.00");
  // The later "silent maybe" was refused and must not have changed the setting made by "silent
  // on".
  EXPECT_TRUE(printer.CurrentFaults().silent);
}

}  // namespace

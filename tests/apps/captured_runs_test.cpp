#include "captured_runs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

namespace cardprint {
namespace {

card::EncoderSettings Encoder(WORD present, WORD macros, const char* start = "${", const char* end = "}$") {
  card::EncoderSettings encoder{};
  encoder.present = present;
  encoder.macroProcessing = macros;
  std::strncpy(encoder.startOfData, start, sizeof encoder.startOfData - 1);
  std::strncpy(encoder.endOfData, end, sizeof encoder.endOfData - 1);
  return encoder;
}

struct RunCase {
  const char16_t* run;
  card::EncoderSettings encoder;
  bool captured;
};

TEST(CapturedRuns, FormsTheDriverTakesOutOfThePage) {
  const RunCase cases[] = {
      {u"~C0&E*", Encoder(0, 1), true},          // commands need macro processing only
      {u"~C0&E*", Encoder(1, 0), false},
      {u"~C6X", Encoder(1, 1), false},           // no such slot
      {u"~C1", Encoder(1, 1), false},            // nothing after the slot
      {u"~1%ABC?", Encoder(1, 1), true},
      {u"~3123", Encoder(1, 1), true},
      {u"~1ABC", Encoder(0, 1), false},          // track data needs an encoder
      {u"~4xyz", Encoder(1, 1), false},
      {u"${1ABC}$", Encoder(1, 1), true},
      {u"${4ABC}$", Encoder(1, 1), false},
      {u"${1ABC", Encoder(1, 1), false},
      {u"2024", Encoder(1, 1, "", ""), true},    // empty sentinels: any run starting with a track digit
      {u"Ann Example", Encoder(1, 1, "", ""), false},
      {u"\u0124{2X}$", Encoder(1, 1), true},     // the start characters are compared by low byte
      {u"Ann Example", Encoder(1, 1), false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_EQ(DriverCapturesRun(cases[i].run, cases[i].encoder), cases[i].captured);
  }
}

}  // namespace
}  // namespace cardprint

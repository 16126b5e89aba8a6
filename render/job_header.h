// The commands that open every job: MASTER, the JOB line, SXY and the head adjustments.
#pragma once

#include <string>

#include "common/card_settings.h"

namespace render {

// "\eJOB 0\r", "\eJOB 1\r" or "\eJOB 2\r" for the job's sides, ribbon and plan.
std::string_view JobLine(const card::CardSettings& settings);
// The head adjustment lines of a ribbon type, ending with "\e+CV %d\r" where the ribbon has varnish.
std::string HeadAdjustments(const card::CardSettings& settings);

}  // namespace render

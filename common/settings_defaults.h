// Defaults that hold when the driver data file cannot supply them, and the default public part.
#pragma once

#include "card_settings.h"

namespace card {

EncoderSettings FallbackEncoderSettings();
HeadSettings FallbackHeadSettings();
ColorCorrection FallbackColorCorrection();  // all zero

// The default public part that DrvConvertDevMode writes.
PublicDevmode DefaultPublicDevmode();

}  // namespace card

// Taking the job's settings record into the device record.
#pragma once

#include "render/card_pdev.h"

namespace render {

// Copies the public part and the private part of the caller's record. The private part is taken from
// dmSize when its signature is there, else from 212; dmSize then reads 212 in both records. No byte
// beyond dmSize + dmDriverExtra of the caller's record is read.
void TakeDevmode(CardPdev& pdev, DEVMODEW* pdm);

}  // namespace render

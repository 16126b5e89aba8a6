// A job stream read the way the virtual printer reads it, into a folder of card pictures: what decode does
// with a stream file and preview with the job it spooled.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "virtual_printer/decode.h"

namespace cardprint {

struct DecodedCards {
  std::size_t cards = 0;
  std::vector<std::string> pictures;  // each card's front.png and back.png, in card order
};

// false with the reason when `outDir` holds things already and `force` does not say to replace its cards:
// an earlier decode's cards would be counted and shown as this stream's; false too when it is no folder or could not
// be made. Asked before the work begins.
bool DecodeFolderUsable(const std::string& outDir, bool force, std::string* error);

// Replaces the folder's cards with those of the stream and lists them. false with *error when the stream
// broke off or broke the command syntax, or the folder cannot be written; what decoded is listed all the same.
bool DecodeIntoFolder(const vprinter::StreamSource& source, const std::string& outDir, DecodedCards* decoded,
                      std::string* error);

// "HEADING: N" and the card pictures, a line each.
void ShowDecoded(const char* heading, const DecodedCards& decoded);

}  // namespace cardprint

// Offline reading of a whole job stream, as the printer would print it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vprinter {

// Prints the stream on a fresh printer (endless cards and ribbon, encoder fitted) whose output
// goes to outDir: cards/NNNN/ as for the printer's state directory, and transcript.txt with every
// command. Returns false with *error when outDir cannot be written, when the stream ends inside a
// command or image, or when it broke the command syntax (the first problems are named); whatever
// could be decoded is written all the same.
bool DecodeStreamToDirectory(const std::vector<std::uint8_t>& stream, const std::string& outDir,
                             std::string* error);

// The same for a stream read piece by piece, in constant memory whatever its length: source fills at
// most capacity bytes of buffer with the next piece and returns how many, 0 at the end.
using StreamSource = std::function<std::size_t(std::uint8_t* buffer, std::size_t capacity)>;
bool DecodeStreamToDirectory(const StreamSource& source, const std::string& outDir, std::string* error);

}  // namespace vprinter

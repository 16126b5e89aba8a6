// Reading card documents from JSON, and pictures given as documents of their own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "card_document.h"

namespace cardprint {

// Parses a document; on failure returns false with a message naming the place (line and column for
// malformed JSON, the element for a bad value).
bool ParseCardDocument(std::string_view text, const std::filesystem::path& source, CardDocument* out,
                       std::string* error);
bool LoadCardDocument(const std::filesystem::path& path, CardDocument* out, std::string* error);

// A PNG or JPEG file given in place of a document: one side holding the picture over the whole page.
bool IsPictureFile(const std::filesystem::path& path);
CardDocument PictureDocument(const std::filesystem::path& path, PictureFit fit = PictureFit::Contain);

// "#RRGGBB", "#RGB" or a colour name; false for anything else.
bool ParseColour(std::string_view text, Colour* out);

// Line and column (both from 1) of a byte offset in text.
void LineAndColumn(std::string_view text, std::size_t offset, std::size_t* line, std::size_t* column);

}  // namespace cardprint

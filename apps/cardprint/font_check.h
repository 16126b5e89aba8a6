// Font families of a document as fontconfig will find them: a family that is not installed is
// replaced by another, which the user should hear about.
#pragma once

#include <string>
#include <vector>

#include "card_document.h"

namespace cardprint {

// The family fontconfig chooses for the name.
std::string MatchedFamily(const std::string& family);

// One note per family of the documents' texts and bar code captions that is not installed as named.
std::vector<std::string> FontSubstitutions(const std::vector<CardDocument>& documents);

}  // namespace cardprint

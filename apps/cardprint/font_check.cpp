/*
 * Asks fontconfig which family it would pick for each font the documents use, and reports those
 * that come out different. FontSubstitutions gathers the names, resolves each through
 * MatchedFamily and compares them without regard to case.
 */
#include "font_check.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "host/fontconfig_setup.h"

namespace cardprint {
namespace {

// The unsigned char parameter matters: std::tolower is undefined for negative values other than
// EOF.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

std::string MatchedFamily(const std::string& family) {
  host::InitFontconfig();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(""));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Fontconfig expects both substitutions, configuration rules and then defaults, before a match.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string found;
  FcChar8* name = nullptr;
  // The name points into the match, so it is copied before the pattern is destroyed.
  if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
    found = reinterpret_cast<const char*>(name);
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return found;
}

std::vector<std::string> FontSubstitutions(const std::vector<CardDocument>& documents) {
  // The set checks a repeated family once and puts the notes in sorted order.
  std::set<std::string> families;
  for (const CardDocument& doc : documents)
    for (const Side& side : doc.sides)
      for (const Element& e : side.elements)
        if (e.kind == ElementKind::Text || (e.kind == ElementKind::Barcode && e.showText)) families.insert(e.font);
  std::vector<std::string> notes;
  for (const std::string& family : families) {
    const std::string found = MatchedFamily(family);
    // "arial" resolved to "Arial" gives no note.
    if (Lower(found) != Lower(family))
      notes.push_back("font \"" + family + "\" is not installed; \"" + (found.empty() ? "a default font" : found) +
                      "\" is used instead");
  }
  return notes;
}

}  // namespace cardprint

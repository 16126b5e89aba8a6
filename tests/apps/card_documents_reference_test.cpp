// The card document reference: every example in it is a document cardprint reads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "card_preparation.h"
#include "document_json.h"
#include "fixed_measurer.h"

namespace cardprint {
namespace {

std::vector<std::string> JsonExamples(const std::string& markdown) {
  std::vector<std::string> examples;
  std::istringstream in(markdown);
  std::string line, example;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside && line == "```json") {
      inside = true;
      example.clear();
    } else if (inside && line == "```") {
      inside = false;
      examples.push_back(example);
    } else if (inside) {
      example += line + "\n";
    }
  }
  return examples;
}

TEST(CardDocumentsReference, EveryExampleIsADocumentCardprintReads) {
  std::ifstream file(std::string(CARDPRINT_SOURCE_DIR) + "/docs/card-documents.md");
  ASSERT_TRUE(file) << "docs/card-documents.md";
  std::stringstream text;
  text << file.rdbuf();
  const std::vector<std::string> examples = JsonExamples(text.str());
  ASSERT_FALSE(examples.empty());
  // A printer with an encoder and macro processing; pictures are looked for among the examples.
  card::CardDevmode record{};
  record.settings.encoder.present = 1;
  record.settings.encoder.macroProcessing = 1;
  const std::filesystem::path source = std::filesystem::path(CARDPRINT_SOURCE_DIR) / "examples" / "reference.json";
  for (const std::string& example : examples) {
    CardDocument document;
    std::string error;
    EXPECT_TRUE(ParseCardDocument(example, source, &document, &error)) << error << "\n" << example;
    EXPECT_FALSE(document.sides.empty()) << example;
    // Its data, bar codes and pictures are good for a card too, unless {{column}} fields wait for a row.
    if (example.find("{{") != std::string::npos) continue;
    PictureCache pictures;
    PreparedCard card;
    EXPECT_TRUE(PrepareCard(document, record, FixedMeasurer(), &pictures, &card, &error)) << error << "\n" << example;
  }
}

}  // namespace
}  // namespace cardprint

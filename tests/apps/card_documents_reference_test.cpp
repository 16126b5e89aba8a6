// The card document reference: every example in it is a document cardprint reads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document_json.h"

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
  for (const std::string& example : examples) {
    CardDocument document;
    std::string error;
    EXPECT_TRUE(ParseCardDocument(example, "reference.json", &document, &error)) << error << "\n" << example;
    EXPECT_FALSE(document.sides.empty()) << example;
  }
}

}  // namespace
}  // namespace cardprint

#include "job_building.h"

#include <algorithm>

#include "csv_table.h"
#include "document_json.h"
#include "field_substitution.h"
#include "settings_editing.h"

namespace cardprint {
namespace {

bool NamesField(const std::vector<std::pair<std::string, std::string>>& settings, const std::string& name) {
  for (const auto& [field, value] : settings)
    if (field == name) return true;
  return false;
}

bool LoadDocuments(const JobOptions& options, std::vector<CardDocument>* out, std::string* error) {
  CsvTable table;
  const bool batch = !options.dataFile.empty();
  if (batch && !LoadCsv(options.dataFile, &table, error)) return false;
  if (batch && table.rows.empty()) {
    *error = options.dataFile + ": the data file has no rows, so there is no card to print";
    return false;
  }
  const std::size_t rows =
      options.rows ? std::min<std::size_t>(table.rows.size(), static_cast<std::size_t>(*options.rows)) : table.rows.size();
  for (const std::string& path : options.documents) {
    if (IsPictureFile(path)) {
      out->push_back(PictureDocument(path, options.pictureFit));
      continue;
    }
    CardDocument doc;
    if (!LoadCardDocument(path, &doc, error)) return false;
    if (!batch) {
      out->push_back(std::move(doc));
      continue;
    }
    for (std::size_t row = 0; row < rows; ++row) {
      CardDocument filled;
      const std::string where = options.dataFile + ":" + std::to_string(table.rowLines[row]);
      if (!DocumentForRow(doc, table, row, &filled, error)) {
        *error += " (" + where + ")";
        return false;
      }
      filled.dataRow = where;
      out->push_back(std::move(filled));
    }
  }
  return true;
}

bool IsPicture(const CardDocument& doc) {
  return doc.sides.size() == 1 && doc.sides[0].elements.size() == 1 && doc.sides[0].elements[0].wholePage;
}

}  // namespace

bool BuildJob(const JobOptions& options, const TextMeasurer& measurer, card::CardDevmode* record, JobPlan* plan,
              std::string* error) {
  if (!LoadDocuments(options, &plan->documents, error)) return false;

  // Settings: the documents' own, then the command line's, each checked against its value set.
  card::CardDevmode edited = *record;
  std::vector<std::pair<std::string, std::string>> named;
  bool anyBack = false;
  for (const CardDocument& doc : plan->documents) {
    if (!ApplyAssignments(&edited, doc.settings, doc.source.string() + ": settings: ", error)) return false;
    named.insert(named.end(), doc.settings.begin(), doc.settings.end());
    if (doc.copies) edited.dm.dmCopies = static_cast<SHORT>(*doc.copies);
    if (doc.orientation) edited.dm.dmOrientation = *doc.orientation;
    anyBack = anyBack || doc.sides.size() > 1;
  }
  std::vector<std::pair<std::string, std::string>> given;
  for (const std::string& assignment : options.settings) {
    std::string field, value;
    if (!SplitAssignment(assignment, &field, &value)) {
      *error = "--set " + assignment + ": expected FIELD=VALUE";
      return false;
    }
    given.emplace_back(field, value);
  }
  if (!ApplyAssignments(&edited, given, "--set ", error)) return false;
  named.insert(named.end(), given.begin(), given.end());
  if (options.copies) edited.dm.dmCopies = static_cast<SHORT>(*options.copies);
  if (options.orientation) edited.dm.dmOrientation = *options.orientation;
  // A document with a back asks for both sides unless the sides were set explicitly.
  if (!NamesField(named, "printBothSides") && anyBack) edited.settings.printBothSides = 1;

  const card::CardDevmode beforeRules = edited;
  ApplyRules(&edited, std::nullopt);
  plan->ruleChanges = DescribeChanges(beforeRules, edited);
  plan->twoSided = edited.settings.printBothSides != 0;
  plan->sidesPerCard = plan->twoSided ? 2 : 1;
  if (anyBack && !plan->twoSided) {
    *error = "the documents have a back side but printBothSides is 0: set printBothSides=1 or print the fronts only";
    return false;
  }

  // Prepare every card, then lay out the pages: a card document gives its front and (two-sided) its
  // back, blank when it has none; pictures are one page each, paired front and back in turn.
  plan->cards.reserve(plan->documents.size());
  for (const CardDocument& doc : plan->documents) {
    PreparedCard card;
    if (!PrepareCard(doc, edited, measurer, &plan->pictures, &card, error)) {
      if (!doc.dataRow.empty()) *error += " (" + doc.dataRow + ")";
      return false;
    }
    for (const std::string& warning : card.warnings)
      if (std::find(plan->warnings.begin(), plan->warnings.end(), warning) == plan->warnings.end())
        plan->warnings.push_back(warning);
    plan->cards.push_back(std::move(card));
  }
  for (std::size_t i = 0; i < plan->documents.size(); ++i) {
    const PreparedCard& card = plan->cards[i];
    for (const PreparedSide& side : card.sides) plan->pages.push_back(side);
    const bool picture = IsPicture(plan->documents[i]);
    if (plan->twoSided && !picture && card.sides.size() == 1) plan->pages.emplace_back();
    if (picture && plan->twoSided && plan->pages.size() % 2 == 1 && i + 1 < plan->documents.size() &&
        !IsPicture(plan->documents[i + 1]))
      plan->pages.emplace_back();  // a picture front followed by a card document gets a blank back
  }
  if (plan->pages.empty()) {
    *error = "nothing to print";
    return false;
  }
  plan->documentName = std::filesystem::path(options.documents.front()).filename().string();
  if (!options.dataFile.empty())
    plan->documentName += " (" + std::filesystem::path(options.dataFile).filename().string() + ")";
  *record = edited;
  return true;
}

int CardCount(const JobPlan& plan) {
  return static_cast<int>((plan.pages.size() + plan.sidesPerCard - 1) / plan.sidesPerCard);
}

}  // namespace cardprint

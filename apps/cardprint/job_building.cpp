/*
 * Turns parsed job options into a JobPlan and later prepares its cards again, one at a time, for
 * drawing. BuildJob loads documents and rows into cards, settles the settings record,
 * test-prepares the cards against it and then lays out the pages, which need the final two-sided
 * answer. PreparedPages goes from a page number to its card and calls PreparePlannedCard, the same
 * routine BuildJob tests with. The plan is the shared state: it must outlive a PreparedPages and
 * stay unchanged while one is in use, since cards and pages refer to it by index.
 */
#include "job_building.h"

#include <algorithm>
#include <set>

#include "document_json.h"
#include "field_substitution.h"
#include "settings_editing.h"

namespace cardprint {
namespace {

// Tells a field that was set explicitly from one that merely has a value in the record. The
// comparison is exact, case included.
bool NamesField(const std::vector<std::pair<std::string, std::string>>& settings, const std::string& name) {
  for (const auto& [field, value] : settings)
    if (field == name) return true;
  return false;
}

// The documents once each, the data file's rows and a card for each document, or for each row of it.
bool LoadDocuments(const JobOptions& options, JobPlan* plan, std::string* error) {
  if (options.pictureFitGiven && std::none_of(options.documents.begin(), options.documents.end(),
                                              [](const std::string& path) { return IsPictureFile(path); })) {
    *error = "--fit is for pictures given as pages, and no DOC is one; in a card document an image element "
             "takes \"fit\"";
    return false;
  }
  const bool batch = !options.dataFile.empty();
  if (batch && !LoadCsv(options.dataFile, &plan->data, error)) return false;
  if (batch && plan->data.rows.empty()) {
    *error = options.dataFile + ": the data file has no rows, so there is no card to print";
    return false;
  }
  // Rows and rowLines are parallel, so both are cut to the same length; error messages look up a
  // row's line by its index. With 10 rows and a limit of 3, rows 0 to 2 remain.
  if (options.rows && plan->data.rows.size() > static_cast<std::size_t>(*options.rows)) {
    plan->data.rows.resize(static_cast<std::size_t>(*options.rows));
    plan->data.rowLines.resize(plan->data.rows.size());
  }
  plan->dataFile = options.dataFile;
  for (const std::string& path : options.documents) {
    // The index is taken before the document is appended, so it is the place the document is about
    // to get.
    const auto document = static_cast<std::uint32_t>(plan->documents.size());
    if (IsPictureFile(path)) {
      plan->documents.push_back(PictureDocument(path, options.pictureFit));
      // A picture has no fields to fill, so it makes one card even when there is a data file.
      plan->cards.push_back({document, PlannedCard::kNoRow});
      continue;
    }
    CardDocument doc;
    if (!LoadCardDocument(path, &doc, error)) return false;
    plan->documents.push_back(std::move(doc));
    if (!batch) {
      plan->cards.push_back({document, PlannedCard::kNoRow});
      continue;
    }
    // Cards run document by document, not row by row: documents A and B with two rows give A0, A1,
    // B0, B1.
    for (std::size_t row = 0; row < plan->data.rows.size(); ++row)
      plan->cards.push_back({document, static_cast<std::uint32_t>(row)});
  }
  return true;
}

// Pictures are recognised by their shape, one side holding a single whole-page element, since the
// plan does not record which kind of file a document came from.
bool IsPicture(const CardDocument& doc) {
  return doc.sides.size() == 1 && doc.sides[0].elements.size() == 1 && doc.sides[0].elements[0].wholePage;
}

// A card document gives its front and (two-sided) its back, blank when it has none; pictures are one page
// each, paired front and back in turn. A card has a prepared side for each side of its document.
void LayOutPages(JobPlan* plan) {
  for (std::size_t i = 0; i < plan->cards.size(); ++i) {
    const CardDocument& doc = plan->documents[plan->cards[i].document];
    for (std::size_t side = 0; side < doc.sides.size(); ++side)
      plan->pages.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(side)});
    const bool picture = IsPicture(doc);
    // The blank back keeps fronts on even page indexes, so the next card does not start on the
    // back of this one.
    if (plan->twoSided && !picture && doc.sides.size() == 1) plan->pages.emplace_back();
    // An odd page count means this picture is a front. Two-sided, picture, picture, picture, card
    // document gives pages 0, 1, 2, a blank at 3, and the card's front at 4. A last picture gets
    // no blank; CardCount rounds up instead.
    if (picture && plan->twoSided && plan->pages.size() % 2 == 1 && i + 1 < plan->cards.size() &&
        !IsPicture(plan->documents[plan->cards[i + 1].document]))
      plan->pages.emplace_back();  // a picture front followed by a card document gets a blank back
  }
}

}  // namespace

bool BuildJob(const JobOptions& options, const TextMeasurer& measurer, card::CardDevmode* record, JobPlan* plan,
              std::string* error) {
  if (!LoadDocuments(options, plan, error)) return false;

  // Settings: the documents' own, then the command line's, each checked against its value set.
  card::CardDevmode edited = *record;
  // Collects the names set by documents and by --set, to see later whether printBothSides was
  // among them.
  std::vector<std::pair<std::string, std::string>> named;
  bool anyBack = false;
  // The job has one record for all documents, so where two documents set the same field, the later
  // one wins.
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
  // Applied after the documents' settings, so the command line overrides them; --copies and
  // --orientation follow and override --set in turn.
  if (!ApplyAssignments(&edited, given, "--set ", error)) return false;
  named.insert(named.end(), given.begin(), given.end());
  if (options.copies) edited.dm.dmCopies = static_cast<SHORT>(*options.copies);
  if (options.orientation) edited.dm.dmOrientation = *options.orientation;
  // A document with a back asks for both sides unless the sides were set explicitly.
  if (!NamesField(named, "printBothSides") && anyBack) edited.settings.printBothSides = 1;

  // Kept as it was before the rules, so that ruleChanges lists only what the rules altered, not
  // what the user set.
  const card::CardDevmode beforeRules = edited;
  ApplyRules(&edited, std::nullopt);
  plan->ruleChanges = DescribeChanges(beforeRules, edited);
  plan->twoSided = edited.settings.printBothSides != 0;
  plan->sidesPerCard = plan->twoSided ? 2 : 1;
  // Checked after the rules, because they too may have settled the sides.
  if (anyBack && !plan->twoSided) {
    *error = "the documents have a back side but printBothSides is 0: set printBothSides=1 or print the fronts only";
    return false;
  }
  // PreparePlannedCard reads the record from the plan, so it must be in place before the loop
  // below.
  plan->record = edited;

  // Every card prepared, so whatever would refuse one refuses the job now; only its warnings are kept.
  PictureCache pictures;
  std::set<std::string> told;
  // The document is declared before the card and so outlives it, because the prepared elements
  // point into it. Both are dropped after each turn, so a large batch does not pile up in memory.
  for (std::size_t n = 0; n < plan->cards.size(); ++n) {
    CardDocument document;
    PreparedCard card;
    if (!PreparePlannedCard(*plan, n, measurer, &pictures, &document, &card, error)) return false;
    for (std::string& warning : card.warnings)
      if (told.insert(warning).second) plan->warnings.push_back(std::move(warning));
  }
  LayOutPages(plan);
  if (plan->pages.empty()) {
    *error = "nothing to print";
    return false;
  }
  // With at least one page laid out there is at least one document, so front() is valid. A batch
  // is named like "badge.json (people.csv)".
  plan->documentName = std::filesystem::path(options.documents.front()).filename().string();
  if (!options.dataFile.empty())
    plan->documentName += " (" + std::filesystem::path(options.dataFile).filename().string() + ")";
  *record = edited;
  return true;
}

// Either failure adds the row's place once, for example "(people.csv:7)": a failed fill returns at
// once, and a failed preparation takes the place from dataRow.
bool PreparePlannedCard(const JobPlan& plan, std::size_t n, const TextMeasurer& measurer, PictureCache* pictures,
                        CardDocument* document, PreparedCard* out, std::string* error) {
  const PlannedCard& card = plan.cards[n];
  const CardDocument& source = plan.documents[card.document];
  if (card.row == PlannedCard::kNoRow) {
    *document = source;
  } else {
    const std::string where = plan.dataFile + ":" + std::to_string(plan.data.rowLines[card.row]);
    if (!DocumentForRow(source, plan.data, card.row, document, error)) {
      *error += " (" + where + ")";
      return false;
    }
    document->dataRow = where;
  }
  if (PrepareCard(*document, plan.record, measurer, pictures, out, error)) return true;
  if (!document->dataRow.empty()) *error += " (" + document->dataRow + ")";
  return false;
}

const PreparedSide* PreparedPages::Page(std::size_t n, std::string* error) {
  const PlannedPage& page = plan_.pages[n];
  // A blank page leaves the prepared card alone, so the page before it stays valid.
  if (page.card == PlannedPage::kBlank) return &blank_;
  if (card_ != page.card) {
    // Marked as holding no card until preparation succeeds; after a failure the next call prepares
    // afresh instead of handing out a half-made card.
    card_ = std::numeric_limits<std::size_t>::max();
    prepared_ = PreparedCard();  // the elements point into the document about to be replaced
    if (!PreparePlannedCard(plan_, page.card, measurer_, &pictures_, &document_, &prepared_, error)) return nullptr;
    card_ = page.card;
  }
  return &prepared_.sides[page.side];
}

// Rounds up, so a last front without a back still counts: 5 pages two-sided give (5 + 2 - 1) / 2 =
// 3 cards.
int CardCount(const JobPlan& plan) {
  return static_cast<int>((plan.pages.size() + plan.sidesPerCard - 1) / plan.sidesPerCard);
}

}  // namespace cardprint

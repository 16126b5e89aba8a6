// From the command line's documents to a job: the pages in print order and the job's settings record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "card_document.h"
#include "card_preparation.h"
#include "command_options.h"
#include "common/card_settings.h"
#include "csv_table.h"

namespace cardprint {

// A card of the job: one of its documents, filled from a row of the data file when the job has one.
struct PlannedCard {
  static constexpr std::uint32_t kNoRow = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t document = 0;
  std::uint32_t row = kNoRow;
};

// A page of the job: a side of one of its cards, or a blank back.
struct PlannedPage {
  static constexpr std::uint32_t kBlank = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t card = kBlank;
  std::uint32_t side = 0;
};
static_assert(sizeof(PlannedCard) == 8 && sizeof(PlannedPage) == 8, "a batch holds one of each a card");

// What a job is drawn from. The cards were all prepared once, so a bad row refuses the job before anything
// is sent, but only what is small is kept: each card is prepared again as its pages are drawn.
struct JobPlan {
  std::vector<CardDocument> documents;  // as given, once each; pictures one per page
  std::string dataFile;                 // the data file's name, for messages; "" without one
  CsvTable data;                        // the rows the cards are filled from
  std::vector<PlannedCard> cards;       // in print order: a document, or a document for each row
  std::vector<PlannedPage> pages;       // in print order; a blank page stands for a missing back
  card::CardDevmode record{};           // the settled record the cards are prepared with
  bool twoSided = false;
  std::vector<std::string> ruleChanges;  // what the consistency rules changed
  std::vector<std::string> warnings;     // what prints, but not as the documents ask; each told once
  int sidesPerCard = 1;
  std::string documentName;  // the job's name in the queue
};

// Loads the documents (and the data file), settles the record (document settings, --set, copies,
// orientation, sides, the consistency rules), prepares every card, its texts measured with the fonts of
// measurer, to find what would refuse the job, and lays out the pages. Nothing is sent anywhere.
bool BuildJob(const JobOptions& options, const TextMeasurer& measurer, card::CardDevmode* record, JobPlan* plan,
              std::string* error);

// Card n of the plan prepared as BuildJob prepared it: *document is the card's document filled from its
// row, which the prepared elements point into. Errors name the row.
bool PreparePlannedCard(const JobPlan& plan, std::size_t n, const TextMeasurer& measurer, PictureCache* pictures,
                        CardDocument* document, PreparedCard* out, std::string* error);

// The pages of a plan as they are drawn, in print order: a card is prepared when a page of it is asked for
// and kept only until a page of another card is.
class PreparedPages {
 public:
  PreparedPages(const JobPlan& plan, const TextMeasurer& measurer) : plan_(plan), measurer_(measurer) {}
  PreparedPages(const PreparedPages&) = delete;
  PreparedPages& operator=(const PreparedPages&) = delete;

  // Page n, valid until a page of another card is asked for; null with the reason when it cannot be prepared.
  const PreparedSide* Page(std::size_t n, std::string* error);

 private:
  const JobPlan& plan_;
  const TextMeasurer& measurer_;
  PictureCache pictures_;
  std::size_t card_ = std::numeric_limits<std::size_t>::max();  // the card prepared, none yet
  CardDocument document_;
  PreparedCard prepared_;
  const PreparedSide blank_;
};

// Number of cards the pages make.
int CardCount(const JobPlan& plan);

}  // namespace cardprint

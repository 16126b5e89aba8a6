// From the command line's documents to a job: the pages in print order and the job's settings record.
#pragma once

#include <string>
#include <vector>

#include "card_document.h"
#include "card_preparation.h"
#include "command_options.h"
#include "common/card_settings.h"

namespace cardprint {

struct JobPlan {
  std::vector<CardDocument> documents;  // one per card (per row with --data); pictures one per page
  bool twoSided = false;
  std::vector<std::string> ruleChanges;  // what the consistency rules changed
  std::vector<std::string> warnings;     // what prints, but not as the documents ask; each told once
  PictureCache pictures;
  std::vector<PreparedSide> pages;      // in print order; a blank page stands for a missing back
  std::vector<PreparedCard> cards;      // owners of the prepared sides
  int sidesPerCard = 1;
  std::string documentName;             // the job's name in the queue
};

// Loads the documents (and the data file), settles the record (document settings, --set, copies,
// orientation, sides, the consistency rules) and prepares every page, its texts measured with the
// fonts of measurer. Nothing is sent anywhere.
bool BuildJob(const JobOptions& options, const TextMeasurer& measurer, card::CardDevmode* record, JobPlan* plan,
              std::string* error);

// Number of cards the pages make.
int CardCount(const JobPlan& plan);

}  // namespace cardprint

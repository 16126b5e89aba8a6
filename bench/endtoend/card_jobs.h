// The cards the run prints, made ready once: the document written into the root, the printer's stored
// settings settled with the document's, every page prepared for drawing.
#pragma once

#include <memory>
#include <string>

#include "common/card_settings.h"
#include "job_building.h"

namespace endtoend {

enum class CardKind {
  ColourCard,  // one side on a YMCKO ribbon: colour fields, text and a photo
  Badge,       // two sides: a colour front with photo and bar code, a black back
};

const char* CardKindName(CardKind kind);

struct CardJob {
  CardKind kind = CardKind::ColourCard;
  card::CardDevmode record{};
  cardprint::JobPlan plan;  // its pages point into its documents: the job is never copied
};

// The job for one kind of card, its document written under `directory`. Null with the reason on failure.
std::unique_ptr<CardJob> MakeCardJob(CardKind kind, const std::string& directory, std::string* error);

}  // namespace endtoend

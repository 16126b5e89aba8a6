// The cards the run prints, made ready once: the document written into the root, the printer's stored
// settings settled with the document's, every page prepared for drawing.
#pragma once

#include <memory>
#include <string>

#include "common/card_settings.h"
#include "job_building.h"
#include "text_measuring.h"

namespace endtoend {

enum class CardKind {
  ColourCard,  // one side on a YMCKO ribbon: colour fields, text and a photo
  Badge,       // two sides: a colour front with photo and bar code, a black back
};

const char* CardKindName(CardKind kind);

struct CardJob {
  CardKind kind = CardKind::ColourCard;
  card::CardDevmode record{};
  cardprint::JobPlan plan;
  cardprint::GdiTextMeasurer measurer;
  // Prepared once: every print of the job draws the same prepared card. The job is never copied.
  std::unique_ptr<cardprint::PreparedPages> pages;
};

// The job for one kind of card, its document written under `directory`. Null with the reason on failure.
std::unique_ptr<CardJob> MakeCardJob(CardKind kind, const std::string& directory, std::string* error);

}  // namespace endtoend

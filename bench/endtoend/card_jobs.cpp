/*
 * Writes one of two fixed JSON card documents into a directory and turns it into a job ready to
 * print. MakeCardJob reads the printer's stored default into the record, has BuildJob work out the
 * plan from that record and the document, then prepares each page. The steps build on one another
 * in that order, and the first that fails gives null with the reason in *error.
 */
#include "card_jobs.h"

#include <fstream>

#include "printer_connection.h"
#include "stored_settings.h"
#include "text_measuring.h"

namespace endtoend {
namespace {

// The photo both cards carry; a fixed picture keeps every run's job stream the same.
const std::string kPhoto = std::string(CARD_EXAMPLES_DIR) + "/photo.png";

// The raw literal closes and opens again around kPhoto to take in the photo's path. The first
// rectangle is the 1024 by 640 ground for the rest. The ellipse starts at x 820 and is 260 wide,
// so it reaches 1080, 56 past the ground's right edge, and it ends level with the bottom at 380 +
// 260 = 640.
std::string ColourCardDocument() {
  return R"({
  "front": [
    {"type": "rect", "x": 0, "y": 0, "width": 1024, "height": 640, "fill": "#e8f1fb", "stroke": "none"},
    {"type": "rect", "x": 0, "y": 0, "width": 1024, "height": 170, "fill": "#b3261e", "stroke": "none"},
    {"type": "ellipse", "x": 820, "y": 380, "width": 260, "height": 260, "fill": "#2e7d32", "stroke": "none"},
    {"type": "text", "x": 40, "y": 40, "text": "Quilo Tessel Works", "size": 64, "bold": true, "color": "white"},
    {"type": "text", "x": 42, "y": 118, "text": "VISITOR", "size": 36, "color": "#ffd54f"},
    {"type": "image", "x": 48, "y": 210, "width": 300, "height": 360, "path": ")" + kPhoto + R"("},
    {"type": "text", "x": 400, "y": 230, "text": "Ann Example", "size": 64, "bold": true, "color": "#0d47a1"},
    {"type": "text", "x": 402, "y": 320, "text": "Card Systems Engineer", "size": 36, "color": "#6a1b9a"},
    {"type": "line", "x1": 400, "y1": 380, "x2": 800, "y2": 380, "color": "#b3261e", "width": 4},
    {"type": "text", "x": 402, "y": 400, "text": "Valid 12/2029", "size": 34, "color": "black"}
  ]
})";
}

// Some numbers depend on others and must move together. The photo spans x 48 to 348, and its frame
// starts 4 earlier and is 8 wider, so 44 to 352. The centred "QT" stands at x 90, the middle of
// the ellipse at 40 + 100 / 2. On the back, the right-aligned text ends at 964, which leaves the
// same 60 as on the left.
std::string BadgeDocument() {
  return R"({
  "settings": {"blackPanel": 2, "panelPlan": 1},
  "front": [
    {"type": "rect", "x": 0, "y": 0, "width": 1024, "height": 150, "fill": "#1f4e8c", "stroke": "none"},
    {"type": "rect", "x": 0, "y": 150, "width": 1024, "height": 12, "fill": "#f2b705", "stroke": "none"},
    {"type": "ellipse", "x": 40, "y": 25, "width": 100, "height": 100, "fill": "white", "stroke": "none"},
    {"type": "text", "x": 90, "y": 48, "text": "QT", "size": 52, "bold": true, "color": "#1f4e8c", "align": "center"},
    {"type": "text", "x": 170, "y": 30, "text": "Quilo Tessel Works", "size": 60, "bold": true, "color": "white"},
    {"type": "text", "x": 172, "y": 98, "text": "STAFF IDENTITY CARD", "size": 30, "color": "#f2b705"},
    {"type": "image", "x": 48, "y": 200, "width": 300, "height": 360, "path": ")" + kPhoto + R"("},
    {"type": "rect", "x": 44, "y": 196, "width": 308, "height": 368, "fill": "none", "stroke": "#1f4e8c", "strokeWidth": 4},
    {"type": "text", "x": 400, "y": 210, "text": "Ann Example", "size": 64, "bold": true, "color": "black"},
    {"type": "text", "x": 402, "y": 295, "text": "Card Systems Engineer", "size": 36, "color": "#1f4e8c"},
    {"type": "line", "x1": 400, "y1": 350, "x2": 980, "y2": 350, "color": "#f2b705", "width": 4},
    {"type": "text", "x": 402, "y": 370, "text": "ID QT-004217", "size": 34, "color": "black"},
    {"type": "barcode", "x": 395, "y": 430, "width": 560, "height": 140, "data": "QT-004217", "showText": true, "size": 26}
  ],
  "back": [
    {"type": "text", "x": 60, "y": 60, "text": "This card remains the property of Quilo Tessel Works.", "size": 30, "color": "black"},
    {"type": "text", "x": 60, "y": 110, "text": "If found, please return it to the reception desk.", "size": 30, "color": "black"},
    {"type": "line", "x1": 60, "y1": 180, "x2": 964, "y2": 180, "color": "black", "width": 3},
    {"type": "text", "x": 60, "y": 210, "text": "Holder's signature", "size": 26, "color": "black"},
    {"type": "rect", "x": 60, "y": 250, "width": 600, "height": 110, "fill": "none", "stroke": "black", "strokeWidth": 3},
    {"type": "text", "x": 964, "y": 560, "text": "Valid until 12/2029", "size": 30, "bold": true, "color": "black", "align": "right"}
  ]
})";
}

}  // namespace

// The name is also the document's file name, so two kinds with one name would overwrite each
// other's document.
const char* CardKindName(CardKind kind) { return kind == CardKind::ColourCard ? "ColourCard" : "Badge"; }

std::unique_ptr<CardJob> MakeCardJob(CardKind kind, const std::string& directory, std::string* error) {
  const std::string path = directory + "/" + CardKindName(kind) + ".json";
  {
    // The inner scope closes the stream, so the text is flushed to the file before BuildJob is
    // given its path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << (kind == CardKind::ColourCard ? ColourCardDocument() : BadgeDocument());
    if (!out) {
      *error = "cannot write " + path;
      return nullptr;
    }
  }
  cardprint::PrinterConnection printer;
  auto job = std::make_unique<CardJob>();
  job->kind = kind;
  if (!printer.Open("", error) || !cardprint::ReadStoredDefault(printer, &job->record, error)) return nullptr;
  cardprint::JobOptions options;
  options.documents.push_back(path);
  if (!cardprint::BuildJob(options, job->measurer, &job->record, &job->plan, error)) return nullptr;
  job->pages = std::make_unique<cardprint::PreparedPages>(job->plan, job->measurer);
  // Each page is asked for here so that one that cannot be prepared fails now, not in the middle
  // of a print.
  for (std::size_t page = 0; page < job->plan.pages.size(); ++page)
    if (job->pages->Page(page, error) == nullptr) return nullptr;
  return job;
}

}  // namespace endtoend

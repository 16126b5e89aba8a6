// A rendering device in memory: the record, its two surfaces and a captured job stream.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/card_settings.h"
#include "render/card_pdev.h"
#include "render/document_sequence.h"
#include "render/platform_seams.h"
#include "render/random15.h"

namespace render_test {

// What the fake platform saw.
struct Captured {
  std::string stream;
  int failNextWrites = 0;  // that many WritePrinter calls fail without taking bytes
  render::RibbonInfo ribbon;
  DWORD lastError = 0;
  int ribbonReads = 0;
};
Captured& Platform();

void InstallFakePlatform();

class JobFixture {
 public:
  explicit JobFixture(bool portrait = false);
  ~JobFixture();
  JobFixture(const JobFixture&) = delete;
  JobFixture& operator=(const JobFixture&) = delete;

  render::CardPdev& pdev() { return *pdev_; }
  card::CardSettings& settings() { return pdev_->settings; }
  const render::Canvas& canvas() const { return canvas_; }

  bool StartDoc() { return render::StartDocument(*pdev_); }
  bool StartPage() { return render::StartPage(*pdev_, &canvas_); }
  bool SendPage() { return render::SendPage(*pdev_, &canvas_); }
  bool EndDoc() { return render::EndDocument(*pdev_); }
  // A started and sent page; `draw` runs between the two.
  template <class Draw>
  bool Page(Draw draw) {
    if (!StartPage()) return false;
    draw(*this);
    return SendPage();
  }
  bool Page() {
    return Page([](JobFixture&) {});
  }

  void SetColor(int x, int y, BYTE b, BYTE g, BYTE r);
  void SetBlack(int x, int y);  // clears the dot's bit: black
  void FillColor(BYTE b, BYTE g, BYTE r);

  const std::string& stream() const { return Platform().stream; }

 private:
  render::CardPdev* pdev_;
  std::vector<BYTE> color_;
  std::vector<BYTE> black_;
  render::Canvas canvas_{};
};

// A ribbon file answer for a YMCKO ribbon on a two-sided model.
render::RibbonInfo TwoSidedYmcko();

// Settings of the worked examples: known head values, front overlay full.
void UseExampleSettings(card::CardSettings& s);

// Printable form of a stream for failure messages: ESC as \e, CR as \r, image data summarised.
std::string Show(const std::string& bytes);

// Expected image data.
std::string WhiteDyeBlock();     // every value 1 in format 30, with its CR
std::string CornerDotBlack12();  // line 0 dot 0 black, the rest white, format 12, with its CR

}  // namespace render_test

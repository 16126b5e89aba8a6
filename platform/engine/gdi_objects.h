// Application drawing objects: pens, brushes, fonts, regions and bitmaps behind HGDIOBJ handles.
#pragma once

#include <atomic>
#include <vector>

#include "platform/engine/fonts.h"
#include "platform/engine/region.h"
#include "win/gdi.h"

namespace gdi {

enum class ObjectType { kPen, kBrush, kFont, kRegion, kBitmap };
enum class BrushStyle { kSolid, kHatch, kNull };

struct GdiObject {
  ObjectType type = ObjectType::kPen;
  bool stock = false;
  std::atomic<int> selections{0};  // device contexts it is selected into (from any thread)
  COLORREF color = 0;
  int penStyle = PS_SOLID;
  int penWidth = 1;
  BrushStyle brushStyle = BrushStyle::kSolid;
  int hatch = 0;
  engine::Font* font = nullptr;
  engine::Region region;
  // Bitmaps: the engine surface they own (1 or 24 bits per dot). A one-bit device-independent bitmap
  // keeps its two colours (0x00BBGGRR); a one-bit device bitmap has none and takes the colours of the
  // device context it is drawn into.
  HSURF surface = nullptr;
  bool dibSection = false;
  bool topDown = false;  // the row order a device-independent bitmap's bits were asked in
  std::vector<ULONG> colors;
};

GdiObject* FindObject(HGDIOBJ h);
GdiObject* FindObject(HGDIOBJ h, ObjectType type);
GdiObject* StockObject(int index);  // null for an unknown index
GdiObject* NewObject(ObjectType type);
BOOL DeleteGdiObject(HGDIOBJ h);

inline HGDIOBJ HandleOf(GdiObject* o) { return static_cast<HGDIOBJ>(o); }

}  // namespace gdi

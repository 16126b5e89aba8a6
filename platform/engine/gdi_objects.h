// Application drawing objects: pens, brushes, fonts and regions behind HGDIOBJ handles.
#pragma once

#include <atomic>

#include "platform/engine/fonts.h"
#include "platform/engine/region.h"
#include "win/gdi.h"

namespace gdi {

enum class ObjectType { kPen, kBrush, kFont, kRegion };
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
};

GdiObject* FindObject(HGDIOBJ h);
GdiObject* FindObject(HGDIOBJ h, ObjectType type);
GdiObject* StockObject(int index);  // null for an unknown index
GdiObject* NewObject(ObjectType type);
BOOL DeleteGdiObject(HGDIOBJ h);

inline HGDIOBJ HandleOf(GdiObject* o) { return static_cast<HGDIOBJ>(o); }

}  // namespace gdi

// What the document and device pages tell the property sheet service alike.
#pragma once

#include "win/compstui.h"

namespace cardprops {

// Fills the page description: update permission and the about notification, the library's instance, the
// caller's name (a string number), the callback, the items, the pages and the versions; the item name is the
// product line. User data and help file are the caller's to set.
void DescribePage(COMPROPSHEETUI* sheet, UINT callerName, _CPSUICALLBACK callback, OPTITEM* items, WORD count,
                  PDLGPAGE pages);
// Adds the page through the service of the info; true when the page exists.
bool AddPage(PROPSHEETUI_INFO* info, COMPROPSHEETUI* sheet);

}  // namespace cardprops

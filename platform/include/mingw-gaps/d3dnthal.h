// mingw-w64 ships winddi.h but not this Direct3D driver header, which winddi.h includes and then does not use.
#pragma once

// mingw-w64 ships winddi.h but not the DirectDraw driver header it includes first. winddi.h only names these
// records in the display-driver entry points, through pointers, and a printer driver uses none of them: they
// are declared here without contents. Found after the platform's own headers, so a toolchain that has the
// real header uses it.
#pragma once

typedef struct _DD_CALLBACKS DD_CALLBACKS;
typedef struct _DD_DIRECTDRAW_GLOBAL DD_DIRECTDRAW_GLOBAL;
typedef struct _DD_HALINFO DD_HALINFO;
typedef struct _DD_PALETTECALLBACKS DD_PALETTECALLBACKS;
typedef struct _DD_SURFACECALLBACKS DD_SURFACECALLBACKS;
typedef struct _DD_SURFACE_LOCAL DD_SURFACE_LOCAL;
typedef DD_SURFACE_LOCAL* PDD_SURFACE_LOCAL;
typedef struct _VIDEOMEMORY VIDEOMEMORY;

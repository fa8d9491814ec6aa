// The library's 80 font resources (pxgrdrv/font_resource.h), generated into
// font_resources_data.cpp, and the resource table the platform finds them in.
#pragma once

#include "pxgrdrv/font_resource.h"

struct FontResourceBytes {
  const BYTE* bytes;
  DWORD size;
};

// By resource id - 1.
extern const FontResourceBytes RESIDENT_FONT_RESOURCES[FONT_RESOURCE_COUNT];

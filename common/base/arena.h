// Arena: many small allocations that live exactly as long as one parse, cut
// from large chunks and released together.
#pragma once

#include "pxwin/types.h"

struct Arena;

// A new arena (its first chunk already holds the arena itself), or none when
// memory is short.
Arena* ArenaCreate();
// `size` zeroed bytes, 8-byte aligned, that stay valid until ArenaDestroy; none
// when memory is short or there is no arena. Single allocations are never freed.
void* ArenaAlloc(Arena* arena, SIZE_T size);
// Releases every chunk, and with them the arena; none is ignored.
void ArenaDestroy(Arena* arena);

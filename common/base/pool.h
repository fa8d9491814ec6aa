// Block pool: every allocation of one device comes from its pool, so disabling
// the device releases them all in one walk.
#pragma once

#include "pxwin/types.h"

struct Pool;

// A new empty pool, or none when memory is short.
Pool* PoolCreate();
// `size` zeroed bytes owned by the pool (8-byte aligned), or none when memory is
// short or there is no pool.
void* PoolAlloc(Pool* pool, SIZE_T size);
// Releases one block of the pool; a pointer the pool did not hand out (or
// already took back) is ignored.
void PoolFree(Pool* pool, void* pointer);
// Releases every block still allocated and the pool itself; none is ignored.
void PoolDestroy(Pool* pool);

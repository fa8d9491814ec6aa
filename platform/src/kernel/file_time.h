// FILETIME (100 ns since 1601-01-01 UTC) from host times.
#pragma once

#include <cstdint>

#include "pxwin/types.h"

FILETIME FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);

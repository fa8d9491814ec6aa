// Allocation failure injection for one scope: turned off again however the test
// ends.
#pragma once

#include "pxwin/kernel.h"

struct FailureCountdown {
  explicit FailureCountdown(LONG successes) { PxSetAllocFailureCountdown(successes); }
  ~FailureCountdown() { PxSetAllocFailureCountdown(-1); }
  FailureCountdown(const FailureCountdown&) = delete;
  FailureCountdown& operator=(const FailureCountdown&) = delete;
};

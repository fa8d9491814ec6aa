// The user's input for a sheet or dialog that a test opens: steps run one at
// a time whenever the window waits for input, until none are left.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "pxwin/types.h"

inline std::vector<std::function<void()>> g_steps;
inline std::size_t g_next = 0;

// The input idle handler (PxSetInputIdleHandler) that runs the next step.
inline BOOL RunSteps(void*) {
  if (g_next >= g_steps.size()) return FALSE;
  g_steps[g_next++]();
  return TRUE;
}

// The per-thread allocation failure injection (PxSetAllocFailureCountdown).
#pragma once

// Whether the injected failure is due now; counts one success otherwise.
bool InjectedAllocFailure();

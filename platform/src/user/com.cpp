// COM initialisation, counted per thread.
#include "pxwin/ole.h"

namespace {

thread_local unsigned t_initialised = 0;

}  // namespace

PXWINAPI HRESULT CoInitialize(LPVOID) { return t_initialised++ == 0 ? S_OK : S_FALSE; }

PXWINAPI void CoUninitialize() {
  if (t_initialised > 0) --t_initialised;
}

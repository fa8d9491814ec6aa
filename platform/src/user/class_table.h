// Lookup and registration of window classes inside the window stand-in.
#pragma once

#include "user/window_table.h"

namespace pxuser {

// The class a window of `instance` gets by this name: the module's own
// class first, else a global or system one; none when there is no such class.
WindowClass* FindClass(LPCWSTR name, HINSTANCE instance);
// Registers a class; system classes are global and cannot be unregistered.
ATOM AddClass(const WNDCLASSEXW& wc, bool system);

}  // namespace pxuser

// EngFindResource: a numbered resource of a module, found in its resource table.
#include "pxwin/ddi.h"
#include "pxwin/module.h"

PXWINAPI PVOID EngFindResource(HANDLE h, INT iName, INT iType, PULONG pulSize) {
  if (pulSize != nullptr) *pulSize = 0;
  // Only numbers 1 ... 65535 name resources, as MAKEINTRESOURCE makes them.
  if (iType <= 0 || iType > 0xFFFF || iName <= 0 || iName > 0xFFFF) {
    SetLastError(iType <= 0 || iType > 0xFFFF ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  auto* module = static_cast<HMODULE>(h);
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(static_cast<ULONG_PTR>(iName)),
                                 MAKEINTRESOURCEW(static_cast<ULONG_PTR>(iType)));
  if (resource == nullptr) return nullptr;
  PVOID bytes = LockResource(LoadResource(module, resource));
  if (bytes != nullptr && pulSize != nullptr) *pulSize = SizeofResource(module, resource);
  return bytes;
}

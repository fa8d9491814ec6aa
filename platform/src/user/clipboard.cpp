// The process's clipboard text.
#include <mutex>

#include "pxwin/user_driven.h"
#include "user/clipboard.h"

namespace pxuser {
namespace {

std::mutex g_lock;
std::u16string g_text;

}  // namespace

std::u16string ClipboardText() {
  std::lock_guard guard(g_lock);
  return g_text;
}

void SetClipboardTextOf(const std::u16string& text) {
  std::lock_guard guard(g_lock);
  g_text = text;
}

}  // namespace pxuser

PXWINAPI void PxSetClipboardText(LPCWSTR text) { pxuser::SetClipboardTextOf(text != nullptr ? text : u""); }

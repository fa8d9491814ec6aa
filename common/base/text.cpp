#include "base/text.h"

#include <algorithm>

#include "pxwin/kernel.h"

namespace {

// The length of a NUL-terminated text, looking at no more than `limit` characters.
template <class Char>
SIZE_T BoundedLength(const Char* text, SIZE_T limit) {
  SIZE_T length = 0;
  while (length < limit && text[length] != Char(0)) {
    ++length;
  }
  return length;
}

// The field size a count below 1 stands for: the whole text and its NUL.
template <class Char>
SIZE_T TargetSize(const Char* text, INT count) {
  if (count >= 1) {
    return SIZE_T(count);
  }
  return BoundedLength(text, SIZE_T(INT(0x7FFFFFFF) - 1)) + 1;
}

template <class Char>
void CopyField(Char* target, const Char* text, SIZE_T count) {
  if (target == nullptr || count == 0) {
    return;
  }
  const SIZE_T length = text == nullptr ? 0 : BoundedLength(text, count - 1);
  std::copy_n(text, length, target);
  std::fill(target + length, target + count, Char(0));
}

template <class Char>
const Char* AfterLastSeparator(const Char* path) {
  if (path == nullptr) {
    return nullptr;
  }
  const Char* name = path;
  for (const Char* p = path; *p != Char(0); ++p) {
    if (*p == Char('\\') || *p == Char('/')) {
      name = p + 1;
    }
  }
  return name;
}

}  // namespace

// The source is cut to size - 1 bytes first; no code page gives more UTF-16 units
// than bytes, so the conversion always fits before the NUL.
INT WideFromAnsi(LPWSTR target, LPCSTR text, INT count) {
  if (target == nullptr) {
    return 0;
  }
  if (text == nullptr) {
    text = "";
  }
  const SIZE_T size = TargetSize(text, count);
  const auto length = INT(BoundedLength(text, size - 1));
  INT written = 0;
  if (length > 0) {
    written = MultiByteToWideChar(CP_ACP, 0, text, length, target, INT(size - 1));
  }
  target[written] = u'\0';
  return written;
}

// The source is cut to size - 1 characters; should the code page still need more
// bytes than remain, the conversion fails and the target is left empty.
INT AnsiFromWide(LPSTR target, LPCWSTR text, INT count) {
  if (target == nullptr) {
    return 0;
  }
  if (text == nullptr) {
    text = u"";
  }
  const SIZE_T size = TargetSize(text, count);
  const auto length = INT(BoundedLength(text, size - 1));
  INT written = 0;
  if (length > 0) {
    written = WideCharToMultiByte(CP_ACP, 0, text, length, target, INT(size - 1), nullptr, nullptr);
  }
  target[written] = '\0';
  return written;
}

// Copies into a wide field and zeroes its rest.
void CopyWideField(LPWSTR target, LPCWSTR text, SIZE_T count) { CopyField(target, text, count); }

// Copies into a narrow field and zeroes its rest.
void CopyAnsiField(LPSTR target, LPCSTR text, SIZE_T count) { CopyField(target, text, count); }

// The file name of a wide path.
LPCWSTR FileNamePart(LPCWSTR path) { return AfterLastSeparator(path); }

// The file name of a narrow path.
LPCSTR FileNamePart(LPCSTR path) { return AfterLastSeparator(path); }

// The default form name for the metric choice.
LPCWSTR DefaultPaperName(bool metric) { return metric ? u"A4" : u"Letter"; }

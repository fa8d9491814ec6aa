// Dialog templates, read field by field from a bounded buffer.
#include "user/dialog_template.h"

#include <cstring>

#include "pxwin/dialogs.h"

namespace pxuser {
namespace {

// Parses a dialog template through a cursor that refuses to move past the given size.
// ReadDialogTemplate decides between the two layouts once, from the first two words, then reads
// the header, the optional font block and the items in stream order, and ReadItem follows the same
// choice. Every field must be consumed even if it isn't needed, since the next one has no position
// of its own. The first read that fails ends the parse with false and may leave the output partly
// filled, so callers must not use it then.
class Reader {
 public:
  Reader(const BYTE* bytes, size_t size) : bytes_(bytes), size_(size) {}
  bool Word(WORD& value) { return Raw(&value, 2); }
  bool Dword(DWORD& value) { return Raw(&value, 4); }
  bool Short(SHORT& value) { return Raw(&value, 2); }
  bool Byte(BYTE& value) { return Raw(&value, 1); }
  bool String(std::u16string& text) {
    text.clear();
    for (;;) {
      WORD c;
      if (!Word(c)) return false;
      if (c == 0) return true;
      text.push_back(static_cast<WCHAR>(c));
    }
  }
  // The first word decides the form: 0xFFFF announces a number, 0 is an empty field, and anything
  // else is already the first character of a string, so it is put back in front of the rest.
  bool NameOrNumber(NameOrOrdinal& field) {
    WORD first;
    if (!Word(first)) return false;
    if (first == 0xFFFF) {
      field.isOrdinal = true;
      return Word(field.ordinal);
    }
    if (first == 0) return true;
    std::u16string rest;
    if (!String(rest)) return false;
    field.text = static_cast<WCHAR>(first) + rest;
    return true;
  }
  // Items start on 32-bit boundaries from the template's start.
  bool Align() {
    // Rounds up to a multiple of 4: 18 becomes 20, and 20 stays.
    const size_t next = (at_ + 3) & ~size_t{3};
    if (next > size_) return false;
    at_ = next;
    return true;
  }
  bool Bytes(std::vector<BYTE>& out, size_t count) {
    if (count > size_ - at_) return false;
    out.assign(bytes_ + at_, bytes_ + at_ + count);
    at_ += count;
    return true;
  }

 private:
  bool Raw(void* value, size_t count) {
    // at_ never exceeds size_, so this subtraction can't wrap, whereas at_ + count could.
    if (count > size_ - at_) return false;
    std::memcpy(value, bytes_ + at_, count);
    at_ += count;
    return true;
  }
  const BYTE* bytes_;
  size_t size_;
  size_t at_ = 0;
};

bool ReadItem(Reader& in, bool extended, DialogItem& item) {
  if (!in.Align()) return false;
  if (extended) {
    // The extended layout has the extended style before the style, the plain one after it.
    if (!in.Dword(item.helpId) || !in.Dword(item.exStyle) || !in.Dword(item.style)) return false;
  } else if (!in.Dword(item.style) || !in.Dword(item.exStyle)) {
    return false;
  }
  if (!in.Short(item.x) || !in.Short(item.y) || !in.Short(item.cx) || !in.Short(item.cy)) return false;
  if (extended) {
    if (!in.Dword(item.id)) return false;
  } else {
    WORD id;
    if (!in.Word(id)) return false;
    item.id = id;
  }
  WORD extra;
  if (!in.NameOrNumber(item.windowClass) || !in.NameOrNumber(item.title) || !in.Word(extra)) return false;
  return in.Bytes(item.creationData, extra);
}

}  // namespace

std::u16string ClassOfOrdinal(WORD ordinal) {
  switch (ordinal) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: return u"";
  }
}

bool ReadDialogTemplate(const BYTE* bytes, size_t size, DialogTemplate& out) {
  if (bytes == nullptr) return false;
  // Clears what an earlier read left, because optional fields are not written when absent.
  out = DialogTemplate{};
  Reader in(bytes, size);
  WORD version = 0, signature = 0;
  if (!in.Word(version) || !in.Word(signature)) return false;
  WORD count = 0;
  if (version == 1 && signature == 0xFFFF) {
    out.extended = true;
    if (!in.Dword(out.helpId) || !in.Dword(out.exStyle) || !in.Dword(out.style)) return false;
  } else {
    // In the plain layout the first two words are the halves of the style: 0x00C0 and 0x80C8 make
    // 0x80C800C0.
    out.style = static_cast<DWORD>(version) | (static_cast<DWORD>(signature) << 16);
    if (!in.Dword(out.exStyle)) return false;
  }
  if (!in.Word(count) || !in.Short(out.x) || !in.Short(out.y) || !in.Short(out.cx) || !in.Short(out.cy)) return false;
  if (!in.NameOrNumber(out.menu) || !in.NameOrNumber(out.windowClass) || !in.String(out.title)) return false;
  if (out.style & DS_SETFONT) {
    out.hasFont = true;
    if (!in.Word(out.pointSize)) return false;
    if (out.extended && (!in.Word(out.weight) || !in.Byte(out.italic) || !in.Byte(out.charSet))) return false;
    if (!in.String(out.face)) return false;
  }
  // The count is a 16-bit value, so even a damaged template asks for at most 65535 items here.
  out.items.resize(count);
  for (DialogItem& item : out.items) {
    if (!ReadItem(in, out.extended, item)) return false;
  }
  return true;
}

}  // namespace pxuser

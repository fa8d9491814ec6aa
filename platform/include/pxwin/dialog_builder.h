// Host and test helper: writes a dialog template in the DLGTEMPLATEEX
// layout, as a resource compiler would, for dialogs made in memory.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "pxwin/dialogs.h"

class PxDialogBuilder {
 public:
  // The dialog: style (DS_SETFONT is added when a face is given), position
  // and size in dialog units, caption, font.
  PxDialogBuilder(DWORD style, SHORT x, SHORT y, SHORT cx, SHORT cy, const std::u16string& caption,
                  WORD pointSize = 8, const std::u16string& face = u"MS Shell Dlg", DWORD exStyle = 0) {
    Word(1);
    Word(0xFFFF);
    Dword(0);
    Dword(exStyle);
    Dword(face.empty() ? style : style | DS_SETFONT);
    countAt_ = bytes_.size();
    Word(0);
    Short(x);
    Short(y);
    Short(cx);
    Short(cy);
    Word(0);  // no menu
    Word(0);  // the dialog class
    Text(caption);
    if (!face.empty()) {
      Word(pointSize);
      Word(400);
      bytes_.push_back(0);
      bytes_.push_back(1);
      Text(face);
    }
  }
  // A control of a predefined class (0x80 Button ... 0x85 ComboBox).
  PxDialogBuilder& Control(WORD classOrdinal, DWORD id, const std::u16string& text, DWORD style, SHORT x, SHORT y,
                           SHORT cx, SHORT cy, DWORD exStyle = 0) {
    Start(id, style, x, y, cx, cy, exStyle);
    Word(0xFFFF);
    Word(classOrdinal);
    Text(text);
    Word(0);
    return *this;
  }
  // A control of a class named by string; `titleOrdinal` non-zero names a
  // resource (a picture) instead of a text.
  PxDialogBuilder& Control(const std::u16string& className, DWORD id, const std::u16string& text, DWORD style, SHORT x,
                           SHORT y, SHORT cx, SHORT cy, DWORD exStyle = 0, WORD titleOrdinal = 0) {
    Start(id, style, x, y, cx, cy, exStyle);
    Text(className);
    if (titleOrdinal != 0) {
      Word(0xFFFF);
      Word(titleOrdinal);
    } else {
      Text(text);
    }
    Word(0);
    return *this;
  }
  const std::vector<BYTE>& Bytes() const { return bytes_; }
  const DLGTEMPLATE* Template() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

 private:
  void Start(DWORD id, DWORD style, SHORT x, SHORT y, SHORT cx, SHORT cy, DWORD exStyle) {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    Dword(0);
    Dword(exStyle);
    Dword(style);
    Short(x);
    Short(y);
    Short(cx);
    Short(cy);
    Dword(id);
    WORD count;
    std::memcpy(&count, bytes_.data() + countAt_, 2);
    ++count;
    std::memcpy(bytes_.data() + countAt_, &count, 2);
  }
  void Word(WORD value) { Raw(&value, 2); }
  void Short(SHORT value) { Raw(&value, 2); }
  void Dword(DWORD value) { Raw(&value, 4); }
  void Text(const std::u16string& text) {
    for (WCHAR c : text) Word(c);
    Word(0);
  }
  void Raw(const void* value, size_t count) {
    const auto* p = static_cast<const BYTE*>(value);
    bytes_.insert(bytes_.end(), p, p + count);
  }
  std::vector<BYTE> bytes_;
  size_t countAt_ = 0;
};

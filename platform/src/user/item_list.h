// The items of list boxes and combo boxes: texts, item data, sorting and
// the searches, with the answers both classes give (index, LB_ERR).
#pragma once

#include <string>
#include <vector>

#include "pxwin/types.h"

namespace pxuser {

constexpr LRESULT LIST_ERR = -1;

struct ListItem {
  std::u16string text;
  ULONG_PTR data = 0;
  bool selected = false;  // multiple-selection list boxes
};

class ItemList {
 public:
  // Appends (or, sorted, inserts in order); the index.
  LRESULT Add(const std::u16string& text, bool sorted);
  // At index (-1: the end); the index, or LIST_ERR beyond the end.
  LRESULT Insert(LRESULT index, const std::u16string& text);
  // The count left, or LIST_ERR.
  LRESULT Delete(LRESULT index);
  void Clear() { items_.clear(); }
  LRESULT Count() const { return static_cast<LRESULT>(items_.size()); }
  bool Valid(LRESULT index) const { return index >= 0 && index < Count(); }
  ListItem* At(LRESULT index) { return Valid(index) ? &items_[static_cast<size_t>(index)] : nullptr; }
  // The first item after `start` (-1: from the top), wrapping, whose text
  // begins with (or, exact, equals) `text` ignoring case; LIST_ERR for none.
  LRESULT Find(LRESULT start, const std::u16string& text, bool exact) const;
  // Copies an item's text with its NUL into `out`; the length or LIST_ERR.
  LRESULT CopyText(LRESULT index, LPWSTR out) const;

 private:
  std::vector<ListItem> items_;
};

}  // namespace pxuser

namespace pxuser {

// The item messages both classes answer, by what they do.
enum class ListOp { Add, Insert, Delete, Reset, Count, GetText, GetTextLength, GetData, SetData, Find, FindExact };
// Carries out one; the class's answer.
LRESULT RunListOp(ItemList& list, ListOp op, WPARAM wParam, LPARAM lParam, bool sorted);

}  // namespace pxuser

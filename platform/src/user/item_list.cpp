// Items of list boxes and combo boxes.
#include "user/item_list.h"

#include <algorithm>

#include "user/window_table.h"

namespace pxuser {
namespace {

bool LessFolded(const std::u16string& a, const std::u16string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](WCHAR x, WCHAR y) { return FoldCase(x) < FoldCase(y); });
}

bool StartsFolded(const std::u16string& text, const std::u16string& prefix, bool exact) {
  if (exact ? text.size() != prefix.size() : text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](WCHAR x, WCHAR y) { return FoldCase(x) == FoldCase(y); });
}

}  // namespace

LRESULT ItemList::Add(const std::u16string& text, bool sorted) {
  auto at = items_.end();
  if (sorted) {
    at = std::upper_bound(items_.begin(), items_.end(), text,
                          [](const std::u16string& t, const ListItem& item) { return LessFolded(t, item.text); });
  }
  at = items_.insert(at, ListItem{text, 0, false});
  return at - items_.begin();
}

LRESULT ItemList::Insert(LRESULT index, const std::u16string& text) {
  if (index == -1) index = Count();
  if (index < 0 || index > Count()) return LIST_ERR;
  items_.insert(items_.begin() + index, ListItem{text, 0, false});
  return index;
}

LRESULT ItemList::Delete(LRESULT index) {
  if (!Valid(index)) return LIST_ERR;
  items_.erase(items_.begin() + index);
  return Count();
}

LRESULT ItemList::Find(LRESULT start, const std::u16string& text, bool exact) const {
  const LRESULT count = Count();
  if (count == 0) return LIST_ERR;
  if (start < -1 || start >= count) start = -1;
  for (LRESULT step = 1; step <= count; ++step) {
    const LRESULT i = (start + step) % count;
    if (StartsFolded(items_[static_cast<size_t>(i)].text, text, exact)) return i;
  }
  return LIST_ERR;
}

LRESULT ItemList::CopyText(LRESULT index, LPWSTR out) const {
  if (!Valid(index) || out == nullptr) return LIST_ERR;
  const std::u16string& text = items_[static_cast<size_t>(index)].text;
  text.copy(out, text.size());
  out[text.size()] = 0;
  return static_cast<LRESULT>(text.size());
}

}  // namespace pxuser

namespace pxuser {

LRESULT RunListOp(ItemList& list, ListOp op, WPARAM wParam, LPARAM lParam, bool sorted) {
  const auto index = static_cast<LRESULT>(static_cast<INT>(wParam));
  const auto text = [&] { return std::u16string(lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : u""); };
  switch (op) {
    case ListOp::Add: return list.Add(text(), sorted);
    case ListOp::Insert: return list.Insert(index, text());
    case ListOp::Delete: return list.Delete(index);
    case ListOp::Reset: list.Clear(); return 0;
    case ListOp::Count: return list.Count();
    case ListOp::GetText: return list.CopyText(index, reinterpret_cast<LPWSTR>(lParam));
    case ListOp::GetTextLength: return list.Valid(index) ? static_cast<LRESULT>(list.At(index)->text.size()) : LIST_ERR;
    case ListOp::GetData: return list.Valid(index) ? static_cast<LRESULT>(list.At(index)->data) : LIST_ERR;
    case ListOp::SetData:
      if (!list.Valid(index)) return LIST_ERR;
      list.At(index)->data = static_cast<ULONG_PTR>(lParam);
      return 0;
    case ListOp::Find: return list.Find(index, text(), false);
    case ListOp::FindExact: return list.Find(index, text(), true);
  }
  return LIST_ERR;
}

}  // namespace pxuser

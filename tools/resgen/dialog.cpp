// Dialog templates (DLGTEMPLATEEX) and menu templates (MENUTEMPLATE).
#include <algorithm>
#include <cctype>

#include "sections.h"

namespace resgen {
namespace {

// Turns the statements of a dialog or menu section into the binary template. A section receives
// its statements in source order through Statement, then one Finish, which checks the whole and
// appends a single resource to the output. Dialog packs each control as it is read and joins them
// in Finish, because the header in front holds their count. Menu builds a tree first, because the
// last item of each level carries an end mark. Errors go to Where::Fail, and the code after such a
// call relies on its not returning.
constexpr std::uint32_t WS_CHILD = 0x40000000;
constexpr std::uint32_t WS_VISIBLE = 0x10000000;
constexpr std::uint32_t DS_SETFONT = 0x40;

// A name or an ordinal (sz_Or_Ord): "#N" is the ordinal N, anything else a
// text.
void NameOrOrdinal(Bytes& bytes, const std::string& field, const Where& where) {
  const std::string text = Unescape(field, where);
  // The mark is looked for in the raw field, so a text that opens with a quote stays a text even
  // if "#" comes next. The field #101 is written as the words 0xFFFF and 0x0065.
  if (!field.empty() && field[0] == '#') {
    bytes.Word(0xFFFF);
    bytes.Word(static_cast<unsigned>(Integer(field.substr(1), where, 0, 0xFFFF)));
    return;
  }
  bytes.Wide(Utf16(text, where));
}

// The predefined control classes are written as their atoms.
void ControlClass(Bytes& bytes, const std::string& field, const Where& where) {
  // The order is part of the format: the position gives the atom, so "static" at index 2 becomes
  // 0x0082. The loop below has the table's length written into it.
  static const char* const PREDEFINED[] = {"button", "edit", "static", "listbox", "scrollbar", "combobox"};
  std::string lower = Unescape(field, where);
  if (lower.empty()) where.Fail("a control needs a class");
  // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
  // above 0x7F can be as plain char.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (unsigned i = 0; i < 6; ++i) {
    if (lower == PREDEFINED[i]) {
      bytes.Word(0xFFFF);
      bytes.Word(0x0080 + i);
      return;
    }
  }
  // Written from the field again, since the lowercase copy served only for the comparison.
  bytes.Wide(Utf16(Unescape(field, where), where));
}

struct Box {
  long x = 0, y = 0, cx = 0, cy = 0;
};

Box ReadBox(const std::string& text, const Where& where) {
  std::vector<long> numbers;
  std::string word;
  // The added blank ends the last number, so the loop needs no extra step after it: in "10 20 50
  // 14" the 14 is stored on that blank.
  std::string rest = text + " ";
  for (char c : rest) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) numbers.push_back(Integer(word, where, -32768, 32767));
      word.clear();
    } else {
      word += c;
    }
  }
  if (numbers.size() != 4) where.Fail("a position is X Y CX CY");
  // Only the size is limited to 0 and above; X and Y may be negative.
  if (numbers[2] < 0 || numbers[3] < 0) where.Fail("a width or height below 0");
  return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

// The mask keeps the low 16 bits, which stores a negative position in two's complement: -1 becomes
// 0xFFFF.
void PutBox(Bytes& bytes, const Box& box) {
  bytes.Word(static_cast<unsigned>(box.x) & 0xFFFF);
  bytes.Word(static_cast<unsigned>(box.y) & 0xFFFF);
  bytes.Word(static_cast<unsigned>(box.cx) & 0xFFFF);
  bytes.Word(static_cast<unsigned>(box.cy) & 0xFFFF);
}

// Collects a dialog's properties in whatever order they come and writes them in the template's
// order in Finish. A repeated caption, style, exstyle, helpid or rect replaces the earlier one;
// controls keep their source order.
class Dialog : public Section {
 public:
  Dialog(unsigned id, Output& out) : id_(id), out_(out) {}

  void Statement(const std::string& key, const std::string& value, const Where& where) override {
    if (key == "caption") {
      caption_ = Utf16(Unescape(value, where), where);
    } else if (key == "style") {
      style_ = Style(value, 0, where);
    } else if (key == "exstyle") {
      exStyle_ = Style(value, 0, where);
    } else if (key == "helpid") {
      helpId_ = static_cast<std::uint32_t>(Integer(value, where, 0, 0xFFFFFFFFL));
    } else if (key == "rect") {
      box_ = ReadBox(value, where);
      hasBox_ = true;
    } else if (key == "font") {
      Font(value, where);
    } else if (key == "control") {
      Control(value, where);
    } else {
      where.Fail("a dialog takes caption, style, exstyle, helpid, rect, font and control, not " + key);
    }
  }

  void Finish(const Where& where, Output& out) override {
    if (!hasBox_) where.Fail("dialog " + std::to_string(id_) + " has no rect");
    // The style would announce font fields that are not there, and a reader would take the bytes
    // of the first control for them.
    if ((style_ & DS_SETFONT) != 0 && !hasFont_) where.Fail("DS_SETFONT without a font");
    Bytes bytes;
    bytes.Word(1);       // dlgVer
    bytes.Word(0xFFFF);  // signature
    bytes.Dword(helpId_);
    bytes.Dword(exStyle_);
    // A font statement turns DS_SETFONT on by itself, because this bit tells the reader that font
    // fields follow the caption.
    bytes.Dword(style_ | (hasFont_ ? DS_SETFONT : 0));
    bytes.Word(count_);
    PutBox(bytes, box_);
    bytes.Word(0);  // no menu
    bytes.Word(0);  // the standard dialog class
    bytes.Wide(caption_);
    if (hasFont_) bytes.Append(font_.data());
    for (const auto& item : items_) {
      // Each control must start on a 4-byte boundary, and texts of varying length come before it.
      // Aligning ahead of the item leaves no padding after the last one.
      bytes.Align(4);
      bytes.Append(item);
    }
    out.resources.push_back({RT_DIALOG, id_, {}, std::move(bytes.data())});
  }

 private:
  // Packs the fields in template order into a buffer of their own, as they belong after the
  // caption, which may not have been read yet.
  void Font(const std::string& value, const Where& where) {
    const auto fields = Fields(value, ',', where);
    if (fields.size() != 5) where.Fail("a font is POINTS, WEIGHT, ITALIC, CHARSET, FACE");
    font_.Word(static_cast<unsigned>(Integer(fields[0], where, 1, 0xFFFF)));
    font_.Word(static_cast<unsigned>(Integer(fields[1], where, 0, 1000)));
    font_.Byte(static_cast<unsigned>(Integer(fields[2], where, 0, 1)));
    font_.Byte(static_cast<unsigned>(Integer(fields[3], where, 0, 255)));
    font_.Wide(Utf16(Unescape(fields[4], where), where));
    hasFont_ = true;
  }

  // CLASS, ID, TEXT, STYLE, EXSTYLE, X Y CX CY[, HELPID]; WS_CHILD and
  // WS_VISIBLE are implied ("NOT WS_VISIBLE" takes the second away).
  void Control(const std::string& value, const Where& where) {
    const auto fields = Fields(value, ',', where);
    if (fields.size() != 6 && fields.size() != 7) {
      where.Fail("a control is CLASS, ID, TEXT, STYLE, EXSTYLE, X Y CX CY[, HELPID]");
    }
    // The header stores the count in 16 bits, so one more would wrap to 0.
    if (count_ == 0xFFFF) where.Fail("too many controls");
    // The id may be -1, which the cast below stores as 0xFFFFFFFF.
    const long id = Id(fields[1], where, -1, 0xFFFF, out_);
    Bytes item;
    item.Dword(fields.size() == 7 ? static_cast<std::uint32_t>(Integer(fields[6], where, 0, 0xFFFFFFFFL)) : 0);
    // The template wants the extended style before the style, the reverse of the source, hence
    // field 4 ahead of field 3.
    item.Dword(Style(fields[4], 0, where));
    item.Dword(Style(fields[3], WS_CHILD | WS_VISIBLE, where));
    PutBox(item, ReadBox(fields[5], where));
    item.Dword(static_cast<std::uint32_t>(id));
    ControlClass(item, fields[0], where);
    NameOrOrdinal(item, fields[2], where);
    item.Word(0);  // no creation data
    items_.push_back(std::move(item.data()));
    ++count_;
  }

  unsigned id_;
  // Needed while statements are read, to resolve ids, so the output must outlive the section.
  Output& out_;
  std::u16string caption_;
  std::uint32_t style_ = 0;
  std::uint32_t exStyle_ = 0;
  std::uint32_t helpId_ = 0;
  Box box_;
  bool hasBox_ = false;
  Bytes font_;
  bool hasFont_ = false;
  unsigned count_ = 0;
  std::vector<std::vector<std::uint8_t>> items_;
};

constexpr unsigned MF_POPUP = 0x10;
constexpr unsigned MF_END = 0x80;

// One entry of the menu tree. A separator is an item left at its defaults: no flags, id 0 and
// empty text. Only a popup has children, and its id is not written.
struct MenuItem {
  unsigned flags = 0;
  unsigned id = 0;
  std::u16string text;
  std::vector<MenuItem> children;
  bool popup = false;
};

// Names must match exactly, in capitals, and an unknown one is an error. GRAYED|CHECKED gives 0x1
// | 0x8 = 0x9.
unsigned MenuFlags(const std::string& text, const Where& where) {
  static const std::pair<const char*, unsigned> NAMES[] = {{"GRAYED", 0x1}, {"INACTIVE", 0x2},  {"CHECKED", 0x8},
                                                           {"MENUBARBREAK", 0x20}, {"MENUBREAK", 0x40},
                                                           {"HELP", 0x4000}};
  unsigned flags = 0;
  for (const std::string& word : Fields(text, '|', where)) {
    bool known = false;
    for (const auto& [name, bits] : NAMES) {
      if (word == name) {
        flags |= bits;
        known = true;
      }
    }
    if (!known) where.Fail("unknown menu flag: " + word);
  }
  return flags;
}

// Writes the tree depth first, with a popup's children right after its text.
void PutMenu(Bytes& bytes, const std::vector<MenuItem>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    // The format has no item counts, so MF_END on the last item is what closes a level. A popup
    // that comes last is written as 0x90, and a checked item that ends it as 0x88.
    const unsigned flags = item.flags | (item.popup ? MF_POPUP : 0) | (i + 1 == items.size() ? MF_END : 0);
    bytes.Word(flags);
    // A popup has no id word in the template; writing one would shift everything after it.
    if (!item.popup) bytes.Word(item.id);
    bytes.Wide(item.text);
    if (item.popup) PutMenu(bytes, item.children);
  }
}

class Menu : public Section {
 public:
  Menu(unsigned id, std::u16string name, Output& out) : id_(id), name_(std::move(name)), out_(out) {
    // The bottom of the stack points into this object, so a Menu must stay where it was built and
    // not be copied or moved.
    open_.push_back(&top_);
  }

  // popup = TEXT[, FLAGS] ... end; item = ID, TEXT[, FLAGS]; separator.
  void Statement(const std::string& key, const std::string& value, const Where& where) override {
    if (key == "end") {
      if (open_.size() == 1) where.Fail("end without a popup");
      // An empty popup would write no MF_END, and the reader would take the items after it as its
      // children.
      if (open_.back()->empty()) where.Fail("a popup without items");
      open_.pop_back();
      return;
    }
    MenuItem item;
    if (key == "separator") {
      if (!value.empty()) where.Fail("a separator takes nothing");
    } else if (key == "popup" || key == "item") {
      auto fields = Fields(value, ',', where);
      if (key == "item") {
        if (fields.size() < 2) where.Fail("an item is ID, TEXT[, FLAGS]");
        item.id = static_cast<unsigned>(Id(fields[0], where, 0, 0xFFFF, out_));
        // With the id removed, an item and a popup have the same shape, so the checks below serve
        // both: one or two fields must remain.
        fields.erase(fields.begin());
      }
      if (fields.empty() || fields.size() > 2) where.Fail("expected TEXT[, FLAGS]");
      item.text = Utf16(Unescape(fields[0], where), where);
      if (fields.size() == 2) item.flags = MenuFlags(fields[1], where);
      item.popup = key == "popup";
    } else {
      where.Fail("a menu takes popup, item, separator and end, not " + key);
    }
    open_.back()->push_back(std::move(item));
    // The pointer leads into an element of the enclosing list. It stays valid because only the
    // innermost open list grows; the enclosing one gets no new item until "end" removes this
    // pointer.
    if (open_.back()->back().popup) open_.push_back(&open_.back()->back().children);
  }

  void Finish(const Where& where, Output& out) override {
    // One entry left means just the top level is open, so every popup met its "end".
    if (open_.size() != 1) where.Fail("a popup is not ended");
    if (top_.empty()) where.Fail("an empty menu");
    Bytes bytes;
    bytes.Word(0);  // version
    bytes.Word(0);  // header size
    PutMenu(bytes, top_);
    out.resources.push_back({RT_MENU, id_, name_, std::move(bytes.data())});
  }

 private:
  unsigned id_;
  std::u16string name_;
  Output& out_;
  std::vector<MenuItem> top_;
  // The lists being filled, outermost first; new items go into the last one.
  std::vector<std::vector<MenuItem>*> open_;
};

}  // namespace

std::unique_ptr<Section> DialogSection(unsigned id, Output& out) { return std::make_unique<Dialog>(id, out); }

std::unique_ptr<Section> MenuSection(unsigned id, const std::u16string& name, Output& out) {
  return std::make_unique<Menu>(id, name, out);
}

}  // namespace resgen

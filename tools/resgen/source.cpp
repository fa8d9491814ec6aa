// Reading the pieces of a statement: numbers, texts, fields, styles and ids.
#include "source.h"

#include <map>

namespace resgen {

void Where::Fail(const std::string& message) const {
  throw SourceError(file + ":" + std::to_string(line), message);
}

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  // A text of blanks alone has no first character to keep; leaving here keeps npos out of the
  // length sum below.
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Base 0 lets the prefix choose the base: 0x1F gives 31, and a leading 0 alone means octal, so 010
// gives 8. The range test is made on the long long, before the value is narrowed.
long Integer(const std::string& text, const Where& where, long min, long max) {
  std::size_t used = 0;
  long long value = 0;
  try {
    value = std::stoll(text, &used, 0);
  } catch (const std::exception&) {
    // stoll throws both for a text without digits and for a number too big for long long. Zero
    // characters used makes the test below fail for either, so both end in the same message.
    used = 0;
  }
  // Trailing characters count as an error: "12px" uses 2 of its 4 characters. An empty text needs
  // its own test, since there 0 used equals a size of 0.
  if (text.empty() || used != text.size() || value < min || value > max) {
    where.Fail("not a number from " + std::to_string(min) + " to " + std::to_string(max) + ": " + text);
  }
  return static_cast<long>(value);
}

// Decodes one sequence per round: the lead byte gives the length and the top bits, the following
// bytes add 6 bits each, and the code is checked before it is written. C3 A9 starts with 3 and
// becomes 3 << 6 | 0x29, which is U+00E9.
std::u16string Utf16(const std::string& text, const Where& where) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::uint32_t code = 0;
    std::size_t length = 0;
    if (c < 0x80) {
      code = c;
      length = 1;
    } else if ((c & 0xE0) == 0xC0) {
      code = c & 0x1F;
      length = 2;
    } else if ((c & 0xF0) == 0xE0) {
      code = c & 0x0F;
      length = 3;
    } else if ((c & 0xF8) == 0xF0) {
      code = c & 0x07;
      length = 4;
    } else {
      where.Fail("text is not UTF-8");
    }
    // Tested before the following bytes are read, so a sequence cut off by the end of the text is
    // not read past it.
    if (i + length > text.size()) where.Fail("text is not UTF-8");
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) where.Fail("text is not UTF-8");
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr std::uint32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    // SMALLEST is indexed by length and rejects codes written longer than needed: C0 80 decodes to
    // 0, below the 0x80 that two bytes start at. Surrogate codes are rejected too, as UTF-16 uses
    // them only in pairs.
    if (code < SMALLEST[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      where.Fail("text is not UTF-8");
    }
    if (code >= 0x10000) {
      // Codes past 16 bits become two units holding 10 bits each: U+1F600 less 0x10000 is 0xF600,
      // which gives D83D and DE00.
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

// Takes off the outer quotes first and then resolves escapes, which are read in unquoted text as
// well. Since Fields trims blanks, quotes are the way to keep them at either end of a text.
std::string Unescape(const std::string& value, const Where& where) {
  std::string text = value;
  if (!text.empty() && text.front() == '"') {
    // The size test catches a lone quote, which is both the first and the last character.
    if (text.size() < 2 || text.back() != '"') where.Fail("a quoted text ends in \"");
    text = text.substr(1, text.size() - 2);
  }
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps onto the letter after the backslash. A text such as "abc\" fails here: its last quote
    // was taken as the closing one, which leaves the backslash at the end.
    if (++i == text.size()) where.Fail("a backslash ends the text");
    switch (text[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      default: where.Fail(std::string("unknown escape \\") + text[i]);
    }
  }
  return out;
}

// Quotes and escapes stay in the fields, so each can go through Unescape afterwards. The result
// has at least one field: an empty text gives one empty field, and a,,b gives three with an empty
// middle.
std::vector<std::string> Fields(const std::string& text, char separator, const Where& where) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Inside quotes a backslash and the character after it are copied as a pair, so that \" does
    // not end the quoted part and expose a later separator.
    if (quoted && c == '\\' && i + 1 < text.size()) {
      field += c;
      field += text[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == separator && !quoted) {
      fields.push_back(Trim(field));
      field.clear();
      continue;
    }
    field += c;
  }
  if (quoted) where.Fail("a quoted text ends in \"");
  fields.push_back(Trim(field));
  return fields;
}

namespace {

// Built on the first call and shared afterwards. Different kinds of window reuse the same bits
// (WS_GROUP and WS_MINIMIZEBOX are both 0x20000), and some names are values of a field, not single
// bits: BS_DEFPUSHBUTTON | BS_CHECKBOX is 3, the value of BS_AUTOCHECKBOX.
const std::map<std::string, std::uint32_t>& StyleNames() {
  static const std::map<std::string, std::uint32_t> names = {
      // windows
      {"WS_OVERLAPPED", 0}, {"WS_POPUP", 0x80000000}, {"WS_CHILD", 0x40000000}, {"WS_MINIMIZE", 0x20000000},
      {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000}, {"WS_CLIPSIBLINGS", 0x04000000},
      {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000}, {"WS_CAPTION", 0x00C00000},
      {"WS_BORDER", 0x00800000}, {"WS_DLGFRAME", 0x00400000}, {"WS_VSCROLL", 0x00200000},
      {"WS_HSCROLL", 0x00100000}, {"WS_SYSMENU", 0x00080000}, {"WS_THICKFRAME", 0x00040000},
      {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000}, {"WS_MINIMIZEBOX", 0x00020000},
      {"WS_MAXIMIZEBOX", 0x00010000},
      // extended window styles
      {"WS_EX_DLGMODALFRAME", 0x1}, {"WS_EX_NOPARENTNOTIFY", 0x4}, {"WS_EX_TOPMOST", 0x8},
      {"WS_EX_TRANSPARENT", 0x20}, {"WS_EX_TOOLWINDOW", 0x80}, {"WS_EX_WINDOWEDGE", 0x100},
      {"WS_EX_CLIENTEDGE", 0x200}, {"WS_EX_CONTEXTHELP", 0x400}, {"WS_EX_RIGHT", 0x1000},
      {"WS_EX_CONTROLPARENT", 0x10000}, {"WS_EX_STATICEDGE", 0x20000},
      // dialogs
      {"DS_ABSALIGN", 0x1}, {"DS_SYSMODAL", 0x2}, {"DS_3DLOOK", 0x4}, {"DS_FIXEDSYS", 0x8},
      {"DS_NOFAILCREATE", 0x10}, {"DS_LOCALEDIT", 0x20}, {"DS_SETFONT", 0x40}, {"DS_MODALFRAME", 0x80},
      {"DS_NOIDLEMSG", 0x100}, {"DS_SETFOREGROUND", 0x200}, {"DS_CONTROL", 0x400}, {"DS_CENTER", 0x800},
      {"DS_CENTERMOUSE", 0x1000}, {"DS_CONTEXTHELP", 0x2000}, {"DS_SHELLFONT", 0x48},
      // buttons
      {"BS_PUSHBUTTON", 0x0}, {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2}, {"BS_AUTOCHECKBOX", 0x3},
      {"BS_RADIOBUTTON", 0x4}, {"BS_3STATE", 0x5}, {"BS_AUTO3STATE", 0x6}, {"BS_GROUPBOX", 0x7},
      {"BS_AUTORADIOBUTTON", 0x9}, {"BS_OWNERDRAW", 0xB}, {"BS_LEFTTEXT", 0x20}, {"BS_ICON", 0x40},
      {"BS_BITMAP", 0x80}, {"BS_LEFT", 0x100}, {"BS_RIGHT", 0x200}, {"BS_CENTER", 0x300}, {"BS_TOP", 0x400},
      {"BS_BOTTOM", 0x800}, {"BS_VCENTER", 0xC00}, {"BS_PUSHLIKE", 0x1000}, {"BS_MULTILINE", 0x2000},
      {"BS_NOTIFY", 0x4000}, {"BS_FLAT", 0x8000},
      // edits
      {"ES_LEFT", 0x0}, {"ES_CENTER", 0x1}, {"ES_RIGHT", 0x2}, {"ES_MULTILINE", 0x4}, {"ES_UPPERCASE", 0x8},
      {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20}, {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80},
      {"ES_NOHIDESEL", 0x100}, {"ES_OEMCONVERT", 0x400}, {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000},
      {"ES_NUMBER", 0x2000},
      // statics
      {"SS_LEFT", 0x0}, {"SS_CENTER", 0x1}, {"SS_RIGHT", 0x2}, {"SS_ICON", 0x3}, {"SS_BLACKRECT", 0x4},
      {"SS_GRAYRECT", 0x5}, {"SS_WHITERECT", 0x6}, {"SS_BLACKFRAME", 0x7}, {"SS_GRAYFRAME", 0x8},
      {"SS_WHITEFRAME", 0x9}, {"SS_SIMPLE", 0xB}, {"SS_LEFTNOWORDWRAP", 0xC}, {"SS_OWNERDRAW", 0xD},
      {"SS_BITMAP", 0xE}, {"SS_ETCHEDHORZ", 0x10}, {"SS_ETCHEDVERT", 0x11}, {"SS_ETCHEDFRAME", 0x12},
      {"SS_NOPREFIX", 0x80}, {"SS_NOTIFY", 0x100}, {"SS_CENTERIMAGE", 0x200}, {"SS_RIGHTJUST", 0x400},
      {"SS_REALSIZEIMAGE", 0x800}, {"SS_SUNKEN", 0x1000}, {"SS_ENDELLIPSIS", 0x4000},
      // combo boxes
      {"CBS_SIMPLE", 0x1}, {"CBS_DROPDOWN", 0x2}, {"CBS_DROPDOWNLIST", 0x3}, {"CBS_OWNERDRAWFIXED", 0x10},
      {"CBS_OWNERDRAWVARIABLE", 0x20}, {"CBS_AUTOHSCROLL", 0x40}, {"CBS_OEMCONVERT", 0x80}, {"CBS_SORT", 0x100},
      {"CBS_HASSTRINGS", 0x200}, {"CBS_NOINTEGRALHEIGHT", 0x400}, {"CBS_DISABLENOSCROLL", 0x800},
      // list boxes
      {"LBS_NOTIFY", 0x1}, {"LBS_SORT", 0x2}, {"LBS_NOREDRAW", 0x4}, {"LBS_MULTIPLESEL", 0x8},
      {"LBS_OWNERDRAWFIXED", 0x10}, {"LBS_OWNERDRAWVARIABLE", 0x20}, {"LBS_HASSTRINGS", 0x40},
      {"LBS_USETABSTOPS", 0x80}, {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_MULTICOLUMN", 0x200},
      {"LBS_WANTKEYBOARDINPUT", 0x400}, {"LBS_EXTENDEDSEL", 0x800}, {"LBS_DISABLENOSCROLL", 0x1000},
      {"LBS_NOSEL", 0x4000},
      // scroll bars
      {"SBS_HORZ", 0x0}, {"SBS_VERT", 0x1},
      // tab control
      {"TCS_TABS", 0x0}, {"TCS_MULTILINE", 0x200}, {"TCS_FIXEDWIDTH", 0x400},
  };
  return names;
}

}  // namespace

// Applies the parts from left to right, so a later part wins. From a base of 0x50000000,
// "WS_BORDER | NOT WS_VISIBLE" first gives 0x50800000 and then 0x40800000. An empty part is an
// error, and so is an empty expression, because Fields returns one empty field for it.
std::uint32_t Style(const std::string& expression, std::uint32_t base, const Where& where) {
  std::uint32_t style = base;
  for (const std::string& part : Fields(expression, '|', where)) {
    bool clear = false;
    std::string word = part;
    if (word.rfind("NOT ", 0) == 0) {
      clear = true;
      word = Trim(word.substr(4));
    }
    std::uint32_t bits = 0;
    const auto named = StyleNames().find(word);
    if (named != StyleNames().end()) {
      bits = named->second;
    } else if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
      bits = static_cast<std::uint32_t>(Integer(word, where, 0, 0xFFFFFFFFL));
    } else {
      where.Fail("unknown style: " + (word.empty() ? expression : word));
    }
    style = clear ? (style & ~bits) : (style | bits);
  }
  return style;
}

// The number ends at the first blank and what follows is the name. A name may be repeated with the
// same number and is then recorded once; with another number it is an error. Two names may share a
// number.
long Id(const std::string& text, const Where& where, long min, long max, Output& out) {
  const std::size_t blank = text.find_first_of(" \t");
  const long id = Integer(blank == std::string::npos ? text : text.substr(0, blank), where, min, max);
  if (blank == std::string::npos) return id;
  const std::string name = Trim(text.substr(blank));
  // The names end up as constants in a C++ header, hence no digit at the start.
  bool valid = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
  for (char c : name) valid = valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (!valid) where.Fail("a name is letters, digits and _: " + name);
  // A plain search, since `names` is a list kept in order of appearance.
  for (const auto& [known, value] : out.names) {
    if (known != name) continue;
    if (value != id) where.Fail(name + " is already " + std::to_string(value));
    return id;
  }
  out.names.emplace_back(name, id);
  return id;
}

}  // namespace resgen

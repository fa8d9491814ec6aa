// The resources of the user-interface library as the dialog manager and the
// pages find them: every template walks as a DLGTEMPLATEEX and is laid out
// cleanly, the named controls have their classes and captions, the strings
// read byte for byte, and the menu, cursor and pictures are there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pxwin/module.h"
#include "ui/ui_library.h"

namespace {

struct Item {
  std::uint32_t style = 0;
  long x = 0, y = 0, cx = 0, cy = 0;
  long id = 0;
  std::u16string cls;  // "#128" ... for the predefined atoms
  std::u16string text;
};

struct Template {
  std::uint32_t style = 0;
  long cx = 0, cy = 0;
  std::u16string caption;
  std::vector<Item> items;
};

// A bounds-checked reader of one resource's bytes.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  unsigned Word() {
    Need(2);
    const unsigned v = bytes_[at_] | (bytes_[at_ + 1] << 8);
    at_ += 2;
    return v;
  }
  std::uint32_t Dword() { return Word() | (std::uint32_t{Word()} << 16); }
  long Short() { return static_cast<std::int16_t>(Word()); }
  std::u16string Text() {
    std::u16string text;
    for (unsigned c = Word(); c != 0; c = Word()) text.push_back(static_cast<char16_t>(c));
    return text;
  }
  // sz_Or_Ord: an ordinal reads "#N".
  std::u16string NameOrOrdinal() {
    Need(2);
    if (bytes_[at_] == 0xFF && bytes_[at_ + 1] == 0xFF) {
      Word();
      std::u16string text = u"#";
      for (char c : std::to_string(Word())) text.push_back(static_cast<char16_t>(c));
      return text;
    }
    return Text();
  }
  void Align() {
    while (at_ % 4 != 0 && at_ < bytes_.size()) ++at_;
  }
  void Skip(std::size_t n) {
    Need(n);
    at_ += n;
  }
  std::size_t at() const { return at_; }

 private:
  void Need(std::size_t n) const {
    if (at_ + n > bytes_.size()) throw std::runtime_error("the template ends early");
  }
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
};

Template Walk(const std::vector<std::uint8_t>& bytes) {
  Reader r(bytes);
  if (r.Word() != 1 || r.Word() != 0xFFFF) throw std::runtime_error("not a DLGTEMPLATEEX");
  Template t;
  r.Dword();  // help id
  r.Dword();  // extended style
  t.style = r.Dword();
  const unsigned count = r.Word();
  r.Short();
  r.Short();
  t.cx = r.Short();
  t.cy = r.Short();
  r.NameOrOrdinal();  // menu
  r.NameOrOrdinal();  // class
  t.caption = r.Text();
  if ((t.style & 0x40) != 0) {  // DS_SETFONT: size, weight, italic, charset, face
    r.Word();
    r.Word();
    r.Skip(2);
    r.Text();
  }
  for (unsigned i = 0; i < count; ++i) {
    r.Align();
    Item item;
    r.Dword();
    r.Dword();
    item.style = r.Dword();
    item.x = r.Short();
    item.y = r.Short();
    item.cx = r.Short();
    item.cy = r.Short();
    item.id = static_cast<std::int32_t>(r.Dword());
    item.cls = r.NameOrOrdinal();
    item.text = r.NameOrOrdinal();
    r.Skip(r.Word());
    t.items.push_back(item);
  }
  if (r.at() != bytes.size()) throw std::runtime_error("bytes after the last control");
  return t;
}

std::vector<std::uint8_t> Resource(HMODULE module, LPCWSTR name, LPCWSTR type) {
  HRSRC found = FindResourceW(module, name, type);
  if (found == nullptr) return {};
  const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
  return {data, data + SizeofResource(module, found)};
}

// The pages and dialogs of the property sheets.
constexpr int TEMPLATES[] = {145, 146, 147, 148, 143, 144, 120, 123, 107, 116, 117, 118, 119, 109, 108,
                             100, 101, 102, 103, 104, 105, 106, 110, 111, 112};

constexpr std::uint32_t WS_VISIBLE = 0x10000000;

// The controls that must not share a place: all but group boxes, pictures,
// frames, separators and hidden texts.
bool Placed(const Item& item) {
  if (item.cx == 0 || item.cy == 0) return false;
  if (item.cls == u"#128") return (item.style & 0xF) != 7;
  if (item.cls == u"#130") {
    const unsigned kind = item.style & 0x1F;
    return (item.style & WS_VISIBLE) != 0 && kind != 0xD && (kind < 7 || kind > 9) && (kind < 0x10 || kind > 0x12);
  }
  return item.cls == u"#129" || item.cls == u"#131" || item.cls == u"#132" || item.cls == u"#133" ||
         item.cls == u"PXCTL8A_1";
}

// The controls of the Advanced page are shown a section (and in the device
// options a function) at a time; controls of different layers may share a
// place. "" is shown with every layer, "do" with every function.
std::string Layer(long id) {
  struct Range {
    long first, last;
    const char* layer;
  };
  static const Range RANGES[] = {
      {200, 228, "ps"},       {229, 252, "pq"},      {253, 281, "dx"},      {282, 311, "wm"},
      {312, 313, "do"},       {314, 318, "do-7"},    {320, 327, "do-2"},    {328, 330, "do-3"},
      {331, 333, "do-6"},     {334, 343, "do-4"},    {344, 347, "do-1"},    {354, 359, "do-259"},
      {361, 374, "do-0"},     {375, 376, "do-5"},    {377, 379, "do-8"},    {380, 380, "do-0"},
      {381, 382, "do-10"},    {383, 384, "do-256"},  {385, 386, "do-257"},  {387, 390, "do-11"},
      {391, 398, "do-258"},   {399, 406, "do-9"},    {407, 429, "ds"},      {1010, 1011, "do-260"},
      {1020, 1021, "do-261"},
  };
  for (const Range& r : RANGES) {
    if (id >= r.first && id <= r.last) return r.layer;
  }
  return "";
}

bool SharePlace(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty() || a == b) return true;
  return (a == "do" && b.rfind("do-", 0) == 0) || (b == "do" && a.rfind("do-", 0) == 0);
}

class UiResources : public testing::Test {
 protected:
  LoadedUiLibrary library_;
  Template Get(int id) { return Walk(Resource(library_.Module(), MAKEINTRESOURCEW(id), RT_DIALOG)); }
};

TEST_F(UiResources, EveryTemplateIsLaidOutCleanly) {
  for (const int id : TEMPLATES) {
    SCOPED_TRACE("template " + std::to_string(id));
    Template t;
    ASSERT_NO_THROW(t = Get(id));
    ASSERT_FALSE(t.items.empty());
    std::set<long> ids;
    for (std::size_t i = 0; i < t.items.size(); ++i) {
      const Item& a = t.items[i];
      SCOPED_TRACE("control " + std::to_string(a.id));
      if (a.id != -1) {
        EXPECT_TRUE(ids.insert(a.id).second) << "id twice";
      }
      // A combo box is judged by its closed height; its list drops over others.
      const long aBottom = a.y + (a.cls == u"#133" ? std::min(a.cy, 12L) : a.cy);
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.cx <= t.cx && aBottom <= t.cy) << "outside the dialog";
      if (!Placed(a)) continue;
      for (std::size_t k = i + 1; k < t.items.size(); ++k) {
        const Item& b = t.items[k];
        if (!Placed(b) || (id == 146 && !SharePlace(Layer(a.id), Layer(b.id)))) continue;
        const long bBottom = b.y + (b.cls == u"#133" ? std::min(b.cy, 12L) : b.cy);
        const bool overlap = a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < bBottom && b.y < aBottom;
        EXPECT_FALSE(overlap) << "overlaps control " << b.id;
      }
    }
  }
}

// The key after "&" ("&&" is a plain "&"), in lower case; 0 for none.
char16_t Mnemonic(const std::u16string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    const char16_t c = text[i + 1];
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  }
  return 0;
}

TEST_F(UiResources, MnemonicsAreUniqueAmongControlsShownTogether) {
  for (const int id : TEMPLATES) {
    SCOPED_TRACE("template " + std::to_string(id));
    const Template t = Get(id);
    std::vector<const Item*> shown;
    for (const Item& item : t.items) {
      // OK, Cancel and Help of a page show only when it is a plain dialog,
      // and About only on the Basic page.
      const bool plainOnly = id >= 145 && id <= 148 && (item.id == 1 || item.id == 2 || item.id == 9 ||
                                                          (item.id == 12 && id != 145));
      if ((item.style & WS_VISIBLE) != 0 && item.cx > 0 && !plainOnly && Mnemonic(item.text) != 0) {
        shown.push_back(&item);
      }
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
      for (std::size_t k = i + 1; k < shown.size(); ++k) {
        if (id == 146 && !SharePlace(Layer(shown[i]->id), Layer(shown[k]->id))) continue;
        EXPECT_NE(Mnemonic(shown[i]->text), Mnemonic(shown[k]->text)) << shown[i]->id << " and " << shown[k]->id;
      }
    }
  }
}

TEST_F(UiResources, PagesCarryTheirPlainDialogButtons) {
  for (const int id : {145, 146, 147, 148}) {
    const Template t = Get(id);
    std::set<long> ids;
    for (const Item& item : t.items) ids.insert(item.id);
    for (const long button : {1L, 2L, 9L, 12L, 16L}) EXPECT_EQ(ids.count(button), 1u) << id << " " << button;
    EXPECT_EQ(t.cx, 252);
    EXPECT_EQ(t.cy, 218);
  }
}

TEST_F(UiResources, NamedControlsHaveTheirClassesAndCaptions) {
  const struct {
    int dialog;
    long id;
    const char16_t* cls;
    const char16_t* text;
  } CASES[] = {
      {145, 180, u"PXCTL8A_1", u"1,999,1"},
      {145, 176, u"#128", u"Por&trait"},
      {145, 170, u"#133", u""},
      {146, 191, u"#128", u"&1"},
      {146, 196, u"#128", u"&6"},
      {146, 215, u"PXCTL8A_1", u"25,400,100"},
      {146, 213, u"#130", u"F&ree [25 - 400 %]"},
      {146, 286, u"#128", u"U&se Watermark"},
      {146, 311, u"#128", u"Appl&y from second copy (collate only)"},
      {146, 313, u"#131", u""},
      {146, 390, u"#128", u"Use Printer &TrueType Fonts"},
      {146, 406, u"#132", u""},
      {146, 411, u"#128", u"Use Standard Tray when &FULL"},
      {146, 417, u"#128", u"&Edit Mailbox Username..."},
      {146, 421, u"#128", u"Sa&ve as"},
      {147, 435, u"#130", u"A&vailable Options"},
      {147, 456, u"#130", u"[ MB ]"},
      {148, 463, u"#130", u"%s %u.%02u"},
      {148, 466, u"#130", u"&Corvane Support Desk"},
      {144, 504, u"PXCTL8A_3", u"2,11,12"},
      {107, 535, u"PXCTL8A_1", u"0,200,100"},
      {107, 518, u"PXCTL8A_1", u"8,255,24"},
      {107, 521, u"PXCTL8A_1", u"0,100,100"},
      {107, 528, u"#128", u"Bro&wse..."},
      {119, 521, u"PXCTL8A_1", u"0,100,100"},
      {119, 580, u"#128", u"Trans&parent"},
      {117, 559, u"#128", u"&Save As Administrators"},
      {109, 548, u"#128", u"Add to &End of Page"},
      {108, 531, u"#128", u"Multiple &Page"},
      {123, 3968, u"#129", u""},
      {100, 1003, u"PXCTL8A_2", u"popup1"},
      {110, 1003, u"PXCTL8A_2", u"ManualFeed"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(std::to_string(c.dialog) + " " + std::to_string(c.id));
    const Template t = Get(c.dialog);
    const Item* found = nullptr;
    for (const Item& item : t.items) {
      if (item.id == c.id) found = &item;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->cls, c.cls);
    EXPECT_EQ(found->text, c.text);
  }
  // Spins are vertical, take their range from the caption and run reversed.
  for (const Item& item : Get(146).items) {
    if (item.cls == u"PXCTL8A_1") {
      EXPECT_EQ(item.style & 0x1F, 0x19u);
    }
  }
  // The box for administrators shows only when asked for.
  for (const Item& item : Get(117).items) {
    if (item.id == 559) {
      EXPECT_EQ(item.style & WS_VISIBLE, 0u);
    }
  }
}

std::u16string String(HMODULE module, UINT id) {
  const WCHAR* text = nullptr;
  const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? std::u16string(text, static_cast<std::size_t>(length)) : std::u16string();
}

TEST_F(UiResources, StringsOfThePagesReadByteForByte) {
  const std::map<UINT, std::u16string> TEXTS = {
      {591, u"Basic"},
      {594, u"Support"},
      {595, u" Print Quality"},
      {600, u" Destination"},
      {5000, u"&Help"},
      {1108, u"User Defined..."},
      {2004, u"1 in %dx%d pages"},
      {3023, u" (MQ Tray%2d)"},
      {3032, u" (Mailbox)"},
      {3044, u"Multipage and Scaling settings cannot be select at the same time.\nScaling setting will be set to "
             u"Off.\nDo you want to continue?"},
      {3049, u"Tray2"},
      {3052, u"MP Tray"},
      {1088, u"Manual"},
      {3017, u"Make sure that:\n- File not found or the file format is invalid."},
      {3702, u"%d%%"},
      {4224, u"Version"},
      {4228, u"ENG"},
      {4400, u"\"Use Duplex Unit\" and \"HQ1200\" settings cannot be select at the same time.\nResolution "
             u"settings will be reset to 600 dpi.\nDo you want to continue?"},
      {4401, u"\"HQ1200\" and \"Use Duplex Unit\" settings cannot be select at the same time.\n\"Duplex\" "
             u"settings will be reset to off.\nDo you want to continue?"},
      {14008, u"Feb"},
      {14024, u"Flip on Bottom Edge (No Rever&se)"},
      {14035, u"Print Date & Time"},
      {65529, u"Auto Select"},
  };
  for (const auto& [id, text] : TEXTS) EXPECT_EQ(String(library_.Module(), id), text) << id;

  // Every other string the pages load is there.
  const UINT IDS[] = {323,  324,  376,  377,  381,  382,  383,  384,  385,  386,  387,  388,  389,  418,  419,
                      420,  421,  422,  479,  592,  593,  596,  597,  598,  599,  1094, 1095, 1096, 1097, 1098,
                      1099, 1100, 1101, 1102, 1103, 1104, 1105, 1106, 1107, 1128, 1131, 1132, 1133, 1134, 1135,
                      1136, 1138, 1140, 1142, 1143, 1144, 1145, 1147, 1148, 2001, 2009, 2011, 3000, 3004, 3005,
                      3006, 3008, 3009, 3010, 3011, 3012, 3013, 3014, 3015, 3016, 3022, 3027, 3028, 3029, 3030,
                      3031, 3033, 3034, 3035, 3036, 3040, 3043, 3045, 3046, 3047, 3053, 3061, 3062, 3064, 3065,
                      3066, 3067, 3073, 3074, 3075, 3076, 3700, 3701, 3703, 3704, 3705, 3706, 3707, 3708, 3709,
                      3710, 3711, 3713, 3714, 3715, 3719, 3732, 3733, 3930, 3931, 3940, 3941, 3942, 3943, 3944,
                      3945, 3946, 3947, 3948, 3949, 3960, 3961, 3962, 3963, 3964, 3965, 3966, 3967, 3970, 3971,
                      3982, 3983, 3984, 4051, 4055, 4201, 4202, 4203, 4220, 4223, 4225, 4231, 4234, 4402, 4403,
                      14000, 14006, 14007, 14018, 14019, 14020, 14021, 14022, 14023, 14025, 14026, 14027, 14028,
                      14029, 14030, 14031, 14032, 14033, 14034, 14036, 14037, 65313, 65314};
  for (const UINT id : IDS) EXPECT_FALSE(String(library_.Module(), id).empty()) << id;
}

// The width and height of a packed DIB, checked to hold its colours and rows.
std::pair<long, long> DibSize(const std::vector<std::uint8_t>& dib) {
  if (dib.size() < 40) return {0, 0};
  const auto dword = [&](std::size_t at) {
    return static_cast<std::uint32_t>(dib[at] | (dib[at + 1] << 8) | (dib[at + 2] << 16) | (dib[at + 3] << 24));
  };
  const long width = static_cast<std::int32_t>(dword(4));
  const long height = static_cast<std::int32_t>(dword(8));
  const unsigned bits = dib[14] | (dib[15] << 8);
  const std::size_t colours = bits <= 8 ? (dword(32) != 0 ? dword(32) : 1u << bits) : 0;
  const std::size_t row = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  if (dword(0) != 40 || dword(16) != 0 || dib.size() != 40 + 4 * colours + row * static_cast<std::size_t>(height)) {
    return {0, 0};
  }
  return {width, height};
}

TEST_F(UiResources, MenuCursorAndPictures) {
  const HMODULE module = library_.Module();
  const auto menu = Resource(module, u"MYPOPUP", RT_MENU);
  ASSERT_GE(menu.size(), 8u);
  EXPECT_EQ(menu[4], 0x90);  // the one popup, last at its level
  // its item 5001, the last of the popup
  EXPECT_EQ(std::vector<std::uint8_t>(menu.begin() + 6 + 2 * 8, menu.begin() + 6 + 2 * 8 + 4),
            (std::vector<std::uint8_t>{0x80, 0x00, 0x89, 0x13}));
  EXPECT_EQ(Resource(module, MAKEINTRESOURCEW(13086), MAKEINTRESOURCEW(12)).size(), 20u);
  EXPECT_FALSE(Resource(module, MAKEINTRESOURCEW(13086), RT_CURSOR).empty());

  std::vector<int> pictures = {13054, 13055, 13151, 13152, 13157, 13118, 13119, 13131, 13132, 13136};
  for (int id = 13040; id <= 13045; ++id) pictures.push_back(id);
  for (int id = 13046; id <= 13053; ++id) pictures.push_back(id);
  for (int id = 13056; id <= 13085; ++id) pictures.push_back(id);
  for (int id = 13087; id <= 13108; ++id) pictures.push_back(id);
  for (int id = 13114; id <= 13117; ++id) pictures.push_back(id);
  for (int id = 13195; id <= 13206; ++id) pictures.push_back(id);
  for (const int id : pictures) {
    const auto size = DibSize(Resource(module, MAKEINTRESOURCEW(id), RT_BITMAP));
    EXPECT_GT(size.first, 0) << id;
  }
  // The pictures the manual-duplex templates name.
  for (const char16_t* name : {u"popup1", u"popup2", u"popup3", u"popup4", u"popup5", u"ManualFeed"}) {
    EXPECT_GT(DibSize(Resource(module, name, RT_BITMAP)).first, 0);
  }
  EXPECT_EQ(DibSize(Resource(module, MAKEINTRESOURCEW(13040), RT_BITMAP)), (std::pair<long, long>{32, 32}));
  EXPECT_EQ(DibSize(Resource(module, MAKEINTRESOURCEW(13060), RT_BITMAP)), (std::pair<long, long>{128, 115}));
  EXPECT_EQ(DibSize(Resource(module, MAKEINTRESOURCEW(13054), RT_BITMAP)), (std::pair<long, long>{48, 32}));
}

// A picture and its areas: the size the picture has, every corner inside it.
void ExpectAreasFit(HMODULE module, int bitmap, int layout, std::size_t areas) {
  SCOPED_TRACE("bitmap " + std::to_string(bitmap));
  const auto bytes = Resource(module, MAKEINTRESOURCEW(layout), RT_RCDATA);
  ASSERT_EQ(bytes.size(), 4 * (2 + 8 * areas));
  std::vector<std::int32_t> values(bytes.size() / 4);
  std::memcpy(values.data(), bytes.data(), bytes.size());
  EXPECT_EQ(DibSize(Resource(module, MAKEINTRESOURCEW(bitmap), RT_BITMAP)),
            (std::pair<long, long>{values[0], values[1]}));
  for (std::size_t i = 2; i < values.size(); i += 2) {
    EXPECT_TRUE(values[i] >= 0 && values[i] <= values[0] && values[i + 1] >= 0 && values[i + 1] <= values[1]) << i;
  }
}

TEST(ModelResources, PicturesAndTheirClickAreasAgree) {
  HMODULE model = LoadLibraryW(u"px61res8.dll");
  ASSERT_NE(model, nullptr);
  ExpectAreasFit(model, 13118, 13500, 6);  // the 200-byte picture layout
  FreeLibrary(model);
  const LoadedUiLibrary library;
  ExpectAreasFit(library.Module(), 13118, 13500, 6);
  ExpectAreasFit(library.Module(), 13158, 13501, 12);
}

}  // namespace

/*
 * Keeps named watermarks in profile files: one section for each watermark, and a list section
 * whose keys 0, 1, 2 and so on give their order. A printer's section holds its current choice and
 * custom pages as indexes into the user's list, so reading checks them against the list's present
 * length. Reading uses the user's file alone, while storing and removing also change the shared
 * file when asked. Storing goes from the picture copy to the section, then the list entry, then
 * the shared file. A copy's path that comes from a file or a caller is overwritten or deleted only
 * after OwnsCopy accepts it.
 */
#include "services/watermark_store.h"

#include <algorithm>
#include <utility>

#include "pxwin/kernel.h"
#include "pxwin/profile.h"
#include "services/decimal_text.h"
#include "services/spooler_info.h"
#include "services/watermark_files.h"

namespace {

constexpr char16_t OTHER_PAGES_KEY[] = u"Other";
constexpr char16_t COPY_PREFIX[] = u"cv";
constexpr char16_t COPY_SUFFIX[] = u".tmp";
constexpr DWORD VALUE_ROOM = 1024;
constexpr DWORD KEYS_ROOM = 4096;
constexpr std::size_t TITLE_MAX = 255;
constexpr std::size_t FACE_MAX = 31;
// Names tried for a new private copy before giving up.
constexpr DWORD COPY_NAMES_TRIED = 4096;
// Numbers beyond this are out of every range; reading stops growing there.
constexpr long long NUMBER_CEILING = 1000000000;

// Widened before the sign is turned, because the lowest LONG has no positive counterpart of its
// own type.
std::u16string Signed(LONG value) {
  return value < 0 ? u"-" + Decimal(static_cast<DWORD>(-static_cast<long long>(value))) : Decimal(static_cast<DWORD>(value));
}

// A decimal number with an optional sign, blanks around it; none for
// anything else. Huge numbers saturate, so they stay out of range.
std::optional<long long> Number(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  // A sign without digits is not a number.
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    // Clamping at each digit keeps the next product near ten times the ceiling, so the sum cannot
    // overflow however many digits follow.
    value = std::min(NUMBER_CEILING, value * 10 + (c - u'0'));
  }
  return negative ? -value : value;
}

// Empty for a missing key as well as for an empty value. The profile call answers VALUE_ROOM - 1
// when it shortens the text, so a length of 1023 sets `cut`; a value of exactly 1023 characters is
// reported as cut too.
std::u16string Value(const std::u16string& file, const std::u16string& section, LPCWSTR key, bool* cut = nullptr) {
  std::u16string value(VALUE_ROOM, u'\0');
  const DWORD length = GetPrivateProfileStringW(section.c_str(), key, u"", value.data(), VALUE_ROOM, file.c_str());
  if (cut != nullptr) *cut = length + 1 >= VALUE_ROOM;
  value.resize(length);
  return value;
}

// The key's number when it is there and within [low, high]; `missing` when
// the key is absent or not a number, `outside` when it is out of range.
LONG Ranged(const std::u16string& file, const std::u16string& section, LPCWSTR key, LONG low, LONG high, LONG missing,
            LONG outside) {
  const std::optional<long long> number = Number(Value(file, section, key));
  if (!number) return missing;
  return *number < low || *number > high ? outside : static_cast<LONG>(*number);
}

// A null key asks for the section's key names. Four characters are room enough, since only whether
// something came back matters; a section without keys counts as missing.
bool HasSection(const std::u16string& file, const std::u16string& section) {
  WCHAR keys[4] = {};
  return GetPrivateProfileStringW(section.c_str(), nullptr, u"", keys, 4, file.c_str()) != 0;
}

std::vector<std::u16string> Keys(const std::u16string& file, const std::u16string& section) {
  std::vector<WCHAR> list(KEYS_ROOM, u'\0');
  const DWORD length = GetPrivateProfileStringW(section.c_str(), nullptr, u"", list.data(), KEYS_ROOM, file.c_str());
  std::vector<std::u16string> keys;
  // The names stand one after another, each ended by a NUL, so the step is the last name's length
  // plus one.
  for (const WCHAR* key = list.data(); key < list.data() + length && *key != u'\0'; key += keys.back().size() + 1) {
    keys.emplace_back(key);
  }
  return keys;
}

// The old section goes first, because a shorter list would leave its last keys behind: when three
// names become two, a remaining key "2" would still be read as a third.
void WriteList(const std::u16string& file, const std::vector<std::u16string>& names) {
  WritePrivateProfileStringW(WATERMARK_LIST_SECTION, nullptr, nullptr, file.c_str());
  for (std::size_t i = 0; i < names.size(); ++i) {
    WritePrivateProfileStringW(WATERMARK_LIST_SECTION, Decimal(static_cast<DWORD>(i)).c_str(), names[i].c_str(),
                               file.c_str());
  }
}

// Case is ignored because the profile functions match section names that way, so "Draft" and
// "DRAFT" are one section.
LONG IndexOf(const std::vector<std::u16string>& names, const std::u16string& name) {
  const auto found = std::find_if(names.begin(), names.end(),
                                  [&](const std::u16string& listed) { return SameTextIgnoringCase(listed, name); });
  return found == names.end() ? WATERMARK_NONE : static_cast<LONG>(found - names.begin());
}

// Removes `name` from the file's list, renumbering the rest, and its section.
void RemoveFrom(const std::u16string& file, const std::u16string& name) {
  std::vector<std::u16string> names = WatermarkNames(file);
  const LONG index = IndexOf(names, name);
  if (index != WATERMARK_NONE) {
    names.erase(names.begin() + index);
    WriteList(file, names);
  }
  // A null key deletes the whole section, also when the list did not name it.
  WritePrivateProfileStringW(name.c_str(), nullptr, nullptr, file.c_str());
}

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

}  // namespace

std::string AnsiWatermarkText(std::u16string_view text, std::size_t bytes, bool* cut) {
  std::string ansi;
  *cut = false;
  for (std::size_t i = 0; i < text.size();) {
    // One character at a time, a surrogate pair together, so that no
    // character is ever split.
    const std::size_t units =
        (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            ? 2
            : 1;
    CHAR encoded[8] = {};
    const INT length = WideCharToMultiByte(CP_ACP, 0, text.data() + i, static_cast<INT>(units), encoded,
                                           sizeof encoded, nullptr, nullptr);
    // Stops at the first character that does not fit or cannot be converted, and does not try
    // later, shorter ones. With room for 31 bytes, fifteen two-byte characters take 30; a
    // sixteenth would need 32, so it is left out and `cut` is set.
    if (length <= 0 || ansi.size() + static_cast<std::size_t>(length) > bytes) {
      *cut = true;
      break;
    }
    ansi.append(encoded, static_cast<std::size_t>(length));
    i += units;
  }
  return ansi;
}

// The title serves both as a section name and as a value in the list. Brackets and line breaks
// would break the section's heading, blanks at the ends are stripped when a value is read back,
// and the list's own section name would mix a watermark's keys with the list.
bool IsWatermarkTitle(std::u16string_view name) {
  if (name.empty() || name.size() > TITLE_MAX || SameTextIgnoringCase(name, WATERMARK_LIST_SECTION)) return false;
  if (name.front() == u' ' || name.back() == u' ') return false;
  return std::none_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20 || c == u'[' || c == u']'; });
}

WatermarkStore::WatermarkStore(std::u16string userFile, std::u16string sharedFile, std::u16string folder)
    : user_(std::move(userFile)), shared_(std::move(sharedFile)), folder_(std::move(folder)) {}

WatermarkStore WatermarkStore::ForThisUser() {
  return WatermarkStore(UserWatermarkFile(), SharedWatermarkFile(), WatermarkFolder());
}

std::vector<std::u16string> WatermarkStore::Names() const { return WatermarkNames(user_); }

bool WatermarkStore::MergeShared() const { return MergeSharedWatermarks(user_, shared_); }

std::optional<Watermark> WatermarkStore::Read(const std::u16string& name) const {
  if (name.empty() || !HasSection(user_, name)) return std::nullopt;
  Watermark w;
  w.text = Value(user_, name, u"Strings");
  const std::u16string face = Value(user_, name, u"Font");
  // A missing or overlong face leaves the default of the structure in place.
  if (!face.empty() && face.size() <= FACE_MAX) w.face = face;
  // The size shares its range with the editor's spin; a stored size outside
  // it is brought to the nearer end.
  const std::optional<long long> size = Number(Value(user_, name, u"Size"));
  w.size = size ? static_cast<LONG>(std::clamp<long long>(*size, WATERMARK_SIZE_MIN, WATERMARK_SIZE_MAX))
                : WATERMARK_SIZE_DEFAULT;
  w.style = static_cast<DWORD>(Ranged(user_, name, u"Style", 0, 3, 0, 0));
  w.darkness = Ranged(user_, name, u"Color", 0, WATERMARK_DARKNESS_MAX, 0, 0);
  // The file holds whole degrees and the structure tenths: 45 reads as 450. Write divides by ten
  // again, so 455 is stored as 45.
  w.angle = Ranged(user_, name, u"Angle", 0, 359, 0, 0) * 10;
  w.autoCenter = Ranged(user_, name, u"AutoCenter", 0, 1, 0, 0) != 0;
  w.x = Ranged(user_, name, u"x", -WATERMARK_OFFSET_MAX, WATERMARK_OFFSET_MAX, 0, 0);
  w.y = Ranged(user_, name, u"y", -WATERMARK_OFFSET_MAX, WATERMARK_OFFSET_MAX, 0, 0);
  w.scale = Ranged(user_, name, u"Scale", WATERMARK_SCALE_MIN, WATERMARK_SCALE_MAX, WATERMARK_SCALE_DEFAULT,
                   WATERMARK_SCALE_DEFAULT);
  bool cut = false;
  w.file = Value(user_, name, u"File", &cut);
  // A shortened path could name some other file. Without it the watermark reads as a text.
  if (cut) w.file.clear();
  if (w.IsPicture()) {
    w.text.clear();
    const std::u16string copy = Value(user_, name, u"TmpFile");
    // A path that does not match the store's folder and naming leaves `privateCopy` empty; the
    // picture itself is still read.
    if (OwnsCopy(copy)) w.privateCopy = copy;
  }
  return w;
}

// `w` is changed along the way: a picture loses its text and gets the path of its copy, a text
// loses its copy. The title and the picture are dealt with before the files are touched, so a
// failure there leaves the stored section as it was.
LONG WatermarkStore::Write(const std::u16string& name, Watermark& w, bool shared, WatermarkWriteFailure* failure) const {
  const auto fail = [failure](WatermarkWriteFailure why) {
    if (failure != nullptr) *failure = why;
    return WATERMARK_NONE;
  };
  if (!IsWatermarkTitle(name)) return fail(WatermarkWriteFailure::TITLE);
  if (w.IsPicture()) {
    const std::u16string copy = MakeCopy(w.file, w.privateCopy);
    if (copy.empty()) return fail(WatermarkWriteFailure::PICTURE);
    w.privateCopy = copy;
    w.text.clear();
  } else {
    // A watermark that was a picture and is now a text gives up its copy.
    if (OwnsCopy(w.privateCopy)) DeleteFileW(w.privateCopy.c_str());
    w.privateCopy.clear();
  }
  const std::pair<LPCWSTR, std::u16string> keys[] = {
      {u"Strings", w.text},
      {u"Font", w.face},
      {u"Size", Signed(w.size)},
      {u"Style", Signed(static_cast<LONG>(w.style & 3))},
      {u"Color", Signed(w.darkness)},
      {u"Angle", Signed(w.angle / 10)},
      {u"AutoCenter", w.autoCenter ? u"1" : u"0"},
      {u"x", Signed(w.x)},
      {u"y", Signed(w.y)},
      {u"Scale", Signed(w.scale)},
      {u"File", w.file},
      {u"TmpFile", w.privateCopy},
  };
  // Clearing the section first drops keys that are not in the table above.
  WritePrivateProfileStringW(name.c_str(), nullptr, nullptr, user_.c_str());
  for (const auto& [key, value] : keys) {
    if (!WritePrivateProfileStringW(name.c_str(), key, value.c_str(), user_.c_str())) return fail(WatermarkWriteFailure::USER_FILE);
  }
  std::vector<std::u16string> names = Names();
  LONG index = IndexOf(names, name);
  // A known name keeps its index, so the printers' stored choices still point to it. A new one
  // takes the next number: after keys 0 to 2 it becomes 3.
  if (index == WATERMARK_NONE) {
    index = static_cast<LONG>(names.size());
    WritePrivateProfileStringW(WATERMARK_LIST_SECTION, Decimal(static_cast<DWORD>(index)).c_str(), name.c_str(),
                               user_.c_str());
  }
  if (shared && !shared_.empty()) {
    // Asked before the copy, which creates the section and would make the answer true.
    const bool known = HasSection(shared_, name);
    if (!CopyWatermarkSection(user_, shared_, name)) {
      // The result of `fail` is dropped on purpose: the user's file holds the watermark, so its
      // index is still returned.
      fail(WatermarkWriteFailure::TOO_LONG);
      return index;
    }
    const std::vector<std::u16string> sharedNames = WatermarkNames(shared_);
    if (!known && IndexOf(sharedNames, name) == WATERMARK_NONE) {
      WritePrivateProfileStringW(WATERMARK_LIST_SECTION, Decimal(static_cast<DWORD>(sharedNames.size())).c_str(),
                                 name.c_str(), shared_.c_str());
    }
  }
  return index;
}

bool WatermarkStore::Remove(const std::u16string& name, bool shared) const {
  if (IndexOf(Names(), name) == WATERMARK_NONE) return false;
  // Read before the section goes, because the path is stored in it.
  const std::u16string copy = Value(user_, name, u"TmpFile");
  if (OwnsCopy(copy)) DeleteFileW(copy.c_str());
  RemoveFrom(user_, name);
  if (shared && !shared_.empty() && GetFileAttributesW(shared_.c_str()) != INVALID_FILE_ATTRIBUTES) {
    RemoveFrom(shared_, name);
  }
  return true;
}

// The copies go first, since their paths are found only through the file deleted at the end. The
// printers' choices and custom pages are in that file and go with it.
void WatermarkStore::RemoveAll() const {
  for (const std::u16string& name : Names()) {
    const std::u16string copy = Value(user_, name, u"TmpFile");
    if (OwnsCopy(copy)) DeleteFileW(copy.c_str());
  }
  DeleteFileW(user_.c_str());
}

// An empty list also gives 0, so the result alone does not show that a watermark exists.
LONG WatermarkStore::Current(const std::u16string& printer) const {
  const std::optional<long long> current = Number(Value(user_, printer, CURRENT_WATERMARK_KEY));
  const auto count = static_cast<long long>(Names().size());
  // Read only: opening a sheet and cancelling it leaves the files alone.
  return current && *current >= 0 && *current < count ? static_cast<LONG>(*current) : 0;
}

// The index is stored unchecked; Current compares it with the list when reading.
void WatermarkStore::SetCurrent(const std::u16string& printer, LONG index) const {
  WritePrivateProfileStringW(printer.c_str(), CURRENT_WATERMARK_KEY, Signed(index).c_str(), user_.c_str());
}

std::vector<CustomPage> WatermarkStore::CustomPages(const std::u16string& printer) const {
  const auto count = static_cast<long long>(Names().size());
  std::vector<CustomPage> pages;
  for (const std::u16string& key : Keys(user_, printer)) {
    LONG page = 0;
    if (SameTextIgnoringCase(key, OTHER_PAGES_KEY)) {
      page = WATERMARK_OTHER_PAGES;
    } else if (const std::optional<long long> number = Number(key); number && *number >= 1 && *number <= WATERMARK_PAGE_MAX) {
      page = static_cast<LONG>(*number);
    } else {
      continue;  // "Current", or nothing this store wrote
    }
    const std::optional<long long> index = Number(Value(user_, printer, key.c_str()));
    // A page whose index is no longer listed stays, with no watermark, instead of vanishing.
    pages.push_back({page, index && *index >= 0 && *index < count ? static_cast<LONG>(*index) : WATERMARK_NONE});
  }
  // Other pages are -1 and would sort before page 1; counting them as 100 puts them last. The sort
  // must come before std::unique, which drops only neighbouring duplicates.
  std::sort(pages.begin(), pages.end(), [](const CustomPage& a, const CustomPage& b) {
    const auto order = [](LONG page) { return page == WATERMARK_OTHER_PAGES ? WATERMARK_PAGE_MAX + 1 : page; };
    return order(a.page) < order(b.page);
  });
  // The same page written twice (as "7" and "07") counts once.
  pages.erase(std::unique(pages.begin(), pages.end(), [](const CustomPage& a, const CustomPage& b) { return a.page == b.page; }),
              pages.end());
  return pages;
}

bool WatermarkStore::SetCustomPage(const std::u16string& printer, LONG page, LONG index) const {
  if (page != WATERMARK_OTHER_PAGES && (page < 1 || page > WATERMARK_PAGE_MAX)) return false;
  const std::u16string key = page == WATERMARK_OTHER_PAGES ? std::u16string(OTHER_PAGES_KEY) : Decimal(static_cast<DWORD>(page));
  // Any negative index is stored as WATERMARK_NONE.
  return WritePrivateProfileStringW(printer.c_str(), key.c_str(), Signed(index < 0 ? WATERMARK_NONE : index).c_str(),
                                    user_.c_str());
}

void WatermarkStore::RemoveCustomPage(const std::u16string& printer, LONG page) const {
  const std::u16string key = page == WATERMARK_OTHER_PAGES ? std::u16string(OTHER_PAGES_KEY) : Decimal(static_cast<DWORD>(page));
  // A null value deletes this key alone; the printer's current choice and other pages stay.
  WritePrivateProfileStringW(printer.c_str(), key.c_str(), nullptr, user_.c_str());
}

// Judges the text of the path only and does not look at the disk. Accepted is the folder, a
// backslash, "cv", 1 to 8 hexadecimal digits and ".tmp", in any case.
bool WatermarkStore::OwnsCopy(std::u16string_view path) const {
  if (folder_.empty() || path.size() <= folder_.size() + 1) return false;
  // Without the test for the backslash, a sibling folder whose name merely begins with this one's
  // would pass.
  if (!SameTextIgnoringCase(path.substr(0, folder_.size()), folder_) || path[folder_.size()] != u'\\') return false;
  std::u16string_view leaf = path.substr(folder_.size() + 1);
  const std::u16string_view prefix(COPY_PREFIX), suffix(COPY_SUFFIX);
  // Prefix and suffix take 6 characters, so the name has 7 to 14. This must come before the cuts
  // below, whose subtractions would wrap on a shorter name.
  if (leaf.size() <= prefix.size() + suffix.size() || leaf.size() > prefix.size() + 8 + suffix.size()) return false;
  if (!SameTextIgnoringCase(leaf.substr(0, prefix.size()), prefix) ||
      !SameTextIgnoringCase(leaf.substr(leaf.size() - suffix.size()), suffix)) {
    return false;
  }
  leaf = leaf.substr(prefix.size(), leaf.size() - prefix.size() - suffix.size());
  // Allowing digits only also rules out a further backslash or dots, so the path cannot lead into
  // or out of another folder.
  return std::all_of(leaf.begin(), leaf.end(), IsHexDigit);
}

std::u16string WatermarkStore::MakeCopy(const std::u16string& source, const std::u16string& previous) const {
  if (folder_.empty()) return {};
  // An earlier copy is overwritten in place, which keeps its name; if that fails, a new name is
  // tried.
  if (OwnsCopy(previous) && CopyFileW(source.c_str(), previous.c_str(), FALSE)) return previous;
  // A name of our own that no file has yet, claimed by creating it.
  const DWORD start = GetTickCount();
  for (DWORD i = 0; i < COPY_NAMES_TRIED; ++i) {
    static constexpr char16_t HEX[] = u"0123456789ABCDEF";
    std::u16string name = folder_ + u"\\" + COPY_PREFIX;
    // Four digits from the low 16 bits, wrapping at the end: a start of 0x1FFFE tries cvFFFE.tmp,
    // cvFFFF.tmp, then cv0000.tmp. OwnsCopy must go on accepting this form.
    const DWORD number = (start + i) & 0xFFFF;
    for (int shift = 12; shift >= 0; shift -= 4) name += HEX[(number >> shift) & 0xF];
    name += COPY_SUFFIX;
    // CREATE_NEW fails when the file exists, so two callers cannot claim the same name.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    CloseHandle(file);
    // This overwrites the empty file just made. If it fails, that file is removed and no other
    // name is tried.
    if (CopyFileW(source.c_str(), name.c_str(), FALSE)) return name;
    DeleteFileW(name.c_str());
    return {};
  }
  return {};
}

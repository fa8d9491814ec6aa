// The soft-font download: the job's table of downloaded fonts, their
// headers and characters, the printer memory budget and the selections.
#include "text/download.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "core/output.h"
#include "pxwin/engine_draw.h"
#include "pxwin/kernel.h"
#include "text/soft_font_format.h"
#include "text/text_output.h"
#include "text/truetype_file.h"

namespace {

constexpr WORD FIRST_FONT_ID = 16385;
constexpr WORD LAST_FONT_ID = 32767;  // the largest ID a PCL command takes
constexpr DWORD SEGMENT = 224;        // codes 32 ... 255 of one soft font
constexpr DWORD NO_SEGMENT = 0xFFFF;
constexpr size_t MOST_COMPONENT_DEPTH = 8;
constexpr FLONG SIMULATIONS = FO_SIM_BOLD | FO_SIM_ITALIC;
// The character sets whose text needs more than 256 glyphs a font: their
// fonts go as bitmaps.
constexpr BYTE WIDE_SETS[] = {SHIFTJIS_CHARSET, HANGUL_CHARSET, GB2312_CHARSET, CHINESEBIG5_CHARSET};
// Code page 1252's characters at 0x80 ... 0x9F.
constexpr WCHAR WINDOWS_HIGH[] = {0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x0192, 0x02C6, 0x02DC,
                                  0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E,
                                  0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x2122};

struct SoftFont {
  ULONG uniq;
  ULONG_PTR trueTypeFile;
  FLONG simulations;
  bool bitmap;
  DWORD segmentKey;
  std::vector<HGLYPH> glyphs;  // the glyph handles the font's codes stand for
  std::vector<bool> sent;
  // Each sent glyph's advance: font units for outlines, hundredths of a dot
  // for bitmaps.
  std::vector<LONG> widths;
  std::uint16_t unitsPerEm;  // outlines
  std::set<HGLYPH> componentsSent;  // glyph outlines the printer holds, for composites to use
  LONG points;  // hundredths of a point, at creation
  WORD id;
  DWORD bytes;  // header and characters sent
  DWORD lastPage;
};

struct Downloads {
  std::list<SoftFont> fonts;  // a record stays where it is while others are deleted
  WORD nextId = FIRST_FONT_ID;  // IDs are never given twice in a job
  DWORD mainSelection = 0;      // the main stream's font and height; 0 none
  WORD target = 0;              // the font the last Esc*c#D named
};

Downloads* DownloadsOf(DeviceRecord* device) {
  if (device->downloadedFonts == nullptr) {
    auto* downloads = new (std::nothrow) Downloads;
    if (downloads == nullptr) return nullptr;
    device->downloadedFonts = downloads;
  }
  return static_cast<Downloads*>(device->downloadedFonts);
}

// Writes to the main stream also while white text is diverted: fonts and
// characters must exist before any stream selects them.
class MainStream {
 public:
  explicit MainStream(DeviceRecord* device) : device_(device), was_(device->captureOn) { device->captureOn = 0; }
  ~MainStream() { device_->captureOn = was_; }
  MainStream(const MainStream&) = delete;
  MainStream& operator=(const MainStream&) = delete;

 private:
  DeviceRecord* device_;
  BYTE was_;
};

// The selection key of a font: its ID with, for outlines, the height.
DWORD SelectionKey(const DeviceRecord* device, const SoftFont& font) {
  const DWORD quarters = font.bitmap ? 0 : static_cast<DWORD>(std::max<LONG>(device->quarterPointSize, 0) / 25);
  return font.id | quarters << 15;
}

SoftFont* FontById(Downloads& downloads, WORD id) {
  for (SoftFont& font : downloads.fonts) {
    if (font.id == id) return &font;
  }
  return nullptr;
}

bool Target(DeviceRecord* device, Downloads& downloads, WORD id) {
  if (downloads.target == id) return true;
  downloads.target = id;
  return WriteFormatted(device, "\x1B*c%dD", id) >= 0;
}

// Deletes from the printer the fonts no glyph of this page uses; `using` is
// the font about to be written to, which stays.
bool Evict(DeviceRecord* device, Downloads& downloads, WORD using_) {
  const DWORD page = device->pageCount;
  if (SoftFont* font = FontById(downloads, using_)) font->lastPage = page;
  for (auto it = downloads.fonts.begin(); it != downloads.fonts.end();) {
    if (it->lastPage == 0 || it->lastPage == page) {
      ++it;
      continue;
    }
    if (WriteFormatted(device, "\x1B*c%dD\x1B*c2F", it->id) < 0) return false;
    downloads.target = it->id;
    device->freeMemory = static_cast<LONG>(std::min<LONGLONG>(LONGLONG{device->freeMemory} + it->bytes, 0x7FFFFFFF));
    // A selection of the deleted font no longer holds in either stream.
    if ((downloads.mainSelection & 0x7FFF) == it->id) downloads.mainSelection = 0;
    if (device->captureBuffer != nullptr && (device->captureBuffer->counters[2] & 0x7FFF) == it->id) {
      device->captureBuffer->counters[2] = 0;
    }
    it = downloads.fonts.erase(it);
  }
  return Target(device, downloads, using_);
}

// Makes room for `bytes` in the printer's font memory, and takes them; false
// when even the eviction leaves too little.
bool Spend(DeviceRecord* device, Downloads& downloads, WORD id, LONGLONG bytes) {
  if (device->freeMemory < bytes && !Evict(device, downloads, id)) return false;
  if (device->freeMemory < bytes) return false;
  device->freeMemory -= static_cast<LONG>(bytes);
  return true;
}

bool SendCharacter(DeviceRecord* device, Downloads& downloads, SoftFont& font, int code, const SoftFontData& data,
                   bool continuation) {
  if (!Spend(device, downloads, font.id, static_cast<LONGLONG>(data.size())) || !Target(device, downloads, font.id)) {
    return false;
  }
  if (!continuation && WriteFormatted(device, "\x1B*c%dE", code) < 0) return false;
  if (WriteFormatted(device, "\x1B(s%dW", static_cast<int>(data.size())) < 0 ||
      !WriteBytes(device, data.data(), static_cast<DWORD>(data.size()))) {
    return false;
  }
  font.bytes += static_cast<DWORD>(data.size());
  return true;
}

std::optional<TrueTypeFile> FileOf(FONTOBJ* object) {
  ULONG size = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(FONTOBJ_pvTrueTypeFontFile(object, &size));
  if (bytes == nullptr) return std::nullopt;
  return ReadTrueTypeFile(FontBytes(bytes, size));
}

// The characters an outline glyph takes: the glyph itself and, after a
// composite, its components (code 256) that the printer does not hold yet,
// each once. `path` holds the composites being walked, so that a glyph that
// contains itself, a nesting too deep, or a part that cannot be read fails
// the glyph before any of it is sent.
bool CollectOutline(const SoftFont& font, const TrueTypeFile& file, HGLYPH glyph, std::vector<HGLYPH>& path,
                    std::vector<std::pair<HGLYPH, SoftFontData>>& characters) {
  if (path.size() > MOST_COMPONENT_DEPTH) return false;
  // An empty glyph (a space) is sent too: the printer takes a code's
  // advance from its character, and an undefined code would not advance.
  const std::optional<FontBytes> bytes = GlyphBytes(file, glyph);
  if (!bytes) return false;
  std::optional<SoftFontData> data = OutlineCharacter(static_cast<std::uint16_t>(glyph), *bytes);
  const auto components = ComponentsOf(*bytes);
  if (!data || !components) return false;
  characters.emplace_back(glyph, std::move(*data));
  path.push_back(glyph);
  for (std::uint16_t part : *components) {
    if (std::find(path.begin(), path.end(), part) != path.end()) return false;
    const bool held = font.componentsSent.contains(part) ||
                      std::any_of(characters.begin(), characters.end(), [&](const auto& c) { return c.first == part; });
    if (!held && !CollectOutline(font, file, part, path, characters)) return false;
  }
  path.pop_back();
  return true;
}

bool SendOutline(DeviceRecord* device, Downloads& downloads, SoftFont& font, const TrueTypeFile& file, HGLYPH glyph,
                 int code) {
  std::vector<HGLYPH> path;
  std::vector<std::pair<HGLYPH, SoftFontData>> characters;
  if (!CollectOutline(font, file, glyph, path, characters)) return false;
  for (size_t i = 0; i < characters.size(); ++i) {
    if (!SendCharacter(device, downloads, font, i == 0 ? code : 256, characters[i].second, false)) return false;
    font.componentsSent.insert(characters[i].first);  // the printer holds its outline now
  }
  return true;
}

bool SendBitmap(DeviceRecord* device, Downloads& downloads, SoftFont& font, FONTOBJ* object, HGLYPH glyph, int code,
                LONG& width) {
  PVOID answer = nullptr;
  if (FONTOBJ_cGetGlyphs(object, FO_GLYPHBITS, 1, &glyph, &answer) != 1 || answer == nullptr) return false;
  const GLYPHDATA& data = *static_cast<const GLYPHDATA*>(answer);
  const GLYPHBITS* bits = data.gdf.pgb;
  if (bits == nullptr) return false;
  GlyphBitmap bitmap;
  bitmap.width = bits->sizlBitmap.cx;
  bitmap.height = bits->sizlBitmap.cy;
  bitmap.left = bits->ptlOrigin.x;
  bitmap.top = bits->ptlOrigin.y;
  bitmap.advance = (data.fxD + 8) >> 4;
  width = bitmap.advance * 100;
  if (bitmap.width <= 0 || bitmap.height <= 0) return false;
  const size_t size = (static_cast<size_t>(bitmap.width) + 7) / 8 * static_cast<size_t>(bitmap.height);
  bitmap.rows.assign(bits->aj, bits->aj + size);
  const bool landscape = device->rotateBands != 0;
  if (landscape) bitmap = TurnForLandscape(bitmap);
  const auto pieces = BitmapCharacter(bitmap, landscape);
  if (!pieces) return false;
  for (size_t i = 0; i < pieces->size(); ++i) {
    if (!SendCharacter(device, downloads, font, code, (*pieces)[i], i > 0)) return false;
  }
  return true;
}

// Where a glyph stands in the font's list; none when it is not there.
std::optional<size_t> PlaceOf(const SoftFont& font, HGLYPH glyph) {
  const HGLYPH first = font.segmentKey == NO_SEGMENT ? 0 : font.segmentKey;
  if (glyph < first || glyph - first >= font.glyphs.size() || font.glyphs[glyph - first] != glyph) return std::nullopt;
  return glyph - first;
}

int CodeAt(const SoftFont& font, size_t place) {
  return font.segmentKey == NO_SEGMENT ? static_cast<int>(font.glyphs[place]) : static_cast<int>(place % SEGMENT + 32);
}

DWORD SegmentKeyOf(const DownloadRun& run, HGLYPH glyph) { return run.segmentMode ? glyph / SEGMENT * SEGMENT : NO_SEGMENT; }

SoftFont* FindFont(Downloads& downloads, FONTOBJ* object, const DownloadRun& run, HGLYPH glyph) {
  const bool bitmap = run.form == DownloadForm::BITMAP;
  const DWORD key = SegmentKeyOf(run, glyph);
  for (SoftFont& font : downloads.fonts) {
    if (font.bitmap != bitmap || font.segmentKey != key) continue;
    if (font.uniq == object->iUniq) return &font;
    if (!bitmap && font.trueTypeFile == object->iTTUniq && font.simulations == (object->flFontType & SIMULATIONS)) {
      return &font;
    }
  }
  return nullptr;
}

std::string NameOf(FONTOBJ* object, const TrueTypeFile* file) {
  std::string name = file != nullptr ? FontName(*file, 3) : std::string();
  if (!name.empty()) return name;
  // The face name the engine reports, in printable ASCII.
  const IFIMETRICS* ifi = FONTOBJ_pifi(object);
  if (ifi == nullptr || ifi->dpwszFaceName < static_cast<PTRDIFF>(sizeof(IFIMETRICS))) return name;
  const BYTE* at = reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName;
  const BYTE* end = reinterpret_cast<const BYTE*>(ifi) + ifi->cjThis;
  for (; at + 1 < end && (at[0] | at[1]) != 0; at += 2) {
    const unsigned c = at[0] | at[1] << 8;
    name.push_back(c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?');
  }
  return name;
}

// Font units of the font's metrics in device dots at the text's em.
LONG Dots(const DeviceRecord* device, const IFIMETRICS& ifi, LONG units) {
  const LONGLONG em = LONGLONG{device->quarterPointSize} * device->settings.dm.dmPrintQuality;  // hundredths of a dot × 72
  return ifi.fwdUnitsPerEm <= 0 ? 0 : static_cast<LONG>(LONGLONG{units} * em / (7200LL * ifi.fwdUnitsPerEm));
}

// The header of a new font after its Esc*c#D; false when it cannot be sent.
bool SendHeader(DeviceRecord* device, Downloads& downloads, SoftFont& font, FONTOBJ* object) {
  const IFIMETRICS* ifi = FONTOBJ_pifi(object);
  if (ifi == nullptr) return false;
  SoftFontData header;
  LONGLONG cost;
  if (font.bitmap) {
    const LONG ascent = Dots(device, *ifi, ifi->fwdWinAscender);
    const LONG cell = Dots(device, *ifi, ifi->fwdWinAscender + ifi->fwdWinDescender) + 2;
    BitmapHeaderInput input{(device->settings.priv.printerCaps & 2) != 0, device->rotateBands != 0, ascent,
                            Dots(device, *ifi, ifi->fwdMaxCharInc), cell, Dots(device, *ifi, ifi->fwdAveCharWidth),
                            font.points, 255, NameOf(object, nullptr),
                            static_cast<std::uint16_t>(device->settings.dm.dmPrintQuality)};
    header = BitmapFontHeader(input);
    const LONGLONG x = cell - 2;
    if (device->freeMemory < 32 * x * x && !Evict(device, downloads, font.id)) return false;
    cost = 64;
  } else {
    const std::optional<TrueTypeFile> file = FileOf(object);
    if (!file) return false;
    const std::optional<SoftFontData> made = OutlineFontHeader(*file, {font.points, ifi->fwdCapHeight, NameOf(object, &*file)});
    if (!made) return false;
    header = *made;
    cost = static_cast<LONGLONG>(header.size()) - 72;
  }
  if (!Spend(device, downloads, font.id, cost) || !Target(device, downloads, font.id) ||
      WriteFormatted(device, "\x1B)s%dW", static_cast<int>(header.size())) < 0 ||
      !WriteBytes(device, header.data(), static_cast<DWORD>(header.size()))) {
    return false;
  }
  font.bytes += static_cast<DWORD>(cost);
  return true;
}

SoftFont* CreateFont(DeviceRecord* device, Downloads& downloads, FONTOBJ* object, const DownloadRun& run, HGLYPH glyph) {
  if (downloads.nextId > LAST_FONT_ID) return nullptr;
  SoftFont font{};
  font.uniq = object->iUniq;
  font.trueTypeFile = object->iTTUniq;
  font.simulations = object->flFontType & SIMULATIONS;
  font.bitmap = run.form == DownloadForm::BITMAP;
  font.segmentKey = SegmentKeyOf(run, glyph);
  font.points = device->quarterPointSize;
  font.lastPage = device->pageCount;
  const ULONG total = FONTOBJ_cGetAllGlyphHandles(object, nullptr);
  const HGLYPH first = font.segmentKey == NO_SEGMENT ? 0 : font.segmentKey;
  const ULONG length = std::min<ULONG>(run.segmentMode ? SEGMENT : 256, total > first ? total - first : 0);
  try {
    for (ULONG i = 0; i < length; ++i) font.glyphs.push_back(first + i);
    font.sent.assign(length, false);
    font.widths.assign(length, 0);
    // A table that cannot grow fails this download only: the fonts in the
    // printer stay known.
    downloads.fonts.push_back(std::move(font));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  SoftFont& made = downloads.fonts.back();
  made.id = downloads.nextId++;
  if (!SendHeader(device, downloads, made, object)) {
    downloads.fonts.pop_back();
    return nullptr;
  }
  return &made;
}

bool Downloadable(FONTOBJ* font) {
  ULONG size = 0;
  const auto* file = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(font, &size));
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
  XFORML m{};
  if (!(font->flFontType & FO_TYPE_TRUETYPE) || file == nullptr || size < 4 || file[0] == 't' || xform == nullptr) {
    return false;
  }
  XFORMOBJ_iGetXform(xform, &m);
  // Upright, y growing down the page, equal scales across and down.
  const FLOATL down = -m.eM22;
  std::uint32_t across, downBits;
  std::memcpy(&across, &m.eM11, sizeof across);
  std::memcpy(&downBits, &down, sizeof downBits);
  return m.eM11 > 0 && m.eM22 < 0 && m.eM12 == 0 && m.eM21 == 0 && (across >> 16) == (downBits >> 16);
}

bool WideCharacterSet(FONTOBJ* font) {
  const IFIMETRICS* ifi = FONTOBJ_pifi(font);
  if (ifi == nullptr) return false;
  auto wide = [](BYTE set) { return std::find(std::begin(WIDE_SETS), std::end(WIDE_SETS), set) != std::end(WIDE_SETS); };
  if (wide(ifi->jWinCharSet)) return true;
  if (ifi->dpCharSets < static_cast<PTRDIFF>(sizeof(IFIMETRICS)) || static_cast<ULONG>(ifi->dpCharSets) >= ifi->cjThis) {
    return false;
  }
  const BYTE* sets = reinterpret_cast<const BYTE*>(ifi) + ifi->dpCharSets;
  const ULONG room = ifi->cjThis - static_cast<ULONG>(ifi->dpCharSets);
  for (ULONG i = 0; i < 16 && i < room && sets[i] != DEFAULT_CHARSET; ++i) {
    if (wide(sets[i])) return true;
  }
  return false;
}

}  // namespace

DownloadForm DownloadFormOf(const DeviceRecord* device, FONTOBJ* font) {
  const DWORD flags = device->settings.priv.privFlags;
  if (flags & PRIV_FLAG_TT_OUTLINES) {
    if (!Downloadable(font) || !FileOf(font)) return DownloadForm::NONE;  // a bad file prints as graphics
    // The file's outlines lack the engine's bold and italic simulations, and
    // a printer has none of its own for a soft font: such a font goes as the
    // bitmaps the engine draws with them.
    return WideCharacterSet(font) || (font->flFontType & SIMULATIONS) ? DownloadForm::BITMAP : DownloadForm::OUTLINE;
  }
  if ((flags & PRIV_FLAG_TT_BITMAPS) && device->settings.dm.dmPrintQuality >= 300 &&
      FONTOBJ_pvTrueTypeFontFile(font, nullptr) != nullptr) {
    return DownloadForm::BITMAP;
  }
  return DownloadForm::NONE;
}

bool SegmentModeOf(STROBJ* string, bool hpglMode) {
  if (string->flAccel & SO_GLYPHINDEX_TEXTOUT) return true;
  ULONG count = 0;
  GLYPHPOS* glyphs = nullptr;
  STROBJ_vEnumStart(string);
  STROBJ_bEnum(string, &count, &glyphs);
  const LPWSTR text = string->pwszOrg;
  if (count == 0 || glyphs == nullptr) return true;
  const HGLYPH h = glyphs[0].hg;
  const ULONG c = text != nullptr ? text[0] : 0xFFFF;
  if (hpglMode) {
    for (ULONG i = 0; i < count; ++i) {
      if (glyphs[i].hg > 255) {
        const HGLYPH first = glyphs[i].hg;
        return !(h < 256 || std::find(std::begin(WINDOWS_HIGH), std::end(WINDOWS_HIGH), first) != std::end(WINDOWS_HIGH));
      }
      if (text != nullptr && i < string->cGlyphs && text[i] > 255) return true;
    }
    return h != c;
  }
  return !(h >= 32 && h <= 255 && h == c);
}

bool DownloadGlyphRun(DeviceRecord* device, FONTOBJ* font, const DownloadRun& run, const GLYPHPOS* glyphs, ULONG count) {
  Downloads* downloads = DownloadsOf(device);
  if (downloads == nullptr || run.form == DownloadForm::NONE) return false;
  std::optional<TrueTypeFile> file;
  if (run.form == DownloadForm::OUTLINE && !(file = FileOf(font))) return false;
  const MainStream main(device);
  for (ULONG i = 0; i < count; ++i) {
    const HGLYPH glyph = glyphs[i].hg;
    SoftFont* record = FindFont(*downloads, font, run, glyph);
    if (record == nullptr) record = CreateFont(device, *downloads, font, run, glyph);
    if (record == nullptr) return false;
    record->lastPage = device->pageCount;  // in use on this page: never evicted from under it
    // The main stream selects the font before its glyphs come, and names it
    // for them again; the white-text stream selects it where its codes go.
    if (!run.white && downloads->mainSelection != SelectionKey(device, *record)) {
      if (!SelectDownloadedFont(device, record->id, false)) return false;
      downloads->target = 0;
    }
    const std::optional<size_t> place = PlaceOf(*record, glyph);
    if (!place) return false;
    if (record->sent[*place]) continue;
    const int code = CodeAt(*record, *place);
    if (code < 32 || code > 255) return false;  // a control would steer the printer
    LONG& width = record->widths[*place];
    const bool sent = run.form == DownloadForm::OUTLINE
                          ? SendOutline(device, *downloads, *record, *file, glyph, code)
                          : SendBitmap(device, *downloads, *record, font, glyph, code, width);
    if (!sent) return false;
    if (run.form == DownloadForm::OUTLINE) {
      width = AdvanceWidth(*file, glyph);
      record->unitsPerEm = file->unitsPerEm;
    }
    record->sent[*place] = true;
  }
  return true;
}

std::optional<DownloadedGlyph> DownloadedCode(DeviceRecord* device, FONTOBJ* font, const DownloadRun& run, HGLYPH glyph) {
  Downloads* downloads = static_cast<Downloads*>(device->downloadedFonts);
  if (downloads == nullptr) return std::nullopt;
  const SoftFont* record = FindFont(*downloads, font, run, glyph);
  if (record == nullptr) return std::nullopt;
  const std::optional<size_t> place = PlaceOf(*record, glyph);
  if (!place || !record->sent[*place]) return std::nullopt;
  DownloadedGlyph found{record->id, static_cast<BYTE>(CodeAt(*record, *place)), record->widths[*place]};
  if (!record->bitmap) {
    // The printer's advance: the outline's width at the selected em.
    const LONGLONG em = LONGLONG{device->quarterPointSize} * device->settings.dm.dmPrintQuality / 72;
    found.advance = static_cast<LONG>((record->widths[*place] * em + record->unitsPerEm / 2) / record->unitsPerEm);
  }
  return found;
}

bool SelectDownloadedFont(DeviceRecord* device, WORD fontId, bool white) {
  Downloads* downloads = static_cast<Downloads*>(device->downloadedFonts);
  const SoftFont* font = downloads == nullptr ? nullptr : FontById(*downloads, fontId);
  if (font == nullptr) return false;
  const DWORD key = SelectionKey(device, *font);
  DWORD& current = white ? device->captureBuffer->counters[2] : downloads->mainSelection;
  if (current == key) return true;
  if (!font->bitmap && (current >> 15) != (key >> 15)) {
    const std::string height = Hundredths(device->quarterPointSize);
    if (WriteFormatted(device, "\x1B(s%sV", height.c_str()) < 0) return false;
  }
  if (WriteFormatted(device, "\x1B(0%dX", fontId) < 0) return false;
  current = key;
  return true;
}

void ForgetDownloadedSelection(DeviceRecord* device) {
  if (auto* downloads = static_cast<Downloads*>(device->downloadedFonts)) downloads->mainSelection = 0;
}

void FreeDownloads(DeviceRecord* device) {
  delete static_cast<Downloads*>(device->downloadedFonts);
  device->downloadedFonts = nullptr;
}

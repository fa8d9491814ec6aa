// PCL soft fonts as the printer keeps them: downloaded headers and characters
// per font id, checked on arrival, and drawn where text is printed (bitmap
// characters as they are, TrueType characters rasterised from their glyphs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "stream/diagnostic.h"
#include "stream/sheet.h"

// Limits on what a download may make the store hold.
inline constexpr std::size_t MAX_SOFT_FONT_BYTES = 8u << 20;    // one font, header and characters
inline constexpr std::size_t MAX_SOFT_STORE_BYTES = 64u << 20;  // all fonts together
inline constexpr std::size_t MAX_SOFT_FONTS = 4096;

// Pitch and height are in dots for bitmap fonts (the header's quarter dots);
// a scalable font's pitch is in font units, as its header gives it.
struct SoftFontSummary {  // what the listing shows of a font header
  std::uint32_t id = 0;
  int format = 0;
  int fontType = 0;
  int spacing = 0;
  double pitch = 0;
  double height = 0;
  int typeface = 0;
  std::size_t bytes = 0;
  std::vector<std::string> segments;  // segment ids, formats 15/16
};

// Width and height in dots for bitmap characters, in font units (the glyph's
// bounding box) for TrueType characters.
struct SoftCharacterSummary {  // what the listing shows of a character
  std::uint32_t font = 0;
  std::uint32_t code = 0;
  int format = 0;
  int characterClass = 0;
  int width = 0;
  int height = 0;
  std::size_t bytes = 0;
  std::uint32_t glyph = 0;  // TrueType characters: the glyph index
};

struct SoftFontFace;  // the rasteriser's view of a TrueType font

class SoftFontStore {
 public:
  // Esc)s#W with the current font id (Esc*c#D); false and a diagnostic when refused.
  bool DefineFont(std::uint32_t id, std::span<const std::uint8_t> header, std::size_t offset,
                  StreamDiagnostics& diagnostics);
  // Esc(s#W with the current font id and character code (Esc*c#E); continuation blocks included.
  bool DefineCharacter(std::uint32_t id, std::uint32_t code, std::span<const std::uint8_t> data,
                       std::size_t offset, StreamDiagnostics& diagnostics);
  void DeleteFont(std::uint32_t id);  // Esc*c2F and the like; C maps the commands
  void DeleteAll();
  const SoftFontSummary* Font(std::uint32_t id) const;
  std::vector<SoftCharacterSummary> Characters(std::uint32_t id) const;
  // Draws `code` of font `id` with its reference point (baseline, left) at `origin` (dots),
  // `dpi` the sheet's resolution, `heightDots` the size for scalable fonts, which turn with
  // the page by `quarterTurns` counterclockwise (a bitmap character comes as the sheet holds
  // it); the advance in dots, nullopt when the font or character is unknown.
  std::optional<double> DrawCharacter(Sheet& sheet, std::uint32_t id, std::uint32_t code,
                                      SheetPoint origin, int dpi, double heightDots,
                                      int quarterTurns = 0) const;
  // The same, reporting at `offset` why a known character could not be drawn
  // whole (a composite glyph's missing or recursive components, bad glyph data).
  std::optional<double> DrawCharacter(Sheet& sheet, std::uint32_t id, std::uint32_t code,
                                      SheetPoint origin, int dpi, double heightDots,
                                      std::size_t offset, StreamDiagnostics& diagnostics,
                                      int quarterTurns = 0) const;

  struct StoredCharacter {
    SoftCharacterSummary summary;
    std::vector<std::uint8_t> data;  // the whole descriptor and data, continuations joined
    std::uint16_t glyph = 0;         // TrueType characters: the glyph index
  };
  struct StoredFont {
    SoftFontSummary summary;
    std::vector<std::uint8_t> header;  // the header as downloaded
    std::map<std::string, std::vector<std::uint8_t>> tables;  // TrueType tables of the GT segment
    std::map<std::uint32_t, StoredCharacter> characters;
    std::map<std::uint16_t, std::vector<std::uint8_t>> glyphs;  // TrueType glyph data by index
    std::size_t bytes = 0;
    int resolution = 300;  // bitmap fonts
    mutable std::shared_ptr<SoftFontFace> face;  // the rasteriser's face, built on first use
  };

 private:
  void Forget(std::uint32_t id);
  std::map<std::uint32_t, StoredFont> fonts_;
  std::size_t totalBytes_ = 0;
  std::uint32_t lastFont_ = 0;  // where a continuation block belongs
  std::uint32_t lastCode_ = 0;
  bool continuationOpen_ = false;
};

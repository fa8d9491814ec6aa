/*
 * Renders a decoded StreamJob as plain text or as a JSON document, without changing it. Both forms
 * walk the same data in the same order: listing entries, page summaries, soft fonts, diagnostics.
 * The text form builds its lines with EntryLine and PageLine, while the JSON form builds an array
 * for each part and joins them at the end. MethodName, OrientationName and PaperFor serve both, so
 * a method, orientation or known paper reads alike in each. Fonts are looked up by id in
 * job.fonts, and ids without a font are passed over.
 */
#include "stream/listing.h"

#include <nlohmann/json.hpp>

#include <map>

#include "stream/placement.h"

namespace {

std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  // The separator depends on the text so far and not on the position, so empty parts at the front
  // add none.
  for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

std::vector<std::string> MethodNames(const std::vector<int>& methods) {
  std::vector<std::string> names;
  for (int method : methods) names.push_back(MethodName(method));
  return names;
}

// A negative code means that no paper command was seen. The "HBP" personality has its own paper
// numbers, so it must be passed on for the code to find the right name.
std::string PaperText(const PageSummary& page) {
  if (page.paperCode < 0) return "not set";
  return PaperFor(page.paperCode, page.personality == "HBP").name + " (" + std::to_string(page.paperCode) + ")";
}

const char* OrientationName(int orientation) {
  constexpr const char* names[] = {"portrait", "landscape", "reverse portrait", "reverse landscape"};
  // The mask keeps the index within the four names, as the placement code does: 5 reads as 1,
  // landscape.
  return names[orientation & 3];
}

std::string EntryLine(const ListingEntry& entry) {
  std::string line = std::to_string(entry.offset);
  // Right-aligns the offset in ten columns: 4096 gets six spaces. The size is unsigned, so it is
  // compared before the subtraction, which would wrap for longer numbers.
  line.insert(0, line.size() < 10 ? 10 - line.size() : 0, ' ');
  line += "  p" + std::to_string(entry.page) + "  " + entry.kind;
  // Pads the kind to seven columns, "PCL" with four spaces, and keeps at least one space after
  // longer kinds.
  line.append(entry.kind.size() < 7 ? 7 - entry.kind.size() : 1, ' ');
  // An entry of this kind stands for a whole run of rows, so it shows row and byte totals and
  // returns before the value is printed.
  if (entry.kind == "RASTER") {
    return line + entry.name + " run: " + std::to_string(entry.rows) + " rows, " + std::to_string(entry.dataSize) +
           " bytes, method " + Join(MethodNames(entry.methods), ", ");
  }
  // The value goes in front of the last letter of the name: "&lO" with the value "1" prints as
  // "Esc&l1O". The name must not be empty here, as its last character is taken.
  if (entry.kind == "PCL") {
    // As written: Esc, parameter and group, the value, the letter.
    line += "Esc" + entry.name.substr(0, entry.name.size() - 1) + entry.value + entry.name.back();
  } else {
    line += entry.name;
    if (!entry.value.empty()) line += " " + entry.value;
  }
  if (entry.dataSize > 0) line += " [" + std::to_string(entry.dataSize) + " bytes]";
  return line;
}

// Empty method and font lists print as "none", so that the commas still part the same fields on
// each line.
std::string PageLine(const PageSummary& page) {
  std::vector<std::string> fonts;
  for (std::uint32_t id : page.fonts) fonts.push_back(std::to_string(id));
  return "page " + std::to_string(page.number) + " (offset " + std::to_string(page.offset) + "): " + page.personality + ", " +
         std::to_string(page.resolution) + " dpi, " + OrientationName(page.orientation) + ", paper " + PaperText(page) +
         ", methods " + (page.methods.empty() ? "none" : Join(MethodNames(page.methods), " ")) + ", " +
         std::to_string(page.rows) + " rows, " + std::to_string(page.rasterBytes) + " raster bytes, fonts " +
         (fonts.empty() ? "none" : Join(fonts, " ")) + ", " + std::to_string(page.characters) + " characters, " +
         std::to_string(page.hpglInstructions) + " HP-GL/2 instructions, " + std::to_string(page.hpglLabels) +
         " HP-GL/2 labels, " + std::to_string(page.rectangles) + " rectangles, " + std::to_string(page.textBytes) +
         " text bytes" +
         (page.ended ? "" : ", not ended");
}

}  // namespace

// Method numbers and the letter of the host-based records share one int; 'G' is 71 in ASCII, so a
// method numbered 71 could not be told apart.
std::string MethodName(int method) { return method == 'G' ? "@G" : std::to_string(method); }

std::string FormatListing(const StreamJob& job) {
  std::string text;
  for (const ListingEntry& entry : job.listing) text += EntryLine(entry) + "\n";
  // The count shown is that of the entries kept, not of those the job held.
  if (job.listingCut) text += "(listing cut: more than " + std::to_string(job.listing.size()) + " entries)\n";
  text += "\n";
  for (const StreamPage& page : job.pages) text += PageLine(page.summary) + "\n";
  for (std::uint32_t id : job.fontIds) {
    const SoftFontSummary* font = job.fonts.Font(id);
    // An id may have no font in the store; it is left out here and in the JSON alike.
    if (font == nullptr) continue;
    text += "font " + std::to_string(id) + ": format " + std::to_string(font->format) + ", " + std::to_string(font->bytes) +
            " header bytes, " + std::to_string(job.fonts.Characters(id).size()) + " characters\n";
  }
  for (const StreamDiagnostic& diagnostic : job.diagnostics) text += FormatDiagnostic(diagnostic) + "\n";
  return text;
}

std::string ListingJson(const StreamJob& job) {
  nlohmann::json entries = nlohmann::json::array();
  for (const ListingEntry& entry : job.listing) {
    nlohmann::json item = {{"offset", entry.offset}, {"page", entry.page}, {"kind", entry.kind}, {"name", entry.name}};
    // Value and dataSize are written only when there is something to say, so a consumer must
    // accept entries without these keys.
    if (!entry.value.empty()) item["value"] = entry.value;
    if (entry.dataSize > 0) item["dataSize"] = entry.dataSize;
    if (entry.kind == "RASTER") {
      item["rows"] = entry.rows;
      item["methods"] = MethodNames(entry.methods);
    }
    entries.push_back(std::move(item));
  }
  // Per font, its codes and, for TrueType characters, the glyphs they stand for.
  auto uses = [&](const std::vector<SoftFontUse>& list) {
    nlohmann::json out = nlohmann::json::array();
    for (const SoftFontUse& use : list) {
      // Built from the characters that job.fonts holds when the listing is made. If a code occurs
      // twice, the later character wins.
      std::map<std::uint32_t, std::uint32_t> glyphs;
      for (const SoftCharacterSummary& c : job.fonts.Characters(use.font)) {
        // Other formats get no entry here, and their codes come out as null below.
        if (c.format == 15) glyphs[c.code] = c.glyph;
      }
      nlohmann::json glyphList = nlohmann::json::array();
      for (std::uint32_t code : use.codes) {
        const auto found = glyphs.find(code);
        // The null keeps glyphs in step with codes: for codes 65 and 66, with a glyph 5 known only
        // for 66, the list is [null, 5].
        glyphList.push_back(found == glyphs.end() ? nlohmann::json(nullptr) : nlohmann::json(found->second));
      }
      out.push_back({{"font", use.font}, {"codes", use.codes}, {"glyphs", std::move(glyphList)}});
    }
    return out;
  };
  nlohmann::json pages = nlohmann::json::array();
  for (const StreamPage& page : job.pages) {
    const PageSummary& s = page.summary;
    // With no paper set, "paper" is an empty string beside the negative code, where the text
    // listing says "not set".
    pages.push_back({{"number", s.number},
                     {"offset", s.offset},
                     {"personality", s.personality},
                     {"resolution", s.resolution},
                     {"orientation", OrientationName(s.orientation)},
                     {"paperCode", s.paperCode},
                     {"paper", s.paperCode < 0 ? "" : PaperFor(s.paperCode, s.personality == "HBP").name},
                     {"methods", MethodNames(s.methods)},
                     {"rows", s.rows},
                     {"rasterBytes", s.rasterBytes},
                     {"fonts", s.fonts},
                     {"characters", s.characters},
                     {"downloads", uses(s.downloads)},
                     {"softText", uses(s.softText)},
                     {"hpglInstructions", s.hpglInstructions},
                     {"hpglLabels", s.hpglLabels},
                     {"rectangles", s.rectangles},
                     {"textBytes", s.textBytes},
                     {"ended", s.ended}});
  }
  nlohmann::json fonts = nlohmann::json::array();
  for (std::uint32_t id : job.fontIds) {
    const SoftFontSummary* font = job.fonts.Font(id);
    if (font == nullptr) continue;
    nlohmann::json characters = nlohmann::json::array();
    for (const SoftCharacterSummary& c : job.fonts.Characters(id)) {
      characters.push_back({{"code", c.code}, {"format", c.format}, {"class", c.characterClass}, {"width", c.width},
                            {"height", c.height}, {"bytes", c.bytes}});
    }
    const SoftFontSummary& f = *font;
    fonts.push_back({{"id", id}, {"format", f.format}, {"fontType", f.fontType}, {"spacing", f.spacing}, {"pitch", f.pitch},
                     {"height", f.height}, {"typeface", f.typeface}, {"bytes", f.bytes}, {"segments", f.segments},
                     {"characters", std::move(characters)}});
  }
  nlohmann::json diagnostics = nlohmann::json::array();
  for (const StreamDiagnostic& d : job.diagnostics) diagnostics.push_back({{"offset", d.offset}, {"message", d.message}});
  // The arrays are moved in, so they are empty from here on. nlohmann::json sorts object keys by
  // default: the output starts with "diagnostics", whatever the order here.
  const nlohmann::json document = {{"entries", std::move(entries)}, {"pages", std::move(pages)}, {"fonts", std::move(fonts)},
                                   {"diagnostics", std::move(diagnostics)}, {"listingCut", job.listingCut}};
  // Names and values can hold raw stream bytes. With the replace handler, invalid UTF-8 becomes
  // U+FFFD; the default handler would throw and lose the whole listing.
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

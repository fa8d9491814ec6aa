// Characters of the printer's resident fonts on a sheet: a PCL font selection
// (typeface, style, stroke weight, spacing, pitch, height, symbol set) is
// matched to the public face that stands in for the resident font
// (stream/resident_faces.h) and its characters are drawn with FreeType, so a
// preview shows the words where the printer puts them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "stream/sheet.h"

struct ResidentSelection {
  std::uint16_t typeface = 4099;  // the printer's default, a 10-pitch fixed face
  int style = 0;
  int weight = 0;
  int spacing = 0;     // 0 fixed, 1 proportional
  double pitch = 10;   // characters an inch, for fixed spacing
  double points = 12;  // the em, for proportional spacing
  char symbolSet = 'U';  // the letter of its symbol set: U for the Windows Latin set
};

class ResidentText {
 public:
  ResidentText();
  ~ResidentText();
  ResidentText(const ResidentText&) = delete;
  ResidentText& operator=(const ResidentText&) = delete;

  // Draws character `code` with its origin at `origin` (dots), black or, for
  // white text, white; the advance in dots. None when no face stands in for
  // the typeface or its file cannot be read (`error` says which).
  std::optional<double> Draw(Sheet& sheet, const ResidentSelection& selection, std::uint8_t code, SheetPoint origin,
                             int dpi, bool white, std::string& error);

 private:
  struct Library;
  std::unique_ptr<Library> library_;
};

// The public font files that stand in for the printer's resident fonts: the
// same faces measure the driver's font resources (tools/fontgen) and draw
// resident-font text when a stream is rendered, so a preview's words sit
// where the driver placed them.
#pragma once

#include <cstdint>
#include <string>

struct ResidentFace {
  const char* printerName;  // as the model's Font statements name it
  std::uint16_t typeface;   // the PCL typeface number of its selection command
  std::uint8_t style;       // PCL style: 1 italic, 4 condensed, 5 condensed italic
  std::int8_t weight;       // PCL stroke weight: 0 medium, 3 bold, 4 extra bold
  const char* folder;       // below the system's font folder
  const char* file;
};

// Every resident font, in the model file's order.
const ResidentFace* ResidentFaces(std::size_t& count);

// The face a PCL selection asks for: the typeface's entry whose style and
// weight come nearest; none for a typeface that is not resident.
const ResidentFace* FindResidentFace(std::uint16_t typeface, int style, int weight);

// The host path of the face's file (under /usr/share/fonts unless
// PXDRV_FONT_DIR names another folder).
std::string ResidentFacePath(const ResidentFace& face);

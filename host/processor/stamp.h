// The date and time stamp that the print processor puts on every sheet:
// its text in the ticket's formats and names, and its drawing in the
// stamp's font, place and colours.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/display_list.h"
#include "host/processor/job_ticket.h"

// The stamp's text for `time`: the date, then the time, each in its format
// (a format without a value of its own is the first of its list); empty
// when both formats are "None".
std::string StampText(const StampChoice& stamp, const SYSTEMTIME& time);

// The font file the printer's engine draws a face with: the metric-compatible
// free face of the usual office faces, else DejaVu Sans, in the weight and slant.
std::string StampFontFile(const std::string& face, bool bold, bool italic);
// That font file's bytes, named by its file name. Throws HostError when it
// cannot be read.
std::shared_ptr<FontFile> ProcessorFont(const std::string& face, bool bold, bool italic);

struct FT_FaceRec_;
struct FT_LibraryRec_;
// A FreeType face over a font file's bytes (which must outlive it). Throws
// HostError when the bytes are not a font.
class OpenFace {
 public:
  explicit OpenFace(const FontFile& font);
  ~OpenFace();
  OpenFace(const OpenFace&) = delete;
  OpenFace& operator=(const OpenFace&) = delete;
  FT_FaceRec_* Face() const { return face_; }

 private:
  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;
};

// The items that draw `text` on a sheet of `geometry`'s printable area: the
// background when opaque, then the text run, a tenth of an inch inside the
// edges at the stamp's place. None for empty text. Throws HostError when the
// font cannot be read.
std::vector<Item> StampItems(const StampChoice& stamp, const std::string& text, const PageGeometry& geometry);

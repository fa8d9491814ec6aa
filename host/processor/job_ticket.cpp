/*
 * Turns the raw ticket in a settings record into a JobTicket. ReadJobTicket decides layout,
 * border, copies and duplex itself, then passes the same ticket to ReadStamp and ReadWatermark,
 * whose narrow text goes through NarrowField. A number outside its range is not assigned, so the
 * member defaults in the result structs are the fallback values, and changing one changes how a
 * bad ticket prints.
 */
#include "host/processor/job_ticket.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "host/text_convert.h"
#include "pxwin/kernel.h"

namespace {

constexpr DWORD STAMP_PLACE_MASK = 0x3;
constexpr DWORD STAMP_TIME_MASK = 0x1F00;
constexpr DWORD STAMP_DATE_MASK = 0xE000;
constexpr LONG BOLD_WEIGHT = 700;
// Stamp heights beyond these are a damaged font block, not a choice.
constexpr double STAMP_POINTS_MIN = 4;
constexpr double STAMP_POINTS_MAX = 72;
constexpr LONG WATERMARK_POINTS_MIN = 1;
constexpr LONG WATERMARK_POINTS_MAX = 400;
constexpr DWORD OVERLAY_FLAG_PRINTED = 0x1;
constexpr DWORD OVERLAY_ROP_OVER = 0x00CC0020;  // SRCCOPY: over the page
constexpr DWORD WATERMARK_FIRST_PAGE = 0x1;
constexpr DWORD WATERMARK_FROM_SECOND_COPY = 0x2;
constexpr DWORD WATERMARK_FROM_SECOND = 0x4;
constexpr DWORD WATERMARK_CUSTOM = 0x10;

// A NUL-terminated narrow field, read no further than its size.
std::string NarrowField(const CHAR* field, std::size_t size) {
  // A field filled to its last byte has no NUL; the search then gives null and all of its bytes
  // are taken.
  const void* end = std::memchr(field, 0, size);
  const std::size_t length = end == nullptr ? size : static_cast<std::size_t>(static_cast<const CHAR*>(end) - field);
  return std::string(field, length);
}

StampChoice ReadStamp(const ProcessorTicket& t) {
  StampChoice stamp;
  const DWORD flags = t.ticketStampFlags;
  stamp.printed = (flags & STAMP_FLAG_PRINTED) != 0;
  // Two bits can also hold 3, which falls through to LEFT like 0.
  const DWORD place = flags & STAMP_PLACE_MASK;
  stamp.place = place == 1 ? StampPlace::CENTRE : place == 2 ? StampPlace::RIGHT : StampPlace::LEFT;
  stamp.bottom = (flags & STAMP_FLAG_BOTTOM) != 0;
  stamp.opaque = (flags & STAMP_FLAG_OPAQUE) != 0;
  // The bits stay where they are, unshifted; both masks fit in 16 bits, so the cast loses nothing.
  stamp.dateFormat = static_cast<WORD>(flags & STAMP_DATE_MASK);
  stamp.timeFormat = static_cast<WORD>(flags & STAMP_TIME_MASK);
  const LOGFONTW& font = t.ticketStampFont;
  stamp.face = Utf8FromWide(font.lfFaceName, std::size(font.lfFaceName));
  // The height is the font's character height in points, whatever its sign;
  // none (a zeroed block) is the usual 10 points.
  const double height = std::fabs(static_cast<double>(font.lfHeight));
  // A height of -12 gives 12 points; 0 or 100 fails the test and leaves 10.
  if (height >= STAMP_POINTS_MIN && height <= STAMP_POINTS_MAX) stamp.points = height;
  stamp.bold = font.lfWeight >= BOLD_WEIGHT;
  stamp.italic = font.lfItalic != 0;
  // A COLORREF keeps its colour in the low 24 bits; the high byte is dropped.
  stamp.textColor = t.ticketStampTextColor & 0xFFFFFF;
  stamp.backColor = t.ticketStampBackColor & 0xFFFFFF;
  // Bounded by the result's 19 names, so the ticket's array must hold at least as many.
  for (std::size_t i = 0; i < stamp.names.size(); ++i) {
    stamp.names[i] = NarrowField(t.stampNames[i], sizeof t.stampNames[i]);
  }
  return stamp;
}

// The ticket's text is in the ANSI code page (1252), which maps byte for
// byte onto Unicode but for 0x80 ... 0x9F.
std::string TextFromAnsi(const std::string& ansi) {
  // Each byte becomes one UTF-16 unit, so the byte count is room enough.
  std::u16string wide(ansi.size(), u'\0');
  // MultiByteToWideChar treats a zero length as an error, so empty text skips the call.
  const INT length = ansi.empty() ? 0
                                  : MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<INT>(ansi.size()), wide.data(),
                                                        static_cast<INT>(wide.size()));
  // A failed conversion returns 0 and leaves the text empty, which also turns the watermark off in
  // ReadWatermark.
  wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return Utf8FromWide(wide);
}

WatermarkChoice ReadWatermark(const ProcessorTicket& t) {
  WatermarkChoice w;
  w.text = TextFromAnsi(NarrowField(t.overlayText, sizeof t.overlayText));
  w.printed = (t.overlayFlags & OVERLAY_FLAG_PRINTED) != 0 && !w.text.empty();
  const LOGFONTW& font = t.overlayFont;
  w.face = Utf8FromWide(font.lfFaceName, std::size(font.lfFaceName));
  const LONG height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
  if (height >= WATERMARK_POINTS_MIN && height <= WATERMARK_POINTS_MAX) w.points = height;
  // Escapement counts tenths of a degree: 450 gives 45.0, while -1 or 3600 leaves 0.
  if (font.lfEscapement >= 0 && font.lfEscapement < 3600) w.degrees = font.lfEscapement / 10.0;
  w.bold = font.lfWeight >= BOLD_WEIGHT;
  w.italic = font.lfItalic != 0;
  if (t.overlayDarkness <= 100) w.darkness = static_cast<int>(t.overlayDarkness);
  if (t.overlayX >= -100 && t.overlayX <= 100) w.x = static_cast<int>(t.overlayX);
  if (t.overlayY >= -100 && t.overlayY <= 100) w.y = static_cast<int>(t.overlayY);
  // Only the exact SRCCOPY code draws over the page; every other value, zero included, goes under
  // it.
  w.under = t.overlayRop != OVERLAY_ROP_OVER;
  w.outline = t.overlayOutline != 0;
  const DWORD pages = t.ticketFlags2;
  // Several bits may be set at once and the first test wins: 0x5 gives FIRST, not FROM_SECOND.
  // With none of the three set, all pages get it.
  w.pages = (pages & WATERMARK_FIRST_PAGE) != 0    ? WatermarkPages::FIRST
            : (pages & WATERMARK_FROM_SECOND) != 0 ? WatermarkPages::FROM_SECOND
            : (pages & WATERMARK_CUSTOM) != 0      ? WatermarkPages::CUSTOM
                                                   : WatermarkPages::ALL;
  w.fromSecondCopy = (pages & WATERMARK_FROM_SECOND_COPY) != 0;
  return w;
}

}  // namespace

JobTicket ReadJobTicket(const SettingsRecord& record) {
  const ProcessorTicket& t = record.priv.ticket;
  JobTicket job;
  const LONG pages = t.ticketPagesPerSheet;
  // Counts not listed leave one page per sheet. Negative values fail here and are tried as posters
  // below, so the two layouts are never both chosen.
  if (pages == 2 || pages == 4 || pages == 9 || pages == 16 || pages == 25) job.pagesPerSheet = static_cast<int>(pages);
  // A poster is minus its number of sheets: -4 for 2 × 2 up to -36 for 6 × 6.
  for (int side = 2; side <= 6; ++side) {
    // For example -9 matches side 3, while -5 matches no side and leaves the poster off.
    if (pages == -side * side) job.posterSide = side;
  }
  const BYTE line = t.ticketBorderLine;
  job.border = line == 0 ? BorderLine::NONE : line == 2 ? BorderLine::DASHED : BorderLine::SOLID;
  job.stamp = ReadStamp(t);
  job.watermark = ReadWatermark(t);
  // Without the ticket's processorCopies the record's count is ignored and copies stays 1, as it
  // does for a count above 999.
  if (t.processorCopies != 0 && record.dm.dmCopies > 1 && record.dm.dmCopies <= 999) job.copies = record.dm.dmCopies;
  job.collate = t.processorCollates != 0;
  job.manualDuplex = (t.ticketDuplexFlags & DUPLEX_FLAG_REQUESTED) != 0;
  return job;
}

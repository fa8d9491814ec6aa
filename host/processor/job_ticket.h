// What the print processor takes from a job's settings record: the page
// layout, the border lines, the date and time stamp, the copies it makes
// itself and manual duplex. Every value is checked; one out of range gives
// the plain choice (one page per sheet, a solid line, no stamp ...).
#pragma once

#include <array>
#include <string>

#include "settings/private_settings.h"

enum class BorderLine { NONE, SOLID, DASHED };

enum class StampPlace { LEFT, CENTRE, RIGHT };

struct StampChoice {
  bool printed = false;
  StampPlace place = StampPlace::LEFT;
  bool bottom = false;
  bool opaque = false;
  WORD dateFormat = 0;  // stampFlags bits 13..15, as their value in place
  WORD timeFormat = 0;  // stampFlags bits 8..12, as their value in place
  std::string face;     // UTF-8; empty: the default face
  double points = 10;   // the text height
  bool bold = false;
  bool italic = false;
  COLORREF textColor = 0;
  COLORREF backColor = 0xFFFFFF;
  // The 7 day names from Sunday, then the 12 month names; empty where the
  // ticket carries none.
  std::array<std::string, 19> names;
};

enum class WatermarkPages { ALL, FIRST, FROM_SECOND, CUSTOM };

// The watermark the ticket asks for: a text, turned and placed on the paper.
struct WatermarkChoice {
  bool printed = false;  // on, with a text to print
  std::string text;      // UTF-8
  std::string face;      // UTF-8; empty: the default face
  double points = 24;    // 1 to 400
  double degrees = 0;    // anticlockwise, 0 to 359
  bool bold = false;
  bool italic = false;
  int darkness = 0;      // percent
  int x = 0;             // from the paper's centre, -100 to 100 (right)
  int y = 0;             // likewise (up)
  bool under = true;     // under the page's drawing, else over it
  bool outline = false;  // the letters' outlines only
  WatermarkPages pages = WatermarkPages::ALL;
  bool fromSecondCopy = false;  // collated copies: the first set goes without it
};

struct JobTicket {
  int pagesPerSheet = 1;  // 1, 2, 4, 9, 16 or 25
  int posterSide = 0;     // 2..6: each page over posterSide × posterSide sheets; 0: no poster
  BorderLine border = BorderLine::SOLID;
  StampChoice stamp;
  WatermarkChoice watermark;
  int copies = 1;         // copies the processor makes itself
  bool collate = false;   // its copies as whole sets, else each sheet repeated
  bool manualDuplex = false;
};

// The processor's choices from the record's public part and ticket.
JobTicket ReadJobTicket(const SettingsRecord& record);

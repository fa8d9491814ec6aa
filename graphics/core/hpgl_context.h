// What the printer's HP-GL/2 context holds as far as the driver last told it:
// line attributes, pen colour, the input window and the stroke transform. The
// device record carries it; the HP-GL/2 commands consult it so that a stroke
// repeats no attribute the printer already has.
#pragma once

#include "pxwin/ddi.h"

struct HpglState {
  ULONG join;          // JOIN_*, last sent with LA2
  ULONG endCap;        // ENDCAP_*, last sent with LA1
  FLOATL miterLimit;   // last sent with LA3
  LONG penWidth;       // 24.8 fixed point, last sent with PW
  ULONG dashCount;     // entries of `dashes`
  FLOAT_LONG* dashes;  // copy of the last dash array, from the device pool
  FLOAT_LONG styleState;
  ULONG penColor;    // last colour given to SetPenGray
  BYTE windowSet;    // an IW window is in force
  RECTL window;      // the window in force, in dots of the page
  XFORML transform;  // of the last geometric stroke
};

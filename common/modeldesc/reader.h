// The model description file reader: maps the file and takes it byte by byte
// while keeping its checksum.
#pragma once

#include <cstdint>

#include "modeldesc/checksum.h"
#include "modeldesc/parse_status.h"
#include "pxwin/types.h"

// One open model file. The view is the whole file, mapped read-only.
struct ModelReader {
  const BYTE* view;
  const BYTE* cursor;       // next byte to read
  DWORD remaining;          // bytes not yet read
  std::uint16_t* checksum;  // updated with every byte read; may be null
  DWORD lineEnds;           // line ends read so far; a CR LF pair counts once
  BYTE previous;            // the byte read last, for the CR LF pair
  // The last statement was dropped at an asterisk, which begins the next one.
  bool resumeAtAsterisk;
};

// Opens `fileName` for reading (read sharing), maps it whole, closes the file
// and mapping handles and starts `*checksum` at 0. Null, with the last error
// set, when the file cannot be opened, sized or mapped; an empty file or one
// of 4 GiB or more cannot be read either (ERROR_BAD_FORMAT for those two).
ModelReader* OpenModelReader(LPCWSTR fileName, std::uint16_t* checksum);
// Unmaps the view and frees the reader; null is allowed.
void CloseModelReader(ModelReader* reader);

// The next byte, PARSE_OK; or PARSE_END_OF_FILE when none is left.
ParseStatus ReadModelByte(ModelReader& reader, BYTE& byte);

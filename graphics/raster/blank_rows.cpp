/*
 * Turns runs of empty rows into printer bytes in one of two forms, picked by the printer's
 * capability flags: an Esc*b sequence or "@G" records. Both answer with the bytes written, which
 * the host-based transfer adds to pageRasterBytes. The two block writers use another framing, a
 * 0x00 byte and a row count in front of the data.
 */
#include "raster/blank_rows.h"

#include <algorithm>
#include <array>

#include "core/output.h"
#include "raster/commands.h"
#include "raster/page_offsets.h"
#include "raster/row_record.h"

namespace {

constexpr char RASTER_ROW[2] = {'*', 'b'};
constexpr DWORD STRIP_ROWS = 128;
constexpr DWORD WARM_UP_LENGTH = 4104;
constexpr DWORD WARM_UP_ROW_LIMIT = 4096;
constexpr BYTE WARM_UP_END[3] = {'@', 'R', 0x01};

constexpr std::array<BYTE, 4096> BLANK_BYTES = [] {
  std::array<BYTE, 4096> bytes{};
  bytes.fill(BLANK_ROW_RECORD);
  return bytes;
}();

// `count` bytes of 0xFF.
void WriteBlankBytes(DeviceRecord* device, DWORD count) {
  while (count > 0) {
    const DWORD piece = std::min<DWORD>(count, BLANK_BYTES.size());
    WriteBytes(device, BLANK_BYTES.data(), piece);
    count -= piece;
  }
}

// The PCL form: Esc*b1w 0xFF, then 1w 0xFF, ending with 1W 0xFF.
DWORD WritePclBlankRows(DeviceRecord* device, DWORD count) {
  if (count == 0) return 0;
  WriteNumberCommand(device, RASTER_ROW, 1, count == 1 ? 'W' : 'w');
  WriteBytes(device, &BLANK_ROW_RECORD, 1);
  if (count == 1) return 6;
  static constexpr BYTE PIECE[3] = {'1', 'w', BLANK_ROW_RECORD};
  std::array<BYTE, 3 * 128> pieces;
  for (std::size_t at = 0; at < pieces.size(); at += 3) std::copy(PIECE, PIECE + 3, pieces.begin() + at);
  // The first and last rows have their own writes; a count of 300 leaves 298, sent as 128, 128 and
  // 42 records.
  for (DWORD left = count - 2; left > 0;) {
    const DWORD n = std::min<DWORD>(left, 128);
    WriteBytes(device, pieces.data(), 3 * n);
    left -= n;
  }
  static constexpr BYTE LAST[3] = {'1', 'W', BLANK_ROW_RECORD};
  WriteBytes(device, LAST, 3);
  // Six bytes for the first row and three for each later one: ten rows make 33.
  return 3 * count + 3;
}

DWORD WriteHostBlankRows(DeviceRecord* device, DWORD count) {
  DWORD written = 0;
  // Once the caller has added the returned bytes to pageRasterBytes, this test fails, so the
  // warm-up is not repeated. It goes out even for a count of 0.
  if (device->pageRasterBytes == 0 && (device->settings.priv.printerCaps & CAPS_HOST_WARM_UP) &&
      count < WARM_UP_ROW_LIMIT && device->pageCount == 1) {
    written += WriteHostFillRecord(device, WARM_UP_LENGTH);
    WriteBytes(device, WARM_UP_END, sizeof WARM_UP_END);
    written += sizeof WARM_UP_END;
  }
  while (count > 0) {
    const DWORD n = std::min(count, HOST_BLANK_RECORD_MAX);
    written += WriteHostFillRecord(device, n);
    count -= n;
  }
  return written;
}

}  // namespace

// The length must fit 24 bits; 50995 is 0xC733 and becomes 00 C7 33.
void PutHostRecordHeader(BYTE* header, DWORD length) {
  header[0] = '@';
  header[1] = 'G';
  header[2] = static_cast<BYTE>(length >> 16);
  header[3] = static_cast<BYTE>(length >> 8);
  header[4] = static_cast<BYTE>(length);
}

DWORD WriteHostFillRecord(DeviceRecord* device, DWORD length) {
  BYTE header[HOST_RECORD_HEADER_SIZE];
  PutHostRecordHeader(header, length);
  WriteBytes(device, header, sizeof header);
  WriteBlankBytes(device, length);
  return HOST_RECORD_HEADER_SIZE + length;
}

DWORD WriteBlankRows(DeviceRecord* device, DWORD count) {
  if (device->settings.priv.printerCaps & CAPS_PJL) return WritePclBlankRows(device, count);
  return WriteHostBlankRows(device, count);
}

void WriteBlankBlocks(DeviceRecord* device, DWORD count, DWORD rowAfter) {
  // With count 200 and rowAfter 300 the run starts at row 100 and is cut into 28, 128 and 44 rows.
  // A count above rowAfter starts at 0, as the unsigned difference would wrap.
  DWORD row = rowAfter >= count ? rowAfter - count : 0;
  for (bool first = true; count > 0; first = false) {
    const DWORD chunk = std::min(count, STRIP_ROWS - row % STRIP_ROWS);
    count -= chunk;
    const char letter = count == 0 ? 'W' : 'w';
    const LONG length = static_cast<LONG>(chunk + 2);
    if (first) {
      WriteNumberCommand(device, RASTER_ROW, length, letter);
    } else {
      // The lowercase letter before left the sequence open, so Esc*b is not repeated.
      WriteFormatted(device, "%u%c", length, letter);
    }
    const BYTE header[2] = {0x00, static_cast<BYTE>(chunk)};
    WriteBytes(device, header, 2);
    WriteBlankBytes(device, chunk);
    row += chunk;
  }
}

// Header and data leave in one write; `rows` must fit a byte.
void WriteRowBlock(DeviceRecord* device, BYTE* data, DWORD length, DWORD rows) {
  data[-2] = 0x00;
  data[-1] = static_cast<BYTE>(rows);
  WriteNumberCommand(device, RASTER_ROW, static_cast<LONG>(length + 2), 'W');
  WriteBytes(device, data - 2, length + 2);
}

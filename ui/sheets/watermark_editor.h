// The Watermark Setting dialog: creates or changes a named watermark of the
// store (text or picture, font, size, angle, darkness, position, by typing
// or by dragging it in the preview, scale) and puts it in the settings.
#pragma once

#include <optional>
#include <string>

#include "services/sheet_state.h"
#include "services/watermark_picture.h"
#include "services/watermark_store.h"
#include "settings/private_settings.h"
#include "sheets/watermark_preview.h"

struct WatermarkEditing {
  HINSTANCE module = nullptr;  // the dialog template and strings
  SheetState* state = nullptr;  // the sheet's help; none shows no help
  const WatermarkStore* store = nullptr;
  std::u16string printer;  // the printer's section of the user's file
  bool shared = false;     // printing defaults: saved for every user too
  ProcessorTicket* ticket = nullptr;  // the settings' watermark block
  PreviewPaper paper;
  std::u16string paperName;
  std::u16string title;  // the watermark edited; empty for a new one
  Watermark watermark;
  std::optional<WatermarkPicture> picture;  // the watermark's picture, when loaded
};

// Shows the dialog over `owner`. OK saves the watermark in the store, makes
// it the printer's current one and puts it in the ticket: its index in the
// list. Cancel leaves store and ticket as they were: -1.
INT_PTR EditWatermark(HWND owner, WatermarkEditing& editing);

// The ticket's watermark fields from `watermark` (its text cut to fit);
// the on/off bit, raster operation, outline and pages are left as they are.
void PutWatermark(const Watermark& watermark, ProcessorTicket& ticket);

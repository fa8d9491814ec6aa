// Shared by the page setup writers: which input slot, or manual feed, a page's
// source comes to.
#pragma once

#include "core/device.h"
#include "modeldesc/model_data.h"

// The first source number that names an input slot directly by its place
// (number - 256) in the full page setup, and in the setup of a later page.
constexpr DWORD FIRST_DIRECT_SLOT_FULL = 270;
constexpr DWORD FIRST_DIRECT_SLOT_LATER = 259;

struct SourceChoice {
  DWORD source;                       // the source number without SOURCE_ALSO_AUTOMATIC; 0 from the tray table
  bool manualFeed;                    // fed by hand
  bool alsoAutomatic;                 // the source asked for the automatic slot as well
  const InputSlotOptionRecord* slot;  // none when manual feed or no slot matches
};

// The page's source: by SourceForPage when the settings name one (other than
// the form source), else the tray that the tray/form table loads the job's
// paper in.
SourceChoice ChooseSource(const DeviceRecord* device, DWORD page, DWORD firstDirectSlot);

// The first input slot of the model whose keyword stands for `source`; none
// when none does.
const InputSlotOptionRecord* SlotOfSource(const ModelData& model, DWORD source);

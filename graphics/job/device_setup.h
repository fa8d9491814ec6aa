// Making a new device ready for a job: its settings from the defaults and the
// application's record, the papers the job is laid out on, and the job state
// derived from them.
#pragma once

#include "core/device.h"

// Fills the device's job state from its model and printer data: the merged
// settings, the papers, the resolution and scale. `deviceName` names the
// printer (none allowed). False, with the last error set, when the settings
// cannot be made or no paper of the model fits.
bool SetUpDevice(DeviceRecord* device, const DEVMODEW* devmode, LPCWSTR deviceName);

// Turns papers the printer cannot take (A3, B4, Tabloid, a user-defined paper
// larger than the largest sheet) into a fit-to-paper job, except on model
// number 2, which takes them.
void SelectFitToPaper(SettingsRecord& settings);

// The geometry of the record's paper as the model describes it (the model's
// name for it goes into dmFormName), with the printer's fallback paper (A4 or
// Letter by `metric`, else the model's default page size) when the model
// lacks it or it leaves no room to print (a user-defined size smaller than
// its margins). False when the model has none of them.
bool FindJobPaper(SettingsRecord& settings, const ModelData& model, bool metric, PaperGeometry& geometry);

// Turns a portrait geometry for a landscape page: width and height exchange
// and the imageable area turns by 90 degrees one way or (with `minus90`) the
// other; the raster offsets stay.
void TurnPaperGeometry(PaperGeometry& geometry, bool minus90);

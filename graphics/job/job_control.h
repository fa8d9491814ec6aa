// Job control: the PJL job header in front of a job's first page, the
// commands later pages need, and the job trailer. Entry points live in
// job_control.cpp; these are the pieces they share with the rest of the
// rendering core.
#pragma once

#include "core/device.h"

// A duplex job that the printer's duplex unit prints: DM_DUPLEX with long- or
// short-edge duplex, and duplexFlags bit 9.
bool IsDuplexUnitJob(const DeviceRecord* device);

// Whether the job runs with automatic page protection: no paper-size page
// protection, not saved as a macro, no device fonts, no TrueType download, no
// duplex binding offset, at least 300 dpi and a printer that offers it
// (printerCaps bit 2). The raster transfer takes its advanced methods under
// the same condition.
bool AutomaticPageProtection(const DeviceRecord* device);

// The unit and raster resolution escapes of the job's resolution:
// ESC "&u300D" and ESC "*t300R" (150, 75) below 600 dpi or on a 300 dpi-only
// printer, ESC "&u1200D" ESC "*t600R" at 1200 dpi, else ESC "&u600D"
// ESC "*t600R".
bool WriteResolutionEscapes(DeviceRecord* device);

// The job header of a PJL printer, from the universal exit to the copies, the
// vector context and stateFlags bit 25.
bool WriteJobHeader(DeviceRecord* device);
// What a page after the first needs: another source, the duplex command, and
// after a reset the page setup and resolution the new device brings.
bool WriteLaterPageCommands(DeviceRecord* device);
// The trailer of a job whose header was sent.
bool WriteJobTrailer(DeviceRecord* device);

// The job's name for the JOB line (`forTrailer` false) or the EOJ line, as a
// safe PJL value of at most 80 bytes.
constexpr std::size_t PJL_JOB_NAME_SIZE = 81;
void PjlJobName(const DeviceRecord* device, bool forTrailer, char (&name)[PJL_JOB_NAME_SIZE]);

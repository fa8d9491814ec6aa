// The commands that tell the printer how a page is laid out and where its
// paper comes from: orientation, paper source and paper size. The source and
// size commands are the model's own invocation strings; choosing the source
// resolves "automatic" from the papers loaded in the trays.
#pragma once

#include <string>

#include "core/device.h"

// Source numbers beyond the DMBIN values of the platform.
constexpr DWORD SOURCE_TRAY3 = 256;
constexpr DWORD SOURCE_TRAY4 = 257;
constexpr DWORD SOURCE_MP_TRAY = 258;
constexpr DWORD SOURCE_ENVELOPE_MANUAL = 6;  // DMBIN_ENVMANUAL: fed by hand like manual feed
constexpr DWORD SOURCE_FORM_SOURCE = 15;     // DMBIN_FORMSOURCE: the tray that holds the form
// Marks on a source number.
constexpr DWORD SOURCE_SAME_PAPER_TRAYS = 1u << 16;  // trays 1 and 2 hold the job's paper, the MP tray not
constexpr DWORD SOURCE_ALSO_AUTOMATIC = 1u << 31;    // select the automatic slot as well

// Expands the raw bytes an invocation carries as ESC, pairs of hexadecimal
// digits (at least one) and ESC; any other ESC stays a literal byte. Answers the
// length of `out`, 0 (and `out` empty) when the text holds no ESC byte.
std::size_t DecodeInvocation(const char* text, std::string& out);
// An invocation as the printer needs it: decoded when it carries ESC bytes,
// as it stands otherwise. Nothing for none.
bool WriteInvocation(DeviceRecord* device, const char* invocation);

// The source of the paper loaded for the job, by the trays' papers: the rule
// of model number 0 and the duplex-unit models, or that of the other models.
DWORD AutomaticSource(const DeviceRecord* device);
// The source for page `page` (1 the first): the first page's source, the other
// pages' source when the pages after the first use another one, with the
// automatic source resolved; a manual duplex job marked by the print
// processor keeps its chosen source.
DWORD SourceForPage(const DeviceRecord* device, DWORD page);

// The full page setup, before the first page and when a later page needs it:
// orientation, source (with manual feed on or off), paper size.
bool WritePageSetup(DeviceRecord* device, DWORD page);
// Source and paper size for a later page.
bool WriteSourceForPage(DeviceRecord* device, DWORD page);

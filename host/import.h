// Turning an input file into the display list: the kinds of input the host
// reads, and the importer each kind goes to.
#pragma once

#include <filesystem>

#include "host/display_list.h"
#include "host/import_types.h"

// Reads the file as a document for pages of `geometry`: PDF, PNG, PNM or a
// page script, by its first bytes. Throws ImportError; a selection that takes
// no page of the document is an error too.
Document ImportDocument(const std::filesystem::path& file, const PageGeometry& geometry,
                        const PageSelection& selection);

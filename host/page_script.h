// Page scripts: JSON documents of our own that say exactly what each page
// draws (rectangles, paths, strokes, text, images, clips), for tests and
// hand-made pages. The format is described in docs/page-scripts.md.
#pragma once

#include <filesystem>
#include <string_view>

#include "host/display_list.h"
#include "host/import_types.h"

// The script's pages for the geometry; files it names (fonts, images) are
// found relative to `folder`. Throws ImportError naming the page and item
// that cannot be read.
Document ImportPageScript(std::string_view script, const std::filesystem::path& folder, const PageGeometry& geometry,
                          const PageSelection& selection);
Document ImportPageScriptFile(const std::filesystem::path& file, const PageGeometry& geometry,
                              const PageSelection& selection);

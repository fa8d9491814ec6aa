// PDF documents through MuPDF: a MuPDF device of ours turns each page's
// fills, strokes, clips, text, images and shadings into display-list items
// in device pixels of the printable area; text keeps its embedded fonts.
#pragma once

#include <filesystem>

#include "host/display_list.h"
#include "host/import_types.h"

// The transform from a PDF page's own space (points, y down from the page
// box's top-left, as MuPDF bounds it: `pageWidth` × `pageHeight`) to device
// pixels of the printable area: the page keeps its size and sits at the
// paper's top-left corner, turned a quarter (its top to the paper's left
// edge) when its orientation differs from the paper's.
Affine PdfPagePlacement(double pageWidth, double pageHeight, const PageGeometry& geometry);

// The selected pages of a PDF file, titled with its Title or else the file's
// name. Throws ImportError for a file MuPDF cannot open or a page it cannot
// read.
Document ImportPdf(const std::filesystem::path& file, const PageGeometry& geometry, const PageSelection& selection);

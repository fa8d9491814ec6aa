/*
 * Chooses the importer for an input file by its first bytes, not by its name, and refuses a result
 * without pages.
 */
#include "host/import.h"

#include <fstream>

#include "host/import_image.h"
#include "host/import_pdf.h"
#include "host/page_script.h"

Document ImportDocument(const std::filesystem::path& file, const PageGeometry& geometry,
                        const PageSelection& selection) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ImportError(file.string() + ": cannot be read");
  char start[1024] = {};
  in.read(start, sizeof start);
  // A file shorter than 1024 bytes puts the stream in a failed state, but gcount still tells how
  // many bytes arrived, so the zero padding is not sniffed.
  const std::string_view head(start, static_cast<std::size_t>(in.gcount()));
  in.close();
  Document document;
  switch (SniffInput(head)) {
    case InputKind::PDF: document = ImportPdf(file, geometry, selection); break;
    case InputKind::PNG:
    case InputKind::PNM: document = ImportImageFile(file, geometry, selection); break;
    case InputKind::PAGE_SCRIPT: document = ImportPageScriptFile(file, geometry, selection); break;
  }
  if (document.pages.empty()) throw ImportError(file.string() + ": the selected pages are not in the document");
  return document;
}

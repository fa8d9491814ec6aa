// Text documents for the benchmarks, written on the spot: pages of a manual
// set in the standard PDF fonts (Times, Helvetica, Courier), a heading, about
// sixty lines of body text, a code sample and a footer each, with words from
// a fixed vocabulary in a fixed order, so every run prints the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pdf_file.h"

namespace bench_text {

// At least `length` characters of words, the same for the same seed.
inline std::string LineOfWords(std::uint32_t seed, std::size_t length) {
  static const char* const WORDS[] = {
      "the",     "printer", "driver",  "sends",   "each",     "page",    "to",      "the",   "device", "in",
      "bands",   "of",      "pixels",  "and",     "a",        "stream",  "of",      "raster", "rows",  "fonts",
      "are",     "drawn",   "through", "glyph",   "outlines", "at",      "every",   "size",  "when",   "paper",
      "trays",   "duplex",  "units",   "hold",    "settings", "record",  "engine",  "spooler", "job",  "manual",
      "chapter", "section", "figure",  "table",   "option",   "default", "value",   "quality", "toner", "sheet"};
  constexpr std::size_t COUNT = sizeof WORDS / sizeof WORDS[0];
  std::string text;
  std::uint32_t state = seed * 2654435761u + 12345u;
  while (text.size() < length) {
    state = state * 1664525u + 1013904223u;
    if (!text.empty()) text += ' ';
    text += WORDS[(state >> 16) % COUNT];
    if (((state >> 8) & 15) == 0) text += ',';
  }
  return text;
}

inline std::string PageContent(std::size_t page) {
  std::string ops;
  ops += "BT /F2 16 Tf 72 740 Td (Chapter " + std::to_string(page + 1) + ": " + LineOfWords(std::uint32_t(page), 30) +
         ") Tj ET\n";
  double y = 712;
  for (std::size_t line = 0; line < 50; ++line, y -= 11.5) {
    if (line == 40) {
      for (std::size_t code = 0; code < 4; ++code, y -= 11.5) {
        ops += "BT /F3 9 Tf 90 " + std::to_string(y) + " Td (pxdrv print --set dmCopies=" + std::to_string(code + 1) +
               " report.pdf -o report.prn) Tj ET\n";
      }
    }
    ops += "BT /F1 10 Tf 72 " + std::to_string(y) + " Td (" +
           LineOfWords(std::uint32_t(page * 1000 + line), 92) + ") Tj ET\n";
  }
  ops += "BT /F1 9 Tf 290 40 Td (Page " + std::to_string(page + 1) + ") Tj ET\n";
  return ops;
}

// Writes a PDF of `pages` such pages, US Letter.
inline void WriteTextPdf(const std::filesystem::path& path, std::size_t pages) {
  std::vector<std::string> objects;
  auto add = [&](std::string body) {
    objects.push_back(std::move(body));
    return objects.size();
  };
  const std::size_t times = add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");
  const std::size_t helvetica =
      add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
  const std::size_t courier = add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
  const std::string resources = "<< /Font << /F1 " + std::to_string(times) + " 0 R /F2 " + std::to_string(helvetica) +
                                " 0 R /F3 " + std::to_string(courier) + " 0 R >> >>";
  // The page tree follows every content stream and page.
  const std::size_t tree = objects.size() + 2 * pages + 1;
  std::string kids;
  for (std::size_t page = 0; page < pages; ++page) {
    const std::string content = PageContent(page);
    const std::size_t stream =
        add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    kids += std::to_string(add("<< /Type /Page /Parent " + std::to_string(tree) +
                               " 0 R /MediaBox [0 0 612 792] /Resources " + resources + " /Contents " +
                               std::to_string(stream) + " 0 R >>")) +
            " 0 R ";
  }
  add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  const std::size_t catalog = add("<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");

  std::ofstream(path, std::ios::binary) << bench_pdf::PdfFile(objects, catalog);
}

}  // namespace bench_text

// The family and style of a document's font, from the name the document
// gives it ("ABCDEF+TimesNewRomanPS-BoldItalicMT" is "Times New Roman",
// "Bold Italic"), as an application would name the face when printing.
#pragma once

#include <string>

struct FontNames {
  std::string family;
  std::string style;  // empty for the regular style
};

FontNames FontNamesOf(const std::string& documentName);

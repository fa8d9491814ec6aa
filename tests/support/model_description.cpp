/*
 * Turns a loaded model into text that can be compared as a string. The header comes first, then
 * the order and constraint entries, then the linked lists of features with their options and of
 * fonts. Each record is written as raw bytes with its addresses blanked, next to the strings those
 * addresses lead to. List order is part of the text, so the same records linked differently give a
 * different description.
 */
#include "support/model_description.h"

#include <cstring>
#include <sstream>
#include <vector>

namespace {

// The record's bytes with the 8-byte pointer fields at `pointers` zeroed, in hexadecimal.
std::string RecordBytes(const void* record, std::size_t size, std::vector<std::size_t> pointers) {
  // Works on a copy, so the model stays untouched. Each offset must leave room for a whole pointer
  // within the record. Bytes that are not listed are written as they are, padding included.
  std::vector<unsigned char> bytes(size);
  std::memcpy(bytes.data(), record, size);
  for (std::size_t offset : pointers) std::memset(bytes.data() + offset, 0, sizeof(void*));
  static constexpr char HEX_DIGITS[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    text += HEX_DIGITS[byte >> 4];
    text += HEX_DIGITS[byte & 0xF];
  }
  return text;
}

// A null pointer gives none without quotes, which keeps it apart from a string that reads "none".
std::string Quoted(const char* text) { return text != nullptr ? "\"" + std::string(text) + "\"" : "none"; }

}  // namespace

std::string DescribeModel(const ModelData& model) {
  const ModelHeader& header = model.header;
  std::vector<std::size_t> headerPointers = {offsetof(ModelHeader, modelFileName), offsetof(ModelHeader, features),
                                             offsetof(ModelHeader, fonts), offsetof(ModelHeader, orderDependencies),
                                             offsetof(ModelHeader, constraints)};
  for (std::size_t i = 0; i < PREDEFINED_FEATURE_COUNT; ++i) {
    headerPointers.push_back(offsetof(ModelHeader, predefinedFeatures) + i * sizeof(void*));
  }
  std::ostringstream out;
  // This loop must run before the header's bytes are written, because it also adds the string
  // fields to the pointers to blank. Their offsets come from subtracting addresses, as offsetof
  // cannot take a pointer to member.
  for (const char* ModelHeader::*field : HEADER_STRINGS) {
    headerPointers.push_back(static_cast<std::size_t>(reinterpret_cast<const char*>(&(header.*field)) -
                                                      reinterpret_cast<const char*>(&header)));
    out << "string " << Quoted(header.*field) << "\n";
  }
  out << "header " << RecordBytes(&header, sizeof header, headerPointers) << "\n";
  out << "file";
  for (const WCHAR* c = header.modelFileName; *c != 0; ++c) out << " " << static_cast<unsigned>(*c);
  out << "\n";
  for (std::size_t i = 0; i < PREDEFINED_FEATURE_COUNT; ++i) {
    const FeatureRecord* slot = header.predefinedFeatures[i];
    out << "slot " << i << " " << (slot != nullptr ? slot->name : "none") << "\n";
  }
  for (const OrderEntry& entry : OrderEntries(model)) out << "order " << RecordBytes(&entry, sizeof entry, {}) << "\n";
  for (const ConstraintEntry& entry : ConstraintEntries(model)) {
    out << "constraint " << RecordBytes(&entry, sizeof entry, {}) << "\n";
  }
  for (const FeatureRecord* feature = header.features; feature != nullptr; feature = feature->next) {
    // The pointer offsets are written out as numbers here and for options and fonts. They must
    // follow any change in the record layouts, or addresses get into the text and equal models
    // compare as different.
    out << "feature " << Quoted(feature->name) << " " << Quoted(feature->translation) << " "
        << RecordBytes(feature, sizeof *feature, {0, 8, 24, 56}) << "\n";
    for (const OptionRecord* option = feature->options; option != nullptr; option = option->next) {
      std::vector<std::size_t> pointers = {0, 8, 24, 32};
      out << "  option " << Quoted(option->name) << " " << Quoted(option->translation) << " "
          << Quoted(option->invocation);
      // Some features have longer option records with two more string pointers, at 40 and 48. The
      // record's size therefore comes from the feature, not from sizeof.
      if (HasExtraOptionStrings(feature->featureIndex)) {
        ExtraOptionStrings extras = GetExtraOptionStrings(*option, feature->featureIndex);
        pointers.insert(pointers.end(), {40, 48});
        out << " " << Quoted(extras.first) << " " << Quoted(extras.second);
      }
      out << " " << RecordBytes(option, feature->optionSize, pointers) << "\n";
    }
  }
  for (const FontRecord* font = header.fonts; font != nullptr; font = font->next) {
    out << "font " << Quoted(font->name) << " " << Quoted(font->valueText) << " "
        << RecordBytes(font, sizeof *font, {0, 8, 24}) << "\n";
  }
  return out.str();
}

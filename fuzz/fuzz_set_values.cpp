// The --set NAME=VALUE parser of `pxdrv settings set` and `pxdrv print`: any
// bytes as an assignment to a settings record. A first byte below 0xC0 names
// the field of that place in the table (so every field type is reached without
// guessing names) and the rest is its value; any other first byte leaves the
// rest as the whole assignment, elements and members included. A refused
// assignment must leave the record as it was, and a record it changed must
// still show as JSON.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "commands.h"
#include "settings/field_table.h"
#include "settings/private_settings.h"
#include "settings_values.h"

namespace {

constexpr std::uint8_t WHOLE_ASSIGNMENT = 0xC0;  // above the number of fields

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string AssignmentText(const std::uint8_t* data, std::size_t size) {
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] >= WHOLE_ASSIGNMENT) return rest;
  const auto fields = SettingsFields();
  return std::string(fields[data[0] % fields.size()].name) + "=" + rest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 0x4000) return 0;
  const std::string assignment = AssignmentText(data, size);
  std::array<BYTE, SETTINGS_RECORD_SIZE> record{};
  std::fill(record.begin(), record.end(), BYTE{0x5A});
  const std::array<BYTE, SETTINGS_RECORD_SIZE> before = record;
  try {
    ApplySetting(record, assignment);
  } catch (const CommandError&) {
    Check(record == before);
    return 0;
  }
  SettingsFieldsJson(record).dump();
  return 0;
}

// Settings by field name on the command line: the fields of a settings record
// as JSON, and NAME=VALUE assignments, both through the record's table of
// fields (settings/field_table.h).
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "pxwin/types.h"
#include "settings/field_table.h"
#include "settings/record_check.h"

// Every field of the record that lies wholly within `bytes`, by name in record
// order: numbers as numbers, texts as strings, byte blocks as hexadecimal
// strings, arrays as arrays and embedded structures as objects. A secure-print
// PIN shows as "****" (none: as the number that means none).
nlohmann::ordered_json SettingsFieldsJson(std::span<const BYTE> bytes);
// The same for another record described by a table of fields in the same form
// (the printer-wide record's PrinterDataFields).
nlohmann::ordered_json RecordFieldsJson(std::span<const SettingsField> fields, std::span<const BYTE> bytes);

// One line saying what a problem of FindSettingsProblems is, naming the field.
std::string DescribeProblem(const SettingsProblem& problem, std::span<const BYTE> bytes);

// Applies "NAME=VALUE" to a 2848-byte record. NAME is a field, an element
// ("trayPaper[3]") or a member ("stampFont.lfFaceName"); VALUE is a decimal or
// 0x-hexadecimal number, a text, hexadecimal bytes, or a JSON array or object
// for an array or structure (a shorter array sets the first elements). Throws
// CommandError with a one-line reason for an unknown name, a malformed value, a
// number outside the field's range or a text longer than its field; the record
// is changed only by an assignment that is good as a whole.
void ApplySetting(std::span<BYTE> record, std::string_view assignment);

/*
 * Turns the bytes of a settings record into JSON and writes NAME=VALUE assignments back into it,
 * both guided by the field table. For reading, SlotJson takes a slot, a field with its offset in
 * the record, and goes down through arrays and structures to numbers, texts and hex strings. For
 * writing, ApplySetting finds the slot by name, ValueJson shapes the text, and an Assignment walks
 * value and slot together, checking each part before it is stored. Problem reports go from a byte
 * offset back to a field name through NameAt.
 */
#include "settings_values.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "base/checked.h"
#include "commands.h"
#include "host/text_convert.h"
#include "pxwin/kernel.h"
#include "settings/field_table.h"
#include "settings/private_settings.h"

namespace {

using json = nlohmann::ordered_json;

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// ---- text conversions ----------------------------------------------------------

// Wide text of ANSI code page bytes.
std::u16string WideFromAnsiBytes(std::string_view bytes) {
  // A length of 0 makes MultiByteToWideChar fail, so empty text is answered first. Otherwise the
  // first call, with no room for output, returns the number of units and the second fills them in.
  if (bytes.empty()) return {};
  const INT count = static_cast<INT>(bytes.size());
  const INT size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, nullptr, 0);
  std::u16string out(static_cast<size_t>(size), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, out.data(), size);
  return out;
}

// ANSI code page bytes of a wide text; none when a character is not in the code page.
std::optional<std::string> AnsiBytesFromWide(std::u16string_view text) {
  if (text.empty()) return std::string();
  const INT count = static_cast<INT>(text.size());
  BOOL usedDefault = FALSE;
  const INT size =
      WideCharToMultiByte(CP_ACP, 0, text.data(), count, nullptr, 0, nullptr, &usedDefault);
  // The flag is set when some character had to be replaced by the default one; refusing here keeps
  // a text altered that way out of the record.
  if (size <= 0 || usedDefault) return std::nullopt;
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), count, out.data(), size, nullptr, nullptr);
  return out;
}

// ---- reading -----------------------------------------------------------------

// The characters of a text field up to its NUL (all of them when it has none).
template <class Char>
std::basic_string<Char> FieldText(const BYTE* record, const FieldSlot& slot) {
  std::basic_string<Char> text(slot.field->size / sizeof(Char), Char(0));
  std::memcpy(text.data(), record + slot.offset, text.size() * sizeof(Char));
  return text.substr(0, text.find(Char(0)));
}

// Assignment::Apply takes the same shapes that this makes: arrays for fields with elements,
// objects for structures, strings for texts and bytes, numbers for the rest.
json SlotJson(const BYTE* record, const FieldSlot& slot) {
  if (const WORD elements = SlotElementCount(slot); elements != 0) {
    json array = json::array();
    for (WORD i = 0; i < elements; ++i) array.push_back(SlotJson(record, SlotElement(slot, i)));
    return array;
  }
  const SettingsField& field = *slot.field;
  switch (field.type) {
    case FieldType::STRUCT: {
      json object = json::object();
      for (const SettingsField& member : FieldMembers(field)) {
        // Member offsets count from the start of their structure: a member at 28 in a structure at
        // 100 is read at 128.
        object[member.name] = SlotJson(record, {&member, slot.offset + member.offset, 0});
      }
      return object;
    }
    case FieldType::WIDE_TEXT:
      return Utf8FromWide(FieldText<char16_t>(record, slot));
    // The detour through wide text turns code page bytes into UTF-8, which the JSON library
    // requires when it prints a string.
    case FieldType::NARROW_TEXT:
      return Utf8FromWide(WideFromAnsiBytes(FieldText<char>(record, slot)));
    case FieldType::BYTES: {
      std::string hex;
      for (WORD i = 0; i < field.size; ++i) {
        hex += HEX_DIGITS[record[slot.offset + i] >> 4];
        hex += HEX_DIGITS[record[slot.offset + i] & 0xF];
      }
      return hex;
    }
    default:
      return ReadFieldNumber(record, slot.offset, field.type);
  }
}

// The full name of the value holding record byte `offset`, looked for below `slot`.
std::optional<std::string> NameAt(const FieldSlot& slot, const std::string& name, DWORD offset) {
  // The end is exclusive: a slot at 100 of size 4 holds the bytes 100 to 103. Inside it the search
  // goes down to the smallest named part, so in an array of 2-byte elements at 200 the byte 206 is
  // element [3]; a byte that belongs to no member gets the name of the whole.
  if (offset < slot.offset || offset >= slot.offset + SlotSize(slot)) return std::nullopt;
  if (const WORD elements = SlotElementCount(slot); elements != 0) {
    for (WORD i = 0; i < elements; ++i) {
      if (auto found = NameAt(SlotElement(slot, i), name + "[" + std::to_string(i) + "]", offset)) {
        return found;
      }
    }
  }
  for (const SettingsField& member : FieldMembers(*slot.field)) {
    if (auto found =
            NameAt({&member, slot.offset + member.offset, 0}, name + "." + member.name, offset)) {
      return found;
    }
  }
  return name;
}

std::string FieldNameAt(DWORD offset) {
  for (const SettingsField& field : SettingsFields()) {
    if (auto found = NameAt(TopSlot(field), field.name, offset)) return *found;
  }
  return "byte " + std::to_string(offset);
}

// ---- writing -----------------------------------------------------------------

const char* TypeName(FieldType type) {
  switch (type) {
    case FieldType::U8:
      return "u8: 0..255";
    case FieldType::U16:
      return "u16: 0..65535";
    case FieldType::I16:
      return "i16: -32768..32767";
    case FieldType::U32:
      return "u32: 0..4294967295";
    case FieldType::I32:
      return "i32: -2147483648..2147483647";
    default:
      return "";
  }
}

// Stands for any number too large for every field, so that it is reported as
// out of range rather than as no number at all.
constexpr std::int64_t HUGE = std::int64_t{1} << 40;

// A decimal or 0x-hexadecimal integer, with an optional minus sign; one too
// large for every field is HUGE.
std::optional<std::int64_t> TextNumber(std::string_view text) {
  const ParsedNumber<std::int64_t> number = ParseNumber<std::int64_t>(text, NumberBase::DECIMAL_OR_HEX);
  if (number.problem == NumberProblem::MALFORMED) return std::nullopt;
  if (!number) return text[0] == '-' ? -HUGE : HUGE;
  return std::clamp(number.value, -HUGE, HUGE);
}

// The number of a JSON value: an integer, or a text that TextNumber reads.
std::optional<std::int64_t> JsonNumber(const json& value) {
  // Tested first because is_number_integer is true for unsigned numbers too, and
  // 18446744073709551615 read as a signed value would become -1.
  if (value.is_number_unsigned()) {
    return std::min<std::uint64_t>(value.get<std::uint64_t>(), HUGE);
  }
  if (value.is_number_integer()) return std::max<std::int64_t>(value.get<std::int64_t>(), -HUGE);
  if (value.is_string()) return TextNumber(value.get<std::string>());
  return std::nullopt;
}

// Writes one value into a record that it does not own, which has to outlive it. name_ holds the
// path of the part in hand, for messages only. Parts written before a failure stay written, which
// is why ApplySetting gives it a scratch copy.
class Assignment {
 public:
  Assignment(BYTE* record, std::string name) : record_(record), name_(std::move(name)) {}

  [[noreturn]] void Fail(const std::string& reason) const {
    throw CommandError(name_ + ": " + reason);
  }

  void Apply(const FieldSlot& slot, const json& value) {
    if (const WORD elements = SlotElementCount(slot); elements != 0) {
      if (!value.is_array()) Fail("expected a JSON array");
      // A shorter array is accepted and changes only the first elements: [1,2] on a field of four
      // leaves the last two as they were.
      if (value.size() > elements) {
        Fail("the array has " + std::to_string(value.size()) + " elements; the field holds " +
             std::to_string(elements));
      }
      for (WORD i = 0; i < value.size(); ++i) {
        Nested("[" + std::to_string(i) + "]", SlotElement(slot, i), value[i]);
      }
      return;
    }
    const SettingsField& field = *slot.field;
    switch (field.type) {
      case FieldType::STRUCT:
        if (!value.is_object()) Fail("expected a JSON object");
        for (const auto& [key, memberValue] : value.items()) {
          const SettingsField* member = nullptr;
          for (const SettingsField& candidate : FieldMembers(field)) {
            if (key == candidate.name) member = &candidate;
          }
          if (member == nullptr) Fail("no member named '" + key + "'");
          Nested("." + key, {member, slot.offset + member->offset, 0}, memberValue);
        }
        return;
      case FieldType::WIDE_TEXT:
        WriteWide(slot, TextOf(value));
        return;
      case FieldType::NARROW_TEXT:
        WriteNarrow(slot, TextOf(value));
        return;
      case FieldType::BYTES:
        WriteBytes(slot, TextOf(value));
        return;
      default:
        WriteNumber(slot, value);
        return;
    }
  }

 private:
  // Applies a part of the value, naming that part in any failure.
  void Nested(const std::string& suffix, const FieldSlot& slot, const json& value) {
    // Trimming by length restores the name without a copy: stampFont grows to stampFont.lfFaceName
    // and shrinks back, so the next part starts from the right prefix.
    const size_t length = name_.size();
    name_ += suffix;
    Apply(slot, value);
    name_.resize(length);
  }

  std::string TextOf(const json& value) const {
    if (!value.is_string()) Fail("expected a text");
    return value.get<std::string>();
  }

  std::u16string Wide(const std::string& text) const {
    std::optional<std::u16string> wide = WideFromUtf8(text);
    if (!wide) Fail("the text is not valid UTF-8");
    return *wide;
  }

  void CheckLength(size_t length, size_t capacity) const {
    if (length > capacity) {
      Fail("the text has " + std::to_string(length) + " characters; the field holds at most " +
           std::to_string(capacity));
    }
  }

  void WriteWide(const FieldSlot& slot, const std::string& text) {
    const std::u16string wide = Wide(text);
    // One unit is kept for the NUL: a 64-byte field takes 31 units.
    const size_t capacity = slot.field->size / 2 - 1;
    CheckLength(wide.size(), capacity);
    // Clearing the whole field first supplies the closing NUL and leaves nothing of a longer
    // earlier text behind.
    std::memset(record_ + slot.offset, 0, slot.field->size);
    std::memcpy(record_ + slot.offset, wide.data(), wide.size() * 2);
  }

  void WriteNarrow(const FieldSlot& slot, const std::string& text) {
    std::optional<std::string> ansi = AnsiBytesFromWide(Wide(text));
    if (!ansi) Fail("the text has characters that the ANSI code page (1252) lacks");
    CheckLength(ansi->size(), slot.field->size - 1u);
    std::memset(record_ + slot.offset, 0, slot.field->size);
    std::memcpy(record_ + slot.offset, ansi->data(), ansi->size());
  }

  void WriteBytes(const FieldSlot& slot, const std::string& hex) {
    if (hex.size() % 2 != 0 || hex.size() / 2 > slot.field->size) {
      Fail("expected up to " + std::to_string(slot.field->size) + " bytes as pairs of hex digits");
    }
    // Starts as zeros, so short input is padded: 0a1b in a field of four bytes gives 0a 1b 00 00,
    // and empty input clears the field.
    std::vector<BYTE> bytes(slot.field->size, 0);
    for (size_t i = 0; i < hex.size(); i += 2) {
      const ParsedNumber<BYTE> byte = ParseNumber<BYTE>(std::string_view(hex).substr(i, 2), NumberBase::HEX);
      if (!byte) Fail("'" + hex + "' is not hexadecimal");
      bytes[i / 2] = byte.value;
    }
    std::memcpy(record_ + slot.offset, bytes.data(), bytes.size());
  }

  void WriteNumber(const FieldSlot& slot, const json& value) {
    const std::optional<std::int64_t> number = JsonNumber(value);
    if (!number)
      Fail((value.is_string() ? value.get<std::string>() : value.dump()) + " is not a number");
    // HUGE and -HUGE lie outside the ranges that TypeName lists, so numbers too large to parse are
    // caught here as well, and the message quotes the input, not the clamped number.
    if (!NumberFits(slot.field->type, *number)) {
      const std::string shown = value.is_string() ? value.get<std::string>() : value.dump();
      Fail(shown + " is out of range (" + TypeName(slot.field->type) + ")");
    }
    WriteFieldNumber(record_, slot.offset, slot.field->type, *number);
  }

  BYTE* record_;
  std::string name_;
};

// The command line's VALUE as the JSON value the field takes: arrays and
// structures are written in JSON, everything else as it stands.
json ValueJson(const FieldSlot& slot, std::string_view text, const Assignment& assignment) {
  // Here the text is parsed with exceptions off, so bad JSON comes back as a discarded value.
  // Other fields get the text itself: dmCopies=3 becomes the string "3", which JsonNumber reads,
  // and quotes around a text would become part of it.
  if (SlotElementCount(slot) != 0 || slot.field->type == FieldType::STRUCT) {
    json value = json::parse(text, nullptr, false);
    if (value.is_discarded()) assignment.Fail("'" + std::string(text) + "' is not valid JSON");
    return value;
  }
  return std::string(text);
}

}  // namespace

json SettingsFieldsJson(std::span<const BYTE> bytes) {
  json fields = RecordFieldsJson(SettingsFields(), bytes);
  // A secure-print PIN is for the printer only: shown is whether there is one.
  const auto pin = fields.find("holdPin");
  // The field is missing when the record is too short; the value for no PIN stays a number, so the
  // string of stars itself tells that one is set.
  if (pin != fields.end() && pin->is_number() && pin->get<unsigned>() != NO_HOLD_PIN) *pin = "****";
  return fields;
}

json RecordFieldsJson(std::span<const SettingsField> table, std::span<const BYTE> bytes) {
  json fields = json::object();
  for (const SettingsField& field : table) {
    const FieldSlot slot = TopSlot(field);
    // A field that reaches past the last byte is left out whole, so a cut-off record can still be
    // shown up to that point.
    if (slot.offset + SlotSize(slot) <= bytes.size())
      fields[field.name] = SlotJson(bytes.data(), slot);
  }
  return fields;
}

std::string DescribeProblem(const SettingsProblem& problem, std::span<const BYTE> bytes) {
  // Runs only in the cases that call it; the record size case does not, since the record may then
  // be too short to read from.
  const auto number = [&](FieldType type) {
    return ReadFieldNumber(bytes.data(), problem.offset, type);
  };
  char text[64];
  switch (problem.kind) {
    case SettingsProblemKind::RECORD_SIZE:
      return "the record is " + std::to_string(bytes.size()) + " bytes; a settings record is " +
             std::to_string(SETTINGS_RECORD_SIZE);
    case SettingsProblemKind::PUBLIC_SIZE:
      return "dmSize is " + std::to_string(number(FieldType::U16)) + ", not " +
             std::to_string(SETTINGS_PUBLIC_SIZE);
    case SettingsProblemKind::DRIVER_EXTRA:
      return "dmDriverExtra is " + std::to_string(number(FieldType::U16)) + ", below " +
             std::to_string(SETTINGS_PRIVATE_SIZE);
    case SettingsProblemKind::SIGNATURE:
      std::snprintf(text, sizeof text, "privSignature is 0x%08X, not \"PRIV\" (0x%08X)",
                    static_cast<unsigned>(number(FieldType::U32)), unsigned{PRIV_SIGNATURE});
      return text;
    case SettingsProblemKind::MACRO_ID:
      std::snprintf(text, sizeof text, "macroId is 0x%X, above 0x%X",
                    static_cast<unsigned>(number(FieldType::U32)), unsigned{MACRO_ID_MAX});
      return text;
    case SettingsProblemKind::UNTERMINATED_TEXT:
      return FieldNameAt(problem.offset) + " does not end in NUL";
  }
  return "unknown problem";
}

void ApplySetting(std::span<BYTE> record, std::string_view assignment) {
  // The first equals sign splits, so the value may hold others: NAME=a=b gives a=b.
  const size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) {
    throw CommandError("expected NAME=VALUE, got '" + std::string(assignment) + "'");
  }
  const std::string name(assignment.substr(0, equals));
  FieldSlot slot{};
  if (!FindSettingsField(name, &slot)) throw CommandError("no settings field named '" + name + "'");
  // An array or object can fail after some parts are written; with the copy the record changes
  // only when the whole assignment has succeeded.
  std::vector<BYTE> scratch(record.begin(), record.end());
  Assignment apply(scratch.data(), name);
  apply.Apply(slot, ValueJson(slot, assignment.substr(equals + 1), apply));
  std::copy(scratch.begin(), scratch.end(), record.begin());
}

// The table of the settings record's fields by name: every named field of the
// public part, the private section and the processor ticket, with its offset,
// width and type. Whatever shows or sets settings by name (the command line,
// printing with settings given by name, the property pages) goes through it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pxwin/types.h"

enum class FieldType : BYTE {
  U8,
  U16,
  I16,
  U32,
  I32,
  WIDE_TEXT,    // UTF-16, NUL-terminated within its field
  NARROW_TEXT,  // ANSI code page, NUL-terminated within its field
  BYTES,        // opaque
  STRUCT,       // an embedded structure: see members
};

struct SettingsField {
  const char* name;
  WORD offset;  // from the start of the record, or of the enclosing structure for members
  FieldType type;
  WORD size;   // bytes of one value: a number's width, a text's or structure's whole size
  WORD count;  // elements of an array; 0 for a single value
  WORD inner;  // values in each element of a two-level array (trayPaper pairs); else 0
  const SettingsField* members;  // of a structure, in offset order
  WORD memberCount;
};

// The fields of the record, in offset order.
std::span<const SettingsField> SettingsFields();
// The members of a structure field (empty for any other).
std::span<const SettingsField> FieldMembers(const SettingsField& field);

// A field, an array element or a structure member, placed in the record.
struct FieldSlot {
  const SettingsField* field;
  DWORD offset;  // from the start of the record
  BYTE depth;    // array levels already indexed: 0 the whole field, 1 an element, 2 a value of it
};

// The slot of a whole top-level field.
FieldSlot TopSlot(const SettingsField& field);
// Number of elements when the slot is an array (0 when it is not).
WORD SlotElementCount(const FieldSlot& slot);
// Element `index` (below SlotElementCount) of an array slot.
FieldSlot SlotElement(const FieldSlot& slot, WORD index);
// Bytes a slot takes in the record.
DWORD SlotSize(const FieldSlot& slot);

// Finds a slot by name: "dmCopies", "featureOptions[5]", "trayPaper[3]",
// "trayPaper[3][1]", "stampFont.lfFaceName", "halftoneInfo.ColorInfo.Red.x".
// False for an unknown name, a malformed path or an index out of range.
bool FindSettingsField(std::string_view path, FieldSlot* slot);

// True when `value` fits the number type (always false for other types).
bool NumberFits(FieldType type, std::int64_t value);
// The number of the given type at `offset` of the record (little-endian).
std::int64_t ReadFieldNumber(const BYTE* record, DWORD offset, FieldType type);
// Stores a number that fits the type at `offset` of the record.
void WriteFieldNumber(BYTE* record, DWORD offset, FieldType type, std::int64_t value);

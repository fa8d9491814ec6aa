// The packed model data: one block that begins with the model header and holds
// every record and string of a model, laid out in a fixed order so that it can
// be written to disk unchanged (the compiled model file) and read back in one
// piece. In the file and right after packing every pointer field holds an
// offset from the start of the block (0 for none); after relocation it holds
// an address.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>

#include "modeldesc/model_data.h"

// The header's first field is the block's size; everything else follows it.
struct ModelData {
  ModelHeader header;
};

constexpr WORD MODEL_FORMAT_VERSION = 3;
// A compiled model file must be larger than this to be read at all.
constexpr DWORD COMPILED_MODEL_MIN_SIZE = 504;

// A feature or option position that names nothing: the entry is void.
constexpr WORD VOID_POSITION = 0xFFFF;
// The option position of an entry whose record named no option (any option).
constexpr WORD ANY_OPTION = 255;

// Packed items start at multiples of this.
constexpr DWORD PACK_ALIGNMENT = 4;

#pragma pack(push, 4)

// The head of the order and constraint arrays.
struct PackedArray {
  WORD count;
  WORD entrySize;
};

struct OrderEntry {
  WORD featurePosition;  // VOID_POSITION: the entry is void
  WORD optionPosition;   // ANY_OPTION when the record named no option
  Fixed order;
  WORD section;
  WORD reserved10;
};

// Choice (firstFeature, firstOption) excludes (secondFeature, secondOption).
struct ConstraintEntry {
  WORD firstFeature;  // VOID_POSITION: the entry is void
  WORD firstOption;
  WORD secondFeature;
  WORD secondOption;
};

#pragma pack(pop)

static_assert(sizeof(PackedArray) == 4);
static_assert(sizeof(OrderEntry) == 12 && offsetof(OrderEntry, optionPosition) == 2 &&
              offsetof(OrderEntry, order) == 4 && offsetof(OrderEntry, section) == 8);
static_assert(sizeof(ConstraintEntry) == 8 && offsetof(ConstraintEntry, firstOption) == 2 &&
              offsetof(ConstraintEntry, secondFeature) == 4 &&
              offsetof(ConstraintEntry, secondOption) == 6);

// Bytes the order and constraint arrays take for `count` entries. Each
// constraint takes 12 bytes, of which the last 4 stay zero.
constexpr DWORD ORDER_ROOM_PER_ENTRY = sizeof(OrderEntry);
constexpr DWORD CONSTRAINT_ROOM_PER_ENTRY = 12;

// The header's strings in the order the block holds them.
constexpr std::size_t HEADER_STRING_COUNT = 9;
extern const char* ModelHeader::* const HEADER_STRINGS[HEADER_STRING_COUNT];

// The two strings that option records of features 0 and 5 hold beyond the
// common ones, at offsets 40 and 48 (in block order): the landscape and page
// region invocations of a page size, the JCL and set-resolution invocations
// of a resolution. Records of other features have none.
struct ExtraOptionStrings {
  const char* first;
  const char* second;
};
bool HasExtraOptionStrings(WORD featureIndex);
ExtraOptionStrings GetExtraOptionStrings(const OptionRecord& option, WORD featureIndex);
void SetExtraOptionStrings(OptionRecord& option, WORD featureIndex, ExtraOptionStrings strings);

// Records may lie on 4-byte boundaries, so their 8-byte pointer fields are
// only ever read and written by name (record.field), never through a
// reference, a pointer or a pointer to member, which would claim an alignment
// the field does not have. The header begins the block and is aligned.

// `bytes` rounded up to a multiple of PACK_ALIGNMENT.
constexpr std::size_t PackedRoom(std::size_t bytes) {
  return (bytes + PACK_ALIGNMENT - 1) / PACK_ALIGNMENT * PACK_ALIGNMENT;
}

// The first record of a feature, option or font list whose name is `name`
// (hash first, then the bytes), with its place in the list; none when no
// record has that name.
template <typename Record>
Record* FindNamedRecord(Record* head, const char* name, DWORD& position) {
  DWORD hash = NameHash(name);
  position = 0;
  for (; head != nullptr; head = head->next, ++position) {
    if (head->nameHash == hash && std::strcmp(head->name, name) == 0) return head;
  }
  return nullptr;
}

// The order dependencies and constraints of a relocated block.
std::span<const OrderEntry> OrderEntries(const ModelData& model);
std::span<const ConstraintEntry> ConstraintEntries(const ModelData& model);

// Blocks are single LocalAlloc allocations.
// Frees a block made by PackModelData, ReadCompiledModel or LoadModelData; none is allowed.
void FreeModelData(ModelData* model);

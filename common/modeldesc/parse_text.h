// Records and texts of a parse, cut from the parse's arena.
#pragma once

#include <cstddef>

#include "modeldesc/model_data.h"
#include "modeldesc/parse_status.h"

// `size` zeroed bytes that live as long as the parse; none when memory runs out.
void* AllocateParseRecord(ParseContext& context, std::size_t size);

// A copy of `text`; none when memory runs out.
const char* CopyModelText(ParseContext& context, const char* text);
// A copy of the first `length` bytes of `text`, NUL-terminated.
const char* CopyModelText(ParseContext& context, const char* text, std::size_t length);

// `text` with its hexadecimal sections decoded (DecodeHexText), in `*result`.
// PARSE_SYNTAX_ERROR for a bad section, PARSE_NO_ROOM when memory runs out.
ParseStatus DecodeModelText(ParseContext& context, const char* text, const char** result);

// Appends `record` to the list that begins at `head` (none for an empty list);
// answers the list's head. Lists keep the order of first appearance.
template <typename Record>
Record* AppendRecord(Record* head, Record* record) {
  if (head == nullptr) return record;
  Record* last = head;
  while (last->next != nullptr) last = last->next;
  last->next = record;
  return head;
}

// Appends `record` to the list at `head` whose last record is `last` (none for
// an empty list), for lists that keep their end at hand.
template <typename Record>
void AppendToList(Record*& head, Record*& last, Record* record) {
  if (last != nullptr) {
    last->next = record;
  } else {
    head = record;
  }
  last = record;
}

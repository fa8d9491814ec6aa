/*
 * Cuts the records and texts of a parse from the context's arena, so nothing here is freed singly
 * and even a buffer left by a failed decode stays until the arena goes.
 */
#include "modeldesc/parse_text.h"

#include <cstring>

#include "base/arena.h"
#include "modeldesc/lexical.h"

void* AllocateParseRecord(ParseContext& context, std::size_t size) {
  return ArenaAlloc(context.arena, size);
}

const char* CopyModelText(ParseContext& context, const char* text) {
  return CopyModelText(context, text, std::strlen(text));
}

const char* CopyModelText(ParseContext& context, const char* text, std::size_t length) {
  // The arena's memory comes zeroed, so the terminator is already there.
  auto* copy = static_cast<char*>(AllocateParseRecord(context, length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length);
  return copy;
}

// `*result` is written only on success; after either error the caller's pointer keeps its old
// value.
ParseStatus DecodeModelText(ParseContext& context, const char* text, const char** result) {
  // Decoding never lengthens a text.
  auto* decoded = static_cast<char*>(AllocateParseRecord(context, std::strlen(text) + 1));
  if (decoded == nullptr) return PARSE_NO_ROOM;
  if (DecodeHexText(text, decoded) != PARSE_OK) return PARSE_SYNTAX_ERROR;
  *result = decoded;
  return PARSE_OK;
}

// The result of every step of reading a model description file and of every
// keyword handler.
#pragma once

#include <cstdint>

enum ParseStatus : std::uint32_t {
  PARSE_OK = 0,
  // No byte was left when one was needed.
  PARSE_END_OF_FILE = 1,
  // The statement breaks the syntax and is dropped; reading goes on.
  PARSE_SYNTAX_ERROR = 3,
  // An allocation failed or a keyword, option keyword or translation is longer
  // than 40 characters: the whole parse fails.
  PARSE_NO_ROOM = 4,
};

/*
 * Turns UTF-8 command-line text into UTF-16, or throws an error naming the bad argument.
 */
#include "arguments.h"

#include <optional>

#include "commands.h"
#include "host/text_convert.h"

std::u16string WideArgument(std::string_view text, const std::string& what) {
  std::optional<std::u16string> wide = WideFromUtf8(text);
  if (!wide) throw CommandError(what + ": not valid UTF-8");
  return *wide;
}

// Command-line text as the platform's wide calls take it.
#pragma once

#include <string>
#include <string_view>

// UTF-16 of an argument; throws CommandError "WHAT: not valid UTF-8" when it
// is not UTF-8.
std::u16string WideArgument(std::string_view text, const std::string& what);

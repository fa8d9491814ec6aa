// UTF-8 and UTF-16 of the host and the command line: UTF-8 is what files and
// the command line hold, UTF-16 what the platform's wide calls take.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 of UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(std::u16string_view text);
// The same for a NUL-terminated text (none gives an empty string).
std::string Utf8FromWide(const char16_t* text);
// The same for a fixed-size field: the characters up to its NUL, all `capacity`
// of them when it has none.
std::string Utf8FromWide(const char16_t* field, std::size_t capacity);

// UTF-16 of UTF-8 text; none when the text is not valid UTF-8, which the
// caller reports in its own words.
std::optional<std::u16string> WideFromUtf8(std::string_view text);

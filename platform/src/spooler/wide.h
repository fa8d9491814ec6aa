// Wide-text helpers shared by the spooler, the registry and the profile
// functions: bounded reading of caller strings, case folding for names, and a
// guard that keeps C++ exceptions from crossing the platform's C interface.
#pragma once

#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "pxwin/errors.h"
#include "pxwin/types.h"

// Longest caller string accepted (characters), far beyond any real name.
constexpr std::size_t MAX_CALLER_STRING = 1u << 20;

// The caller's NUL-terminated string, or none when it is null, longer than
// MAX_CALLER_STRING or holds an unpaired surrogate.
std::optional<std::u16string> CallerString(LPCWSTR text);

// The form names are compared in: upper case for the Latin, Greek and Cyrillic
// letters, every other character as it is.
std::u16string FoldCase(std::u16string_view text);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

// A failure with its Windows error code, thrown inside an operation and turned
// into the answer at the C interface by Guarded or GuardedCode.
struct ApiError {
  DWORD code;
};

// Throws ApiError{code} unless `condition` holds.
inline void Require(bool condition, DWORD code) {
  if (!condition) throw ApiError{code};
}

// The caller's string (as CallerString), else throws ApiError{code}.
std::u16string RequireString(LPCWSTR text, DWORD code);

// Runs `body`; when it throws, sets the last error (the ApiError's code, or
// ERROR_NOT_ENOUGH_MEMORY when allocation failed) and answers `failure`.
template <class Result, class Body>
Result Guarded(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (const ApiError& error) {
    SetLastError(error.code);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    SetLastError(ERROR_INVALID_FUNCTION);
  }
  return failure;
}

// The same for functions that answer an error code instead of setting it.
template <class Body>
DWORD GuardedCode(Body&& body) noexcept {
  try {
    return body();
  } catch (const ApiError& error) {
    return error.code;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return ERROR_INVALID_FUNCTION;
  }
}

// Lists of numbers in model texts: the sleep-mode list, memory sizes.
#pragma once

#include "pxwin/types.h"

// The n-th number (from 0) of a text of numbers separated by commas or blanks,
// read as the C library's atol reads it (saturating instead of overflowing);
// the last number when the list is shorter. 1 when the text is absent, empty,
// longer than 29 characters, or has no comma or blank (a single number).
LONG ListElement(const char* text, DWORD n);

// The decimal number at the start of `text` as the C library's atol reads it
// (white space, optional sign, digits; 0 without digits), saturating instead
// of overflowing.
LONG LeadingDecimal(const char* text);

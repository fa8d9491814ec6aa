#include "base/format.h"

namespace {

// The conversions that take an argument.
constexpr std::string_view CONVERSIONS = "xXbcdlufs";

// Collects output up to the buffer's last byte, which is kept for the NUL.
struct Output {
  char* buffer;
  std::size_t limit;
  std::size_t length = 0;

  void Put(char c) {
    if (length < limit) {
      buffer[length++] = c;
    }
  }
  void Put(std::string_view text) {
    for (char c : text) {
      Put(c);
    }
  }
};

// Digits of `value` in `base` (upper-case letters), at least `minimum` of them.
void PutDigits(Output& out, ULONGLONG value, unsigned base, int minimum) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = "0123456789ABCDEF"[value % base];
    value /= base;
  } while (value != 0 || count < minimum);
  while (count > 0) {
    out.Put(digits[--count]);
  }
}

// Writes the minus sign of a negative value and answers its magnitude.
ULONGLONG PutSign(Output& out, LONG value) {
  LONGLONG wide = value;
  if (wide < 0) {
    out.Put('-');
    wide = -wide;
  }
  return ULONGLONG(wide);
}

// The magnitude of a 24.8 fixed-point number: integer part, then the fraction
// rounded to three decimals with trailing zeros dropped.
void PutFixed(Output& out, ULONGLONG magnitude) {
  PutDigits(out, magnitude >> 8, 10, 1);
  auto thousandths = DWORD(((magnitude & 0xFF) * 100000 / 256 + 50) / 100);
  if (thousandths == 0) {
    return;
  }
  int digits = 3;
  while (thousandths % 10 == 0) {
    thousandths /= 10;
    --digits;
  }
  out.Put('.');
  PutDigits(out, thousandths, 10, digits);
}

}  // namespace

// Walks the format, taking one argument per argument-consuming conversion.
std::size_t FormatArgs(char* buffer, std::size_t size, const char* format,
                       std::span<const FormatArg> args) {
  if (buffer == nullptr || size == 0) {
    return 0;
  }
  Output out{buffer, size - 1};
  std::size_t next = 0;
  for (const char* p = format; p != nullptr && *p != '\0'; ++p) {
    if (*p != '%') {
      out.Put(*p);
      continue;
    }
    const char conversion = *++p;
    if (conversion == '\0') {
      break;
    }
    if (CONVERSIONS.find(conversion) == std::string_view::npos) {
      out.Put(conversion);
      continue;
    }
    if (next == args.size()) {
      continue;
    }
    const FormatArg& arg = args[next++];
    if (arg.isText != (conversion == 's')) {
      continue;
    }
    switch (conversion) {
      case 'x':
      case 'X':
        PutDigits(out, arg.number, 16, 2);
        break;
      case 'b':
        out.Put(arg.number != 0 ? "true" : "false");
        break;
      case 'c':
        out.Put(char(arg.number & 0xFF));
        break;
      case 'd':
      case 'l':
        PutDigits(out, PutSign(out, LONG(arg.number)), 10, 1);
        break;
      case 'u':
        PutDigits(out, arg.number, 10, 1);
        break;
      case 'f':
        PutFixed(out, PutSign(out, LONG(arg.number)));
        break;
      default:  // 's'
        out.Put(arg.text);
        break;
    }
  }
  buffer[out.length] = '\0';
  return out.length;
}

char* AppendDecimal(char* out, LONGLONG value) {
  if (value < 0) *out++ = '-';
  ULONGLONG magnitude = value < 0 ? 0 - static_cast<ULONGLONG>(value) : static_cast<ULONGLONG>(value);
  char digits[DECIMAL_MAX];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

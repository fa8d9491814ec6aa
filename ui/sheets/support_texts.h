// The texts of the Support page and the About box, and the requests its
// buttons make: the version and release date, the model's name, the support
// web address and the web update program's command line.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "pxwin/module.h"
#include "pxwin/types.h"

// One value for FillTemplate: a number or a text.
struct TemplateValue {
  TemplateValue(LONG value) : number(value) {}
  TemplateValue(std::u16string_view value) : text(value), isText(true) {}
  TemplateValue(const char16_t* value) : text(value), isText(true) {}

  LONG number = 0;
  std::u16string_view text;
  bool isText = false;
};

// Fills a template of our resources: "%s" takes a text, "%d" and "%u" a
// number, with an optional width, padded with zeros ("%02u") or blanks
// ("%2d"), and "%%" is "%".
// Values are taken in order; a conversion without a value of its kind, or
// any other "%" sequence, is kept as it stands, so a template never reads
// past what it was given.
std::u16string FillTemplate(std::u16string_view pattern, std::initializer_list<TemplateValue> values);

// A control's caption as the summary and the buttons show it: without
// "&", without a trailing mnemonic in parentheses ("Print &Font (F)"), and
// with line feeds turned into blanks.
std::u16string PlainCaption(std::u16string_view caption);

// The version line from its template ("%s %u.%02u"), the label and the
// driver version (high byte and low byte: 0x0159 gives "1.89").
std::u16string VersionText(std::u16string_view pattern, std::u16string_view label, WORD driverVersion);

// The release date from its template ("02 / 24 %s 2010"): the first two
// characters are the month, `monthName` its short name; shown from the sixth
// character on ("24 Feb 2010"). Without a month name (none, or a month
// outside 1 to 12) the whole template is shown with "/" for the name.
std::u16string DateText(std::u16string_view pattern, const std::optional<std::u16string>& monthName);
// The month number of a date template; 0 when it does not start with one.
INT DateMonth(std::u16string_view pattern);

// The model's name by its model number; none for a model the page does not
// name (its template caption stays).
LPCWSTR ModelName(BYTE modelNumber);

// The support web service's page for a model and language, over HTTPS with
// every query value percent-encoded.
std::u16string SupportDeskAddress(std::u16string_view modelKey, std::u16string_view languageKey);
// The bytes of `text` as UTF-8 with everything but the unreserved
// characters (letters, digits, "-", ".", "_", "~") percent-encoded.
std::u16string PercentEncoded(std::u16string_view text);

// One argument of a command line, quoted so that the program's argument
// parser gives back exactly `argument`: inside double quotes, a quote
// escaped with a backslash and the backslashes before a quote doubled.
std::u16string QuotedArgument(std::u16string_view argument);
// The web update program's arguments: the driver name, the product key, the
// version and the language id, each after its switch and quoted.
std::u16string WebUpdateArguments(std::u16string_view driverName, std::u16string_view productKey,
                                  WORD driverVersion, std::u16string_view languageId);

// String `id` of `module` whole; none when the module lacks it or it is empty.
std::optional<std::u16string> ResourceText(HMODULE module, UINT id);

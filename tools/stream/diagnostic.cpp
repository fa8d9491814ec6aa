/*
 * Joins offset and message into one string, adding no line break.
 */
#include "stream/diagnostic.h"

std::string FormatDiagnostic(const StreamDiagnostic& diagnostic) {
  return "offset " + std::to_string(diagnostic.offset) + ": " + diagnostic.message;
}

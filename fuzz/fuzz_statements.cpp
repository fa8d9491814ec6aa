// The model file reader on arbitrary bytes: the input becomes a model file and
// every delivered statement also goes through the lexical helpers the keyword
// handlers apply to statements.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_workspace.h"
#include "modeldesc/statement.h"

namespace {
const WordEntry WORDS[] = {{"True", 1}, {"False", 0}, {"PickOne", 2}, {nullptr, -1}};

ParseStatus Exercise(void* context, Statement& statement) {
  auto& scratch = *static_cast<std::vector<char>*>(context);
  DWORD number = 0;
  ParseFixed(statement.value, number);
  ParseInteger(statement.value, number);
  MatchWord(statement.value, WORDS);
  scratch.assign(std::max(statement.valueLength, KEYWORD_MAX) + 1, '\0');
  DecodeHexText(statement.value, scratch.data());
  DecodeHexText(statement.translation, scratch.data());
  const char* cursor = statement.value;
  char token[TOKEN_BUFFER_SIZE];
  while (NextToken(cursor, token) != 0) ParseFixed(token, number);
  TrimTrailingBlanks(statement.value);
  return PARSE_OK;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::filesystem::path file = FuzzWorkspace() / "input.ppd";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::vector<char> scratch;
  std::uint16_t checksum = 0;
  bool ok = ParseModelStatements(&scratch, Exercise, &checksum, file.u16string().c_str());
  // A parse that reached the end has seen every byte.
  if (ok && checksum != ModelChecksum(data, size)) std::abort();
  return 0;
}

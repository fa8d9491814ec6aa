#include "modeldesc/statement.h"

#include <cstring>

#include "pxwin/kernel.h"

namespace {
bool IsEndOfLine(BYTE byte) { return HasCharClass(byte, CHARCLASS_END_OF_LINE); }

// Reads on while `byte` is a blank.
ParseStatus SkipBlanks(ModelReader& reader, BYTE& byte) {
  while (HasCharClass(byte, CHARCLASS_BLANK)) {
    if (ReadModelByte(reader, byte) != PARSE_OK) return PARSE_END_OF_FILE;
  }
  return PARSE_OK;
}

// Discards bytes from `byte` up to and including the next end of line.
ParseStatus SkipLine(ModelReader& reader, BYTE byte) {
  while (!IsEndOfLine(byte)) {
    if (ReadModelByte(reader, byte) != PARSE_OK) return PARSE_END_OF_FILE;
  }
  return PARSE_OK;
}

// Collects bytes of class `bits`, from `byte` on, into a keyword-sized field;
// `byte` is left on the first byte of another class.
ParseStatus CollectWord(ModelReader& reader, BYTE& byte, BYTE bits, char (&field)[KEYWORD_MAX + 1],
                        std::size_t& length) {
  ParseStatus status = PARSE_OK;
  length = 0;
  while (HasCharClass(byte, bits)) {
    if (length == KEYWORD_MAX) {
      status = PARSE_NO_ROOM;
      break;
    }
    field[length++] = static_cast<char>(byte);
    if (ReadModelByte(reader, byte) != PARSE_OK) {
      status = PARSE_END_OF_FILE;
      break;
    }
  }
  field[length] = '\0';
  return status;
}

// Reads up to the first byte of a main keyword: the byte after an asterisk
// that does not open a comment, noting the asterisk's line. Other lines are
// skipped whole.
ParseStatus FindKeyword(ModelReader& reader, BYTE& byte, DWORD& line) {
  for (;;) {
    if (reader.resumeAtAsterisk) {
      reader.resumeAtAsterisk = false;
      byte = '*';
    } else if (ReadModelByte(reader, byte) != PARSE_OK) {
      return PARSE_END_OF_FILE;
    }
    if (byte == '*') {
      line = reader.lineEnds + 1;
      if (ReadModelByte(reader, byte) != PARSE_OK) return PARSE_END_OF_FILE;
      if (byte != '%') return PARSE_OK;
    }
    if (SkipLine(reader, byte) != PARSE_OK) return PARSE_END_OF_FILE;
  }
}

// Drops the statement that `byte` broke; an asterisk there begins the next one.
ParseStatus DropStatement(ModelReader& reader, BYTE byte) {
  reader.resumeAtAsterisk = byte == '*';
  return PARSE_SYNTAX_ERROR;
}

// Makes room for one more value byte. Doubling keeps reading a long value
// linear in its size, and the buffer within twice the value's length.
bool GrowValue(Statement& statement) {
  std::size_t capacity = statement.valueCapacity * 2;
  if (capacity < statement.valueCapacity) return false;
  auto* grown = static_cast<char*>(LocalAlloc(LPTR, capacity + 1));
  if (grown == nullptr) return false;
  std::memcpy(grown, statement.value, statement.valueLength);
  LocalFree(statement.value);
  statement.value = grown;
  statement.valueCapacity = capacity;
  return true;
}

ParseStatus AppendValueByte(Statement& statement, BYTE byte) {
  if (statement.valueLength == statement.valueCapacity && !GrowValue(statement)) return PARSE_NO_ROOM;
  statement.value[statement.valueLength++] = static_cast<char>(byte);
  return PARSE_OK;
}

// Reads the value after the colon and the rest of its line.
ParseStatus ReadValue(Statement& statement, ModelReader& reader) {
  BYTE byte = 0;
  if (ReadModelByte(reader, byte) != PARSE_OK || SkipBlanks(reader, byte) != PARSE_OK) {
    return PARSE_END_OF_FILE;
  }
  if (byte == '"') {
    statement.valueKind = VALUE_QUOTED;
    for (;;) {
      if (ReadModelByte(reader, byte) != PARSE_OK) return PARSE_END_OF_FILE;
      if (byte == '"') break;
      if (AppendValueByte(statement, byte) != PARSE_OK) return PARSE_NO_ROOM;
    }
  } else {
    // A slash ends an unquoted value: what follows is the value's translation.
    statement.valueKind = VALUE_STRING;
    while (!IsEndOfLine(byte) && byte != '/') {
      if (AppendValueByte(statement, byte) != PARSE_OK) return PARSE_NO_ROOM;
      if (ReadModelByte(reader, byte) != PARSE_OK) return PARSE_END_OF_FILE;
    }
  }
  statement.value[statement.valueLength] = '\0';
  if (SkipLine(reader, byte) != PARSE_OK) return PARSE_END_OF_FILE;
  if (statement.valueKind == VALUE_STRING && statement.value[0] == '^') statement.valueKind = VALUE_SYMBOL;
  return PARSE_OK;
}
}  // namespace

Statement* CreateStatement() {
  auto* statement = static_cast<Statement*>(LocalAlloc(LPTR, sizeof(Statement)));
  if (statement == nullptr) return nullptr;
  statement->value = static_cast<char*>(LocalAlloc(LPTR, VALUE_INITIAL_CAPACITY + 1));
  if (statement->value == nullptr) {
    LocalFree(statement);
    return nullptr;
  }
  statement->valueCapacity = VALUE_INITIAL_CAPACITY;
  return statement;
}

void FreeStatement(Statement* statement) {
  if (statement == nullptr) return;
  LocalFree(statement->value);
  LocalFree(statement);
}

ParseStatus ReadStatement(Statement& statement, ModelReader& reader) {
  statement.mainKeyword[0] = statement.optionKeyword[0] = statement.translation[0] = '\0';
  statement.value[0] = '\0';
  statement.valueLength = 0;
  statement.valueKind = VALUE_NONE;

  BYTE byte = 0;
  std::size_t length = 0;
  ParseStatus status = FindKeyword(reader, byte, statement.line);
  if (status != PARSE_OK) return status;
  status = CollectWord(reader, byte, CHARCLASS_KEYWORD, statement.mainKeyword, length);
  if (status != PARSE_OK) return status;
  if (length == 0) return DropStatement(reader, byte);
  if (SkipBlanks(reader, byte) != PARSE_OK) return PARSE_END_OF_FILE;
  if (IsEndOfLine(byte)) return PARSE_OK;

  if (byte != ':') {
    status = CollectWord(reader, byte, CHARCLASS_OPTION, statement.optionKeyword, length);
    if (status != PARSE_OK) return status;
    if (length == 0) return DropStatement(reader, byte);
    if (SkipBlanks(reader, byte) != PARSE_OK) return PARSE_END_OF_FILE;
    if (byte == '/') {
      if (ReadModelByte(reader, byte) != PARSE_OK) return PARSE_END_OF_FILE;
      status = CollectWord(reader, byte, CHARCLASS_TRANSLATION, statement.translation, length);
      if (status != PARSE_OK) return status;
      if (length == 0) return DropStatement(reader, byte);
    }
    if (byte != ':') return DropStatement(reader, byte);
  }
  return ReadValue(statement, reader);
}

bool ParseModelStatements(void* context, StatementDispatcher dispatch, std::uint16_t* checksum,
                          LPCWSTR fileName) {
  ModelReader* reader = OpenModelReader(fileName, checksum);
  if (reader == nullptr) return false;
  Statement* statement = CreateStatement();
  if (statement == nullptr) {
    CloseModelReader(reader);
    return false;
  }
  ParseStatus status;
  bool readerAtEnd = false;
  do {
    status = ReadStatement(*statement, *reader);
    if (status == PARSE_OK) {
      status = dispatch(context, *statement);
    } else {
      readerAtEnd = status == PARSE_END_OF_FILE;
    }
  } while (status == PARSE_OK || status == PARSE_SYNTAX_ERROR);
  CloseModelReader(reader);
  FreeStatement(statement);
  // Only the reader's own end of file completes a parse: a handler that
  // answered "end of file" stopped it early.
  return readerAtEnd;
}

/*
 * Builds, fills and releases the context that one parse works in. The context and its copy of the
 * file name are cut from an arena that the context then owns, so one release ends them together.
 * Parsing hands statements to the dispatcher through a callback that carries the context as an
 * untyped pointer.
 */
#include "modeldesc/parse_model.h"

#include <cstring>
#include <new>
#include <string>

#include "base/arena.h"
#include "modeldesc/dispatch.h"
#include "modeldesc/statement.h"

namespace {

constexpr DWORD INITIAL_LANGUAGE_LEVEL = 1;
constexpr DWORD INITIAL_WAIT_TIMEOUT = 240;
// Fixed values here count 1/256 steps, so 45 is stored as 11520.
constexpr Fixed INITIAL_SCREEN_ANGLE = 45 * 256;
constexpr Fixed INITIAL_SCREEN_FREQ = 60 * 256;
constexpr DWORD INITIAL_DEFAULT_FONT_SETTING = 1;

ParseStatus Dispatch(void* context, Statement& statement) {
  return DispatchStatement(*static_cast<ParseContext*>(context), statement);
}

}  // namespace

ParseContext* CreateParseContext(LPCWSTR modelFileName) {
  Arena* arena = ArenaCreate();
  void* memory = ArenaAlloc(arena, sizeof(ParseContext));
  std::size_t length = std::char_traits<WCHAR>::length(modelFileName);
  auto* name = static_cast<WCHAR*>(ArenaAlloc(arena, (length + 1) * sizeof(WCHAR)));
  if (memory == nullptr || name == nullptr) {
    ArenaDestroy(arena);
    return nullptr;
  }
  std::memcpy(name, modelFileName, length * sizeof(WCHAR));  // the arena zeroed the terminator
  // Placement new puts the context in arena memory, so it is ended by an explicit destructor call
  // and never by delete.
  auto* context = new (memory) ParseContext{};
  context->arena = arena;
  ModelHeader& header = context->header;
  header.modelFileName = name;
  header.languageLevel = INITIAL_LANGUAGE_LEVEL;
  header.suggestedWaitTimeout = INITIAL_WAIT_TIMEOUT;
  header.screenAngle = INITIAL_SCREEN_ANGLE;
  header.screenFreq = INITIAL_SCREEN_FREQ;
  header.defaultFontSetting = INITIAL_DEFAULT_FONT_SETTING;
  header.modelFlags = MODEL_FLAG_QUICK_PRINT_SETUP;
  return context;
}

ParseContext* ParseModelFile(LPCWSTR modelFileName) {
  ParseContext* context = CreateParseContext(modelFileName);
  if (context == nullptr) return nullptr;
  if (!ParseModelStatements(context, Dispatch, &context->header.modelChecksum, modelFileName)) {
    FreeParseContext(context);
    return nullptr;
  }
  return context;
}

void FreeParseContext(ParseContext* context) {
  if (context == nullptr) return;
  // The pointer is read out first because the context lies inside the arena it names and is gone
  // once destroyed.
  Arena* arena = context->arena;
  context->~ParseContext();  // the name index holds memory of its own
  ArenaDestroy(arena);
}

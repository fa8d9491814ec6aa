/*
 * Describes the settings record as constant tables and resolves text paths such as
 * "stampFont.lfFaceName" to a place in it. The factories build the tables at compile time from the
 * real member offsets and sizes, so names and layout follow the structures themselves. A lookup
 * takes a path apart from left to right, turning each name, index or member into a new slot whose
 * offset counts from the start of the record. The caller then passes that offset and the field's
 * type to the number functions, which work on raw record bytes and check no bounds. The tables are
 * the shared data and are never modified.
 */
#include "settings/field_table.h"

#include <array>

#include "base/checked.h"
#include "pxwin/devmode.h"
#include "settings/private_settings.h"

namespace {

// The private section starts right after the public part, and the ticket is a member inside that
// section. Adding these bases lets entries of all three parts carry offsets from the start of the
// record.
constexpr size_t PRIVATE_OFFSET = SETTINGS_PUBLIC_SIZE;
constexpr size_t TICKET_OFFSET = SETTINGS_PUBLIC_SIZE + offsetof(PrivateSettings, ticket);

// Gives 0 for texts, bytes and structures. The callers rely on that: the factories refuse such a
// type, and the read and write loops below run zero times for it.
constexpr WORD NumberSize(FieldType type) {
  switch (type) {
    case FieldType::U8:
      return 1;
    case FieldType::U16:
    case FieldType::I16:
      return 2;
    case FieldType::U32:
    case FieldType::I32:
      return 4;
    default:
      return 0;
  }
}

// The factories below check each entry against the size of the member it
// names; a mismatch stops the build, since the tables are constant.
constexpr SettingsField Number(const char* name, size_t offset, size_t memberSize, FieldType type) {
  // This also refuses a non-number type, since its width of 0 equals no member's size.
  if (memberSize != NumberSize(type)) throw "field width does not match its type";
  return {name, static_cast<WORD>(offset), type, NumberSize(type), 0, 0, nullptr, 0};
}

// Here `size` stays the width of one value, while `count` is the number of elements at the first
// level. With I32 and `inner` 2 an element takes 4 * 2 = 8 bytes, so a 64-byte member would get a
// count of 8. An `inner` of 0 marks a one-level array.
constexpr SettingsField Numbers(const char* name, size_t offset, size_t memberSize, FieldType type,
                                size_t inner = 0) {
  // The zero test on the next line must come before the remainder, because a non-number type gives
  // an element of 0 bytes.
  const size_t element = NumberSize(type) * (inner == 0 ? 1 : inner);
  if (element == 0 || memberSize % element != 0) throw "array size does not match its type";
  return {name,
          static_cast<WORD>(offset),
          type,
          NumberSize(type),
          static_cast<WORD>(memberSize / element),
          static_cast<WORD>(inner),
          nullptr,
          0};
}

// The size is kept in bytes, not characters: lfFaceName with its 32 wide characters is entered as
// 64. The count of 0 makes the text a single value, so its characters cannot be indexed by path.
constexpr SettingsField Text(const char* name, size_t offset, size_t memberSize, FieldType type) {
  return {name, static_cast<WORD>(offset), type, static_cast<WORD>(memberSize), 0, 0, nullptr, 0};
}

// `textSize` is the full room of one text in bytes, terminator included, and becomes the entry's
// size. The count is then the number of rows, and an index in a path picks a whole text.
constexpr SettingsField Texts(const char* name, size_t offset, size_t memberSize, FieldType type,
                              size_t textSize) {
  if (memberSize % textSize != 0) throw "text array size does not match its texts";
  return {name,
          static_cast<WORD>(offset),
          type,
          static_cast<WORD>(textSize),
          static_cast<WORD>(memberSize / textSize),
          0,
          nullptr,
          0};
}

// The entry keeps a pointer to the member table, not a copy, so the table must have static storage
// and be defined before the entry that uses it. Nothing compares the table with the member's type;
// whoever adds an entry must pair them correctly.
template <size_t N>
constexpr SettingsField Structure(const char* name, size_t offset, size_t memberSize,
                                  const std::array<SettingsField, N>& members) {
  return {name,
          static_cast<WORD>(offset),
          FieldType::STRUCT,
          static_cast<WORD>(memberSize),
          0,
          0,
          members.data(),
          static_cast<WORD>(N)};
}

// name, offset and size of a member, by structure
#define DM(m) #m, offsetof(DEVMODEW, m), sizeof(DEVMODEW::m)
// The #m spells the member's name into the table, so renaming a member of the structure also
// renames it for whoever looks it up by path.
#define PRIV(m) #m, PRIVATE_OFFSET + offsetof(PrivateSettings, m), sizeof(PrivateSettings::m)
#define TICKET(m) #m, TICKET_OFFSET + offsetof(ProcessorTicket, m), sizeof(ProcessorTicket::m)
// Offsets here count from the start of the enclosing structure, not of the record. That is what
// lets one table serve several fields.
#define MEMBER(s, m) #m, offsetof(s, m), sizeof(s::m)

using enum FieldType;

constexpr std::array COLOR_ADJUSTMENT{
    Number(MEMBER(COLORADJUSTMENT, caSize), U16),
    Number(MEMBER(COLORADJUSTMENT, caFlags), U16),
    Number(MEMBER(COLORADJUSTMENT, caIlluminantIndex), U16),
    Number(MEMBER(COLORADJUSTMENT, caRedGamma), U16),
    Number(MEMBER(COLORADJUSTMENT, caGreenGamma), U16),
    Number(MEMBER(COLORADJUSTMENT, caBlueGamma), U16),
    Number(MEMBER(COLORADJUSTMENT, caReferenceBlack), U16),
    Number(MEMBER(COLORADJUSTMENT, caReferenceWhite), U16),
    Number(MEMBER(COLORADJUSTMENT, caContrast), I16),
    Number(MEMBER(COLORADJUSTMENT, caBrightness), I16),
    Number(MEMBER(COLORADJUSTMENT, caColorfulness), I16),
    Number(MEMBER(COLORADJUSTMENT, caRedGreenTint), I16),
};

// Shared by stampFont, overlayFont and ticketStampFont; a change here shows in all three.
constexpr std::array LOG_FONT{
    Number(MEMBER(LOGFONTW, lfHeight), I32),        Number(MEMBER(LOGFONTW, lfWidth), I32),
    Number(MEMBER(LOGFONTW, lfEscapement), I32),    Number(MEMBER(LOGFONTW, lfOrientation), I32),
    Number(MEMBER(LOGFONTW, lfWeight), I32),        Number(MEMBER(LOGFONTW, lfItalic), U8),
    Number(MEMBER(LOGFONTW, lfUnderline), U8),      Number(MEMBER(LOGFONTW, lfStrikeOut), U8),
    Number(MEMBER(LOGFONTW, lfCharSet), U8),        Number(MEMBER(LOGFONTW, lfOutPrecision), U8),
    Number(MEMBER(LOGFONTW, lfClipPrecision), U8),  Number(MEMBER(LOGFONTW, lfQuality), U8),
    Number(MEMBER(LOGFONTW, lfPitchAndFamily), U8), Text(MEMBER(LOGFONTW, lfFaceName), WIDE_TEXT),
};

// "y" and "Y" are different members, which works because FindByName compares names exactly, case
// included.
constexpr std::array CHROMA{
    Number(MEMBER(CIECHROMA, x), I32),
    Number(MEMBER(CIECHROMA, y), I32),
    Number(MEMBER(CIECHROMA, Y), I32),
};

// Nested inside HALFTONE_INFO and itself holding CHROMA, so a path can go several names deep, as
// in "halftoneInfo.ColorInfo.Red.x".
constexpr std::array COLOR_INFO{
    Structure(MEMBER(COLORINFO, Red), CHROMA),
    Structure(MEMBER(COLORINFO, Green), CHROMA),
    Structure(MEMBER(COLORINFO, Blue), CHROMA),
    Structure(MEMBER(COLORINFO, Cyan), CHROMA),
    Structure(MEMBER(COLORINFO, Magenta), CHROMA),
    Structure(MEMBER(COLORINFO, Yellow), CHROMA),
    Structure(MEMBER(COLORINFO, AlignmentWhite), CHROMA),
    Number(MEMBER(COLORINFO, RedGamma), I32),
    Number(MEMBER(COLORINFO, GreenGamma), I32),
    Number(MEMBER(COLORINFO, BlueGamma), I32),
    Number(MEMBER(COLORINFO, MagentaInCyanDye), I32),
    Number(MEMBER(COLORINFO, YellowInCyanDye), I32),
    Number(MEMBER(COLORINFO, CyanInMagentaDye), I32),
    Number(MEMBER(COLORINFO, YellowInMagentaDye), I32),
    Number(MEMBER(COLORINFO, CyanInYellowDye), I32),
    Number(MEMBER(COLORINFO, MagentaInYellowDye), I32),
};

constexpr std::array HALFTONE_INFO{
    Number(MEMBER(DEVHTINFO, HTFlags), U32),
    Number(MEMBER(DEVHTINFO, HTPatternSize), U32),
    Number(MEMBER(DEVHTINFO, DevPelsDPI), U32),
    Structure(MEMBER(DEVHTINFO, ColorInfo), COLOR_INFO),
};

// Public, private and ticket members share one flat list, so a ticket member is found as
// "ticketStaple", without a "ticket." in front. The first entry with a matching name wins, so a
// new name must differ from those in all three parts. Keep new entries in offset order, as the
// header promises.
constexpr std::array FIELDS{
    // public part
    Text(DM(dmDeviceName), WIDE_TEXT),
    Number(DM(dmSpecVersion), U16),
    Number(DM(dmDriverVersion), U16),
    Number(DM(dmSize), U16),
    Number(DM(dmDriverExtra), U16),
    Number(DM(dmFields), U32),
    Number(DM(dmOrientation), I16),
    Number(DM(dmPaperSize), I16),
    Number(DM(dmPaperLength), I16),
    Number(DM(dmPaperWidth), I16),
    Number(DM(dmScale), I16),
    Number(DM(dmCopies), I16),
    Number(DM(dmDefaultSource), I16),
    Number(DM(dmPrintQuality), I16),
    Number(DM(dmColor), I16),
    Number(DM(dmDuplex), I16),
    Number(DM(dmYResolution), I16),
    Number(DM(dmTTOption), I16),
    Number(DM(dmCollate), I16),
    Text(DM(dmFormName), WIDE_TEXT),
    Number(DM(dmLogPixels), U16),
    Number(DM(dmBitsPerPel), U32),
    Number(DM(dmPelsWidth), U32),
    Number(DM(dmPelsHeight), U32),
    Number(DM(dmNup), U32),
    Number(DM(dmDisplayFrequency), U32),
    Number(DM(dmICMMethod), U32),
    Number(DM(dmICMIntent), U32),
    Number(DM(dmMediaType), U32),
    Number(DM(dmDitherType), U32),
    Number(DM(dmReserved1), U32),
    Number(DM(dmReserved2), U32),
    Number(DM(dmPanningWidth), U32),
    Number(DM(dmPanningHeight), U32),
    // private section
    Number(PRIV(trailerOffset), U16),
    Number(PRIV(reserved002), U16),
    Number(PRIV(privSignature), U32),
    Number(PRIV(privFlags), U32),
    Text(PRIV(reserved00C), BYTES),
    Structure(PRIV(colorAdjustment), COLOR_ADJUSTMENT),
    Number(PRIV(modelFileCrc), U16),
    Number(PRIV(featureCount), U16),
    Numbers(PRIV(featureOptions), U8),
    Number(PRIV(sleepMinutes), U16),
    Number(PRIV(sleepMode), U16),
    Number(PRIV(pagesPerSheet), U16),
    Number(PRIV(tonerSave), U16),
    Number(PRIV(mediaType), U16),
    Number(PRIV(retLevel), U16),
    Number(PRIV(pageProtect), U16),
    Number(PRIV(reserved0C6), U16),
    Number(PRIV(errorPrint), U16),
    Number(PRIV(printerCaps), U16),
    Number(PRIV(graphicsResolution), U16),
    Number(PRIV(reserved0CE), U16),
    Number(PRIV(graphicsMode), U16),
    Number(PRIV(macroId), U32),
    Number(PRIV(collatePermitted), U32),
    Number(PRIV(macroFlags), U8),
    Number(PRIV(macroPage), U8),
    Number(PRIV(showTransferVoltage), U8),
    Number(PRIV(transferVoltage), U8),
    Number(PRIV(macroListFlag), U8),
    Number(PRIV(transferVoltageDefault), U8),
    Number(PRIV(scalePercent), U16),
    Number(PRIV(inchUnits), U16),
    Number(PRIV(customWidth), U16),
    Number(PRIV(customLength), U16),
    Text(PRIV(customName), WIDE_TEXT),
    Number(PRIV(stampFlags), U32),
    Structure(PRIV(stampFont), LOG_FONT),
    Number(PRIV(stampTextColor), U32),
    Number(PRIV(stampBackColor), U32),
    Number(PRIV(duplexFlags), U16),
    Number(PRIV(bindingOptions), U8),
    Number(PRIV(quickSetupEnabled), U8),
    Number(PRIV(mailboxTrays), U8),
    Number(PRIV(uiLanguageCode), U16),
    Number(PRIV(compressionModeCaps), U16),
    Number(PRIV(destinationBin), U16),
    Number(PRIV(useStandardTrayWhenFull), U16),
    Number(PRIV(destinationMode), I16),
    Number(PRIV(bandDivisions), U16),
    Number(PRIV(mailboxMonitorEnabled), U32),
    Number(PRIV(reserved1A8), U8),
    Number(PRIV(staple), U8),
    Number(PRIV(pageFlags), U8),
    Number(PRIV(separateFirstSource), U8),
    Number(PRIV(scalingMode), U8),
    Number(PRIV(refreshFlags), U8),
    Number(PRIV(firstPageSource), U16),
    Number(PRIV(otherPagesSource), U16),
    Number(PRIV(accessoriesLow), U16),
    Number(PRIV(accessoriesHigh), U16),
    Number(PRIV(installedMemoryMB), U16),
    Number(PRIV(sourceFlags), U16),
    Number(PRIV(reserved1BC), U16),
    Number(PRIV(reserved1C0), U32),
    Number(PRIV(holdMode), U16),
    Number(PRIV(holdPin), U16),
    Text(PRIV(holdUserName), WIDE_TEXT),
    Text(PRIV(holdJobName), WIDE_TEXT),
    Text(PRIV(computerName), WIDE_TEXT),
    Number(PRIV(collateFlags), U8),
    Number(PRIV(collateCopies), U16),
    Numbers(PRIV(trayPaper), I32, 2),
    Number(PRIV(modelCode), U16),
    Number(PRIV(fitPaperSize), U16),
    Number(PRIV(fitPaperSize2), U16),
    Number(PRIV(statusMonitor), U32),
    Number(PRIV(sleepMinutesDefault), U16),
    Number(PRIV(bindingOffset), U16),
    Number(PRIV(jobOffset), U8),
    Number(PRIV(mailboxEnabled), U8),
    Number(PRIV(grayFlags), U8),
    Number(PRIV(hiddenFunctions), U8),
    Number(PRIV(undefinedTrayPaper), U32),
    Number(PRIV(densityPrinterDefault), U32),
    Number(PRIV(densityLevel), I16),
    Text(PRIV(uiResourceText), NARROW_TEXT),
    Text(PRIV(statusMonitorProgram), WIDE_TEXT),
    Text(PRIV(setupToolAtom), WIDE_TEXT),
    Text(PRIV(optionIniName), WIDE_TEXT),
    Text(PRIV(copyIniName), WIDE_TEXT),
    Text(PRIV(modelDataName), WIDE_TEXT),
    Text(PRIV(modelDefaultsName), WIDE_TEXT),
    Number(PRIV(halftoneSource), U16),
    Structure(PRIV(halftoneInfo), HALFTONE_INFO),
    Text(PRIV(macroName), WIDE_TEXT),
    Text(PRIV(reserved61C), WIDE_TEXT),
    // processor ticket
    Text(TICKET(monitorProgram), WIDE_TEXT),
    Number(TICKET(ticketVersion), U16),
    Number(TICKET(ticketSize), U16),
    Number(TICKET(ticketDuplexFlags), U16),
    Number(TICKET(ticketBindingOffset), U16),
    Number(TICKET(ticketPagesPerSheet), I32),
    Numbers(TICKET(ticketReserved76), U8),
    Number(TICKET(processorCollates), U8),
    Number(TICKET(processorCopies), U8),
    Number(TICKET(ticketReserved80), U16),
    Number(TICKET(ticketReserved82), I16),
    Number(TICKET(ticketMonitorRequest), U8),
    Number(TICKET(ticketReserved88), U32),
    Number(TICKET(overlayFlags), U32),
    Text(TICKET(overlayText), NARROW_TEXT),
    Text(TICKET(ticketReserved128), BYTES),
    Structure(TICKET(overlayFont), LOG_FONT),
    Number(TICKET(overlayDarkness), U32),
    Number(TICKET(overlayX), I32),
    Number(TICKET(overlayY), I32),
    Number(TICKET(overlayRop), U32),
    Number(TICKET(ticketReserved248), U8),
    Number(TICKET(overlayOutline), U8),
    Number(TICKET(overlayScale), U16),
    Number(TICKET(ticketFlags2), U32),
    Number(TICKET(ticketBorderLine), U8),
    Number(TICKET(ticketModelFlags), U8),
    Text(TICKET(jobLogDate), NARROW_TEXT),
    Number(TICKET(ticketStampFlags), U32),
    Structure(TICKET(ticketStampFont), LOG_FONT),
    Number(TICKET(ticketStampTextColor), U32),
    Number(TICKET(ticketStampBackColor), U32),
    Number(TICKET(ticketReserved428), U32),
    Texts(TICKET(stampNames), NARROW_TEXT, sizeof ProcessorTicket::stampNames[0]),
    Text(TICKET(ticketReserved548), BYTES),
    Number(TICKET(ticketStaple), U8),
    Number(TICKET(ticketJobOffset), U8),
    Number(TICKET(ticketMailboxRouting), I16),
    Number(TICKET(ticketReserved570), U16),
    Number(TICKET(ticketMailboxFlags), U8),
    Number(TICKET(ticketLastSharedBin), U8),
    Number(TICKET(ticketMailboxActive), U8),
    Number(TICKET(ticketRotate), U32),
    Number(TICKET(ticketRotateDegrees), U32),
    Number(TICKET(ticketFitPaper), I16),
    Number(TICKET(ticketFitPaper2), I16),
    Number(TICKET(ticketScale), U32),
    Number(TICKET(ticketReserved592), U32),
    Number(TICKET(ticketAccessories), U32),
    Text(TICKET(jobLogUser), WIDE_TEXT),
    Text(TICKET(ticketJobName), WIDE_TEXT),
    Number(TICKET(ticketSource), U16),
    Number(TICKET(ticketReserved986), U16),
    Number(TICKET(ticketAppFlags), U32),
    Numbers(TICKET(ticketReserved992), U32),
    Number(TICKET(ticketReserved1000), U32),
    Text(TICKET(languageMonitorName), NARROW_TEXT),
    Numbers(TICKET(ticketReserved1024), U8),
    Number(TICKET(ticketSignature), U32),
};

#undef DM
#undef PRIV
#undef TICKET
#undef MEMBER

// Bytes of one element of an array field (a value, or a row of `inner` values).
DWORD ElementStride(const SettingsField& field) {
  // An `inner` of 0 means one value per element and must count as 1, or all elements would fall on
  // the same offset. A trayPaper row takes 4 * 2 = 8 bytes, a featureOptions element 1.
  return DWORD{field.size} * (field.inner == 0 ? 1 : field.inner);
}

// Splits the leading name off a path: up to the first "." or "[".
std::string_view TakeName(std::string_view& path) {
  // The separator stays in the path so that the caller can tell a member from an index:
  // "stampFont.lfFaceName" gives "stampFont" and leaves ".lfFaceName". An empty path, or one that
  // starts with a separator, gives an empty name, which matches no table entry.
  size_t end = 0;
  while (end < path.size() && path[end] != '.' && path[end] != '[') ++end;
  // The name is taken before the path is shortened. Both views point into the caller's characters,
  // so nothing is copied.
  std::string_view name = path.substr(0, end);
  path.remove_prefix(end);
  return name;
}

// Reads "[n]" off the front of a path.
bool TakeIndex(std::string_view& path, WORD* index) {
  // The shortest valid index, such as "[0]", has three characters.
  if (path.size() < 3 || path[0] != '[') return false;
  const size_t close = path.find(']');
  // Empty brackets followed by more text, as in "[].x", pass the length test above and are refused
  // here.
  if (close == std::string_view::npos || close == 1) return false;
  const ParsedNumber<WORD> value = ParseNumber<WORD>(path.substr(1, close - 1));
  if (!value) return false;
  *index = value.value;
  // Reached on success alone, so a failed call leaves both path and index as they were. From
  // "[3][1]" the first call takes 3 and leaves "[1]" for the next.
  path.remove_prefix(close + 1);
  return true;
}

// A linear search that returns a pointer into the constant table, which therefore stays valid, or
// null when nothing matches or the span is empty.
const SettingsField* FindByName(std::span<const SettingsField> fields, std::string_view name) {
  for (const SettingsField& field : fields) {
    if (name == field.name) return &field;
  }
  return nullptr;
}

}  // namespace

std::span<const SettingsField> SettingsFields() { return FIELDS; }

std::span<const SettingsField> FieldMembers(const SettingsField& field) {
  if (field.type != FieldType::STRUCT) return {};
  return {field.members, field.memberCount};
}

// Meant for entries of the top-level table, whose offsets already count from the start of the
// record. A structure's member needs its parent's offset added, as FindSettingsField does.
FieldSlot TopSlot(const SettingsField& field) { return FieldSlot{&field, field.offset, 0}; }

// For trayPaper, depth 0 gives the number of rows, depth 1 gives 2 and depth 2 gives 0. A
// one-level array has `inner` 0, so its elements already report that they are no arrays.
WORD SlotElementCount(const FieldSlot& slot) {
  const SettingsField& field = *slot.field;
  if (slot.depth == 0) return field.count;
  if (slot.depth == 1 && field.count != 0) return field.inner;
  return 0;
}

// The first index steps over whole rows, the second over single values: trayPaper[3][1] lies 3 * 8
// + 1 * 4 = 28 bytes past the start of the field. The index is not checked here; the caller
// compares it with SlotElementCount first.
FieldSlot SlotElement(const FieldSlot& slot, WORD index) {
  const DWORD stride = slot.depth == 0 ? ElementStride(*slot.field) : slot.field->size;
  return FieldSlot{slot.field, slot.offset + stride * index, static_cast<BYTE>(slot.depth + 1)};
}

// Multiplies the element count by the size of element 0, since all elements are equally large. The
// recursion ends because each step raises the depth, and past the last array level the count is 0.
// One trayPaper row gives 2 * 4 = 8 bytes.
DWORD SlotSize(const FieldSlot& slot) {
  const WORD elements = SlotElementCount(slot);
  if (elements == 0) return slot.field->size;
  return elements * SlotSize(SlotElement(slot, 0));
}

// Each round of the loop consumes one index or one member name and moves `found` inward. The
// result may be a whole array, a row or a structure as well as a single value, so a caller that
// wants a number must look at the type and SlotElementCount.
bool FindSettingsField(std::string_view path, FieldSlot* slot) {
  const SettingsField* field = FindByName(FIELDS, TakeName(path));
  if (field == nullptr) return false;
  FieldSlot found = TopSlot(*field);
  while (!path.empty()) {
    if (path[0] == '[') {
      WORD index = 0;
      // A slot that is no array has a count of 0, so this comparison also refuses "dmCopies[0]"
      // and a third index on trayPaper.
      if (!TakeIndex(path, &index) || index >= SlotElementCount(found)) return false;
      found = SlotElement(found, index);
    } else {
      path.remove_prefix(1);  // the "."
      // An array must be indexed down to a single element before a member can be named.
      if (SlotElementCount(found) != 0) return false;
      // FieldMembers is empty for anything but a structure, so "dmCopies.x" fails here, and so
      // does a path that ends in a ".".
      const SettingsField* member = FindByName(FieldMembers(*found.field), TakeName(path));
      if (member == nullptr) return false;
      // The member's offset is relative to its structure, so it is added to the place reached so
      // far. The depth restarts at 0 because the member is a field of its own with its own array
      // levels.
      found = FieldSlot{member, found.offset + member->offset, 0};
    }
  }
  *slot = found;
  return true;
}

// The 64-bit argument holds the ranges of both U32 and I32, so out-of-range input can be seen
// before it is narrowed: 65535 fits U16 but not I16, and -1 fits I16 but not U16.
bool NumberFits(FieldType type, std::int64_t value) {
  switch (type) {
    case FieldType::U8:
      return FitsIn<std::uint8_t>(value);
    case FieldType::U16:
      return FitsIn<std::uint16_t>(value);
    case FieldType::I16:
      return FitsIn<std::int16_t>(value);
    case FieldType::U32:
      return FitsIn<std::uint32_t>(value);
    case FieldType::I32:
      return FitsIn<std::int32_t>(value);
    default:
      return false;
  }
}

// Puts the number together byte by byte, so the offset need not be aligned and the byte order of
// the machine does not matter. The caller must make sure that the field lies within the record.
std::int64_t ReadFieldNumber(const BYTE* record, DWORD offset, FieldType type) {
  std::uint32_t raw = 0;
  const BYTE* p = record + offset;
  const WORD width = NumberSize(type);
  for (WORD i = 0; i < width; ++i) raw |= std::uint32_t{p[i]} << (8 * i);
  switch (type) {
    case FieldType::I16:
      // Narrowing to the signed type first restores the sign: the bytes FF FF read as -1 for I16
      // but as 65535 for U16.
      return static_cast<std::int16_t>(raw);
    case FieldType::I32:
      return static_cast<std::int32_t>(raw);
    default:
      // Unsigned values widen without a sign, so a U32 with its top bit set stays positive. A
      // non-number type has read no bytes and gives 0.
      return raw;
  }
}

// Call NumberFits first: the value is cut to the type's width here without any check. Negative
// numbers keep their two's complement bytes, so -1 as I16 is stored as FF FF.
void WriteFieldNumber(BYTE* record, DWORD offset, FieldType type, std::int64_t value) {
  const auto raw = static_cast<std::uint32_t>(value);
  const WORD width = NumberSize(type);
  // The lowest byte goes first, matching ReadFieldNumber: 300 (0x012C) as U16 is stored as 2C 01.
  // A non-number type has width 0 and leaves the record untouched.
  for (WORD i = 0; i < width; ++i) record[offset + i] = static_cast<BYTE>(raw >> (8 * i));
}

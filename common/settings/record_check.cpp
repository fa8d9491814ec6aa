/*
 * Decides whether a settings record's private section can be accepted, and forces its text fields
 * to end in NUL. One table, built at compile time, holds the place of each checked string's last
 * character; both checks and the terminating step walk it, so an entry added there reaches all
 * three. One check stops at the first failure and relies on the record's own size words, while the
 * other works on a counted run of bytes and gathers what it finds.
 */
#include "settings/record_check.h"

#include <array>
#include <cstring>

namespace {

constexpr WORD PRIVATE_OFFSET = SETTINGS_PUBLIC_SIZE;
constexpr WORD TICKET_OFFSET = SETTINGS_PUBLIC_SIZE + offsetof(PrivateSettings, ticket);
constexpr BYTE WIDE = 2;
constexpr BYTE NARROW = 1;

// Offset of the last character of a field `size` bytes long at `offset`, as a string end.
constexpr StringEnd EndOf(size_t offset, size_t size, BYTE width) {
  // dmDeviceName, 64 bytes at offset 0 with width 2, gives 0 + 64 - 2 = 62, where its last wide
  // character starts.
  return StringEnd{static_cast<WORD>(offset + size - width), width};
}

constexpr size_t STAMP_NAME_COUNT = 19;
constexpr size_t STAMP_NAME_SIZE = 6;
// The face names of the three embedded fonts are strings like any other; a
// font whose face runs on into the following fields is refused as well.
constexpr size_t FACE_END = offsetof(LOGFONTW, lfFaceName) + sizeof(LOGFONTW::lfFaceName);

// The array size must match the number of add calls. One call too many would write past the array,
// which a constant expression may not do, so the build stops; one too few leaves a zero entry at
// the back, which the assertions below catch.
constexpr auto STRING_ENDS = [] {
  std::array<StringEnd, 23 + STAMP_NAME_COUNT> ends{};
  size_t n = 0;
  const auto add = [&](size_t offset, size_t size, BYTE width) {
    ends[n++] = EndOf(offset, size, width);
  };
  add(offsetof(DEVMODEW, dmDeviceName), sizeof(DEVMODEW::dmDeviceName), WIDE);
  add(PRIVATE_OFFSET + offsetof(PrivateSettings, customName), sizeof(PrivateSettings::customName), WIDE);
  // FACE_END stands in for the field size, so the end found is that of lfFaceName inside the font:
  // 28 + 64 - 2 = 90 bytes in.
  add(PRIVATE_OFFSET + offsetof(PrivateSettings, stampFont), FACE_END, WIDE);
  add(PRIVATE_OFFSET + offsetof(PrivateSettings, holdUserName), sizeof(PrivateSettings::holdUserName),
      WIDE);
  add(PRIVATE_OFFSET + offsetof(PrivateSettings, holdJobName), sizeof(PrivateSettings::holdJobName),
      WIDE);
  add(PRIVATE_OFFSET + offsetof(PrivateSettings, computerName), sizeof(PrivateSettings::computerName),
      WIDE);
  add(PRIVATE_OFFSET + offsetof(PrivateSettings, uiResourceText), sizeof(PrivateSettings::uiResourceText),
      NARROW);
  add(PRIVATE_OFFSET + offsetof(PrivateSettings, statusMonitorProgram),
      sizeof(PrivateSettings::statusMonitorProgram), WIDE);
  add(PRIVATE_OFFSET + offsetof(PrivateSettings, setupToolAtom), sizeof(PrivateSettings::setupToolAtom),
      WIDE);
  add(PRIVATE_OFFSET + offsetof(PrivateSettings, optionIniName), sizeof(PrivateSettings::optionIniName),
      WIDE);
  add(PRIVATE_OFFSET + offsetof(PrivateSettings, copyIniName), sizeof(PrivateSettings::copyIniName),
      WIDE);
  add(PRIVATE_OFFSET + offsetof(PrivateSettings, modelDataName), sizeof(PrivateSettings::modelDataName),
      WIDE);
  add(PRIVATE_OFFSET + offsetof(PrivateSettings, modelDefaultsName),
      sizeof(PrivateSettings::modelDefaultsName), WIDE);
  add(PRIVATE_OFFSET + offsetof(PrivateSettings, macroName), sizeof(PrivateSettings::macroName), WIDE);
  add(PRIVATE_OFFSET + offsetof(PrivateSettings, reserved61C), sizeof(PrivateSettings::reserved61C),
      WIDE);
  add(TICKET_OFFSET + offsetof(ProcessorTicket, monitorProgram), sizeof(ProcessorTicket::monitorProgram),
      WIDE);
  add(TICKET_OFFSET + offsetof(ProcessorTicket, overlayText), sizeof(ProcessorTicket::overlayText),
      NARROW);
  add(TICKET_OFFSET + offsetof(ProcessorTicket, overlayFont), FACE_END, WIDE);
  add(TICKET_OFFSET + offsetof(ProcessorTicket, jobLogDate), sizeof(ProcessorTicket::jobLogDate),
      NARROW);
  add(TICKET_OFFSET + offsetof(ProcessorTicket, ticketStampFont), FACE_END, WIDE);
  // The names lie back to back, so their ends fall at 5, 11 and so on up to 18 * 6 + 5 = 113 bytes
  // into stampNames.
  for (size_t i = 0; i < STAMP_NAME_COUNT; ++i) {
    add(TICKET_OFFSET + offsetof(ProcessorTicket, stampNames) + i * STAMP_NAME_SIZE, STAMP_NAME_SIZE,
        NARROW);
  }
  add(TICKET_OFFSET + offsetof(ProcessorTicket, jobLogUser), sizeof(ProcessorTicket::jobLogUser), WIDE);
  add(TICKET_OFFSET + offsetof(ProcessorTicket, ticketJobName), sizeof(ProcessorTicket::ticketJobName),
      WIDE);
  add(TICKET_OFFSET + offsetof(ProcessorTicket, languageMonitorName),
      sizeof(ProcessorTicket::languageMonitorName), NARROW);
  return ends;
}();

// Ties the table to the record layout: 8 bytes follow the last string's final byte, so it lies at
// 2848 - 9 = 2839.
static_assert(STRING_ENDS.back().offset == SETTINGS_RECORD_SIZE - 1 - 4 - 4);
static_assert(STRING_ENDS.back().width == NARROW);

// True when the `width` bytes at `offset` are all zero.
bool IsZeroAt(const BYTE* bytes, StringEnd end) {
  // Both bytes of a wide character have to be zero: u'A' is stored as 41 00, so one zero byte
  // proves nothing.
  for (BYTE i = 0; i < end.width; ++i) {
    if (bytes[end.offset + i] != 0) return false;
  }
  return true;
}

template <class T>
T ReadAt(const BYTE* bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

constexpr size_t SIGNATURE_OFFSET = PRIVATE_OFFSET + offsetof(PrivateSettings, privSignature);
constexpr size_t MACRO_ID_OFFSET = PRIVATE_OFFSET + offsetof(PrivateSettings, macroId);

}  // namespace

std::span<const StringEnd> PrivateStringEnds() { return STRING_ENDS; }

bool IsPrivateSectionValid(const DEVMODEW* record) {
  // The order matters: null is ruled out before the size words are read, and these before anything
  // private. dmSize must match exactly because the private offsets are counted from
  // SETTINGS_PUBLIC_SIZE; a larger dmDriverExtra passes.
  if (record == nullptr || record->dmSize != SETTINGS_PUBLIC_SIZE ||
      record->dmDriverExtra < SETTINGS_PRIVATE_SIZE) {
    return false;
  }
  const auto* bytes = reinterpret_cast<const BYTE*>(record);
  if (ReadAt<DWORD>(bytes, SIGNATURE_OFFSET) != PRIV_SIGNATURE ||
      ReadAt<DWORD>(bytes, MACRO_ID_OFFSET) > MACRO_ID_MAX) {
    return false;
  }
  for (const StringEnd& end : STRING_ENDS) {
    if (!IsZeroAt(bytes, end)) return false;
  }
  return true;
}

void TerminateStrings(SettingsRecord* record) {
  auto* bytes = reinterpret_cast<BYTE*>(record);
  for (const StringEnd& end : STRING_ENDS) {
    // Text that fills its field loses its last character here. Sizes, signature and macroId are
    // left as they were, so a record can still be refused afterwards.
    std::memset(bytes + end.offset, 0, end.width);
  }
  // dmFormName has no entry in the table, so the checks pass over it and it is terminated
  // separately.
  record->dm.dmFormName[CCHFORMNAME - 1] = u'\0';
}

std::vector<SettingsProblem> FindSettingsProblems(std::span<const BYTE> bytes) {
  std::vector<SettingsProblem> problems;
  // Guards each read below, so short input is tested only as far as it reaches: 100 bytes still
  // get dmSize and dmDriverExtra tested, while empty input gives RECORD_SIZE alone.
  const auto fits = [&](size_t offset, size_t size) { return offset + size <= bytes.size(); };
  if (bytes.size() != SETTINGS_RECORD_SIZE) {
    problems.push_back({SettingsProblemKind::RECORD_SIZE, 0});
  }
  if (fits(offsetof(DEVMODEW, dmSize), sizeof(WORD)) &&
      ReadAt<WORD>(bytes.data(), offsetof(DEVMODEW, dmSize)) != SETTINGS_PUBLIC_SIZE) {
    problems.push_back({SettingsProblemKind::PUBLIC_SIZE, offsetof(DEVMODEW, dmSize)});
  }
  if (fits(offsetof(DEVMODEW, dmDriverExtra), sizeof(WORD)) &&
      ReadAt<WORD>(bytes.data(), offsetof(DEVMODEW, dmDriverExtra)) < SETTINGS_PRIVATE_SIZE) {
    problems.push_back({SettingsProblemKind::DRIVER_EXTRA, offsetof(DEVMODEW, dmDriverExtra)});
  }
  if (fits(SIGNATURE_OFFSET, sizeof(DWORD)) &&
      ReadAt<DWORD>(bytes.data(), SIGNATURE_OFFSET) != PRIV_SIGNATURE) {
    problems.push_back({SettingsProblemKind::SIGNATURE, SIGNATURE_OFFSET});
  }
  if (fits(MACRO_ID_OFFSET, sizeof(DWORD)) &&
      ReadAt<DWORD>(bytes.data(), MACRO_ID_OFFSET) > MACRO_ID_MAX) {
    problems.push_back({SettingsProblemKind::MACRO_ID, MACRO_ID_OFFSET});
  }
  for (const StringEnd& end : STRING_ENDS) {
    if (fits(end.offset, end.width) && !IsZeroAt(bytes.data(), end)) {
      problems.push_back({SettingsProblemKind::UNTERMINATED_TEXT, end.offset});
    }
  }
  return problems;
}

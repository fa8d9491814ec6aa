/*
 * Decides whether a settings record can be accepted, lists what is wrong with it, and terminates
 * its strings. A table built at compile time holds the position of the last character of each
 * checked string. The validator, the problem list and TerminateStrings all walk it, so a field
 * added there is covered by all three. The validator stops at the first problem and relies on the
 * record's own sizes, while the list works on raw bytes of any length.
 */
#include "settings/record_check.h"

#include <array>
#include <cstring>

namespace {

constexpr WORD kPrivate = SETTINGS_PUBLIC_SIZE;
// 220 + 1596 = 1816, the ticket's offset from the start of the record.
constexpr WORD kTicket = SETTINGS_PUBLIC_SIZE + offsetof(PrivateSettings, ticket);
constexpr BYTE kWide = 2;
constexpr BYTE kNarrow = 1;

// Offset of the last character of a field `size` bytes long at `offset`, as a string end.
constexpr StringEnd EndOf(size_t offset, size_t size, BYTE width) {
  // For dmDeviceName, 64 bytes at offset 0 with width 2, this gives 62, where its 32nd character
  // starts.
  return StringEnd{static_cast<WORD>(offset + size - width), width};
}

constexpr size_t kStampNameCount = 19;
constexpr size_t kStampNameSize = 6;
// The face names of the three embedded fonts are strings like any other; a
// font whose face runs on into the following fields is refused as well.
constexpr size_t kFaceEnd = offsetof(LOGFONTW, lfFaceName) + sizeof(LOGFONTW::lfFaceName);

// The 23 counts the add calls outside the loop. One call too many writes past the array and fails
// the build; one too few leaves a zero entry at the back, which the static_assert on the last
// offset catches.
constexpr auto kStringEnds = [] {
  std::array<StringEnd, 23 + kStampNameCount> ends{};
  size_t n = 0;
  const auto add = [&](size_t offset, size_t size, BYTE width) {
    ends[n++] = EndOf(offset, size, width);
  };
  add(offsetof(DEVMODEW, dmDeviceName), sizeof(DEVMODEW::dmDeviceName), kWide);
  add(kPrivate + offsetof(PrivateSettings, customName), sizeof(PrivateSettings::customName), kWide);
  add(kPrivate + offsetof(PrivateSettings, stampFont), kFaceEnd, kWide);
  add(kPrivate + offsetof(PrivateSettings, holdUserName), sizeof(PrivateSettings::holdUserName),
      kWide);
  add(kPrivate + offsetof(PrivateSettings, holdJobName), sizeof(PrivateSettings::holdJobName),
      kWide);
  add(kPrivate + offsetof(PrivateSettings, computerName), sizeof(PrivateSettings::computerName),
      kWide);
  add(kPrivate + offsetof(PrivateSettings, uiResourceText), sizeof(PrivateSettings::uiResourceText),
      kNarrow);
  add(kPrivate + offsetof(PrivateSettings, statusMonitorProgram),
      sizeof(PrivateSettings::statusMonitorProgram), kWide);
  add(kPrivate + offsetof(PrivateSettings, setupToolAtom), sizeof(PrivateSettings::setupToolAtom),
      kWide);
  add(kPrivate + offsetof(PrivateSettings, optionIniName), sizeof(PrivateSettings::optionIniName),
      kWide);
  add(kPrivate + offsetof(PrivateSettings, copyIniName), sizeof(PrivateSettings::copyIniName),
      kWide);
  add(kPrivate + offsetof(PrivateSettings, modelDataName), sizeof(PrivateSettings::modelDataName),
      kWide);
  add(kPrivate + offsetof(PrivateSettings, modelDefaultsName),
      sizeof(PrivateSettings::modelDefaultsName), kWide);
  add(kPrivate + offsetof(PrivateSettings, macroName), sizeof(PrivateSettings::macroName), kWide);
  add(kPrivate + offsetof(PrivateSettings, reserved61C), sizeof(PrivateSettings::reserved61C),
      kWide);
  add(kTicket + offsetof(ProcessorTicket, monitorProgram), sizeof(ProcessorTicket::monitorProgram),
      kWide);
  add(kTicket + offsetof(ProcessorTicket, overlayText), sizeof(ProcessorTicket::overlayText),
      kNarrow);
  add(kTicket + offsetof(ProcessorTicket, overlayFont), kFaceEnd, kWide);
  add(kTicket + offsetof(ProcessorTicket, jobLogDate), sizeof(ProcessorTicket::jobLogDate),
      kNarrow);
  add(kTicket + offsetof(ProcessorTicket, ticketStampFont), kFaceEnd, kWide);
  for (size_t i = 0; i < kStampNameCount; ++i) {
    // Row i ends at 1816 + 432 + 6 * i + 5: 2253 for the first row, 2361 for the last.
    add(kTicket + offsetof(ProcessorTicket, stampNames) + i * kStampNameSize, kStampNameSize,
        kNarrow);
  }
  add(kTicket + offsetof(ProcessorTicket, jobLogUser), sizeof(ProcessorTicket::jobLogUser), kWide);
  add(kTicket + offsetof(ProcessorTicket, ticketJobName), sizeof(ProcessorTicket::ticketJobName),
      kWide);
  add(kTicket + offsetof(ProcessorTicket, languageMonitorName),
      sizeof(ProcessorTicket::languageMonitorName), kNarrow);
  return ends;
}();

// 2839, the last byte of languageMonitorName. Four reserved and padding bytes and the four of the
// signature follow it, so this field must stay the last one added.
static_assert(kStringEnds.back().offset == SETTINGS_RECORD_SIZE - 1 - 4 - 4);
static_assert(kStringEnds.back().width == kNarrow);

// True when the `width` bytes at `offset` are all zero.
bool IsZeroAt(const BYTE* bytes, StringEnd end) {
  for (BYTE i = 0; i < end.width; ++i) {
    if (bytes[end.offset + i] != 0) return false;
  }
  return true;
}

template <class T>
T ReadAt(const BYTE* bytes, size_t offset) {
  T value;
  // Copied instead of dereferenced, because a byte span may start at any address and a direct
  // DWORD read could be misaligned.
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

constexpr size_t kSignatureOffset = kPrivate + offsetof(PrivateSettings, privSignature);
constexpr size_t kMacroIdOffset = kPrivate + offsetof(PrivateSettings, macroId);

}  // namespace

// The table has static lifetime, so a caller may keep the span.
std::span<const StringEnd> PrivateStringEnds() { return kStringEnds; }

bool IsPrivateSectionValid(const DEVMODEW* record) {
  // These tests must come first, because the ones below read as far as offset 2839.
  if (record == nullptr || record->dmSize != SETTINGS_PUBLIC_SIZE ||
      record->dmDriverExtra < SETTINGS_PRIVATE_SIZE) {
    return false;
  }
  const auto* bytes = reinterpret_cast<const BYTE*>(record);
  if (ReadAt<DWORD>(bytes, kSignatureOffset) != PRIV_SIGNATURE ||
      ReadAt<DWORD>(bytes, kMacroIdOffset) > MACRO_ID_MAX) {
    return false;
  }
  for (const StringEnd& end : kStringEnds) {
    if (!IsZeroAt(bytes, end)) return false;
  }
  return true;
}

void TerminateStrings(SettingsRecord* record) {
  auto* bytes = reinterpret_cast<BYTE*>(record);
  for (const StringEnd& end : kStringEnds) {
    // A text that fills its whole field loses its last character here; a shorter one reads as
    // before.
    std::memset(bytes + end.offset, 0, end.width);
  }
  // dmFormName is not in the table, so the validator does not refuse a record over it, but it is
  // terminated here all the same.
  record->dm.dmFormName[CCHFORMNAME - 1] = u'\0';
}

std::vector<SettingsProblem> FindSettingsProblems(std::span<const BYTE> bytes) {
  std::vector<SettingsProblem> problems;
  // Guards each read separately, so a short buffer is examined as far as it goes: with 300 bytes
  // the signature at 224 is read and macroId at 436 is passed over.
  const auto fits = [&](size_t offset, size_t size) { return offset + size <= bytes.size(); };
  if (bytes.size() != SETTINGS_RECORD_SIZE) {
    problems.push_back({SettingsProblemKind::RecordSize, 0});
  }
  if (fits(offsetof(DEVMODEW, dmSize), sizeof(WORD)) &&
      ReadAt<WORD>(bytes.data(), offsetof(DEVMODEW, dmSize)) != SETTINGS_PUBLIC_SIZE) {
    problems.push_back({SettingsProblemKind::PublicSize, offsetof(DEVMODEW, dmSize)});
  }
  // A larger dmDriverExtra is no problem, although the byte count itself must match exactly.
  if (fits(offsetof(DEVMODEW, dmDriverExtra), sizeof(WORD)) &&
      ReadAt<WORD>(bytes.data(), offsetof(DEVMODEW, dmDriverExtra)) < SETTINGS_PRIVATE_SIZE) {
    problems.push_back({SettingsProblemKind::DriverExtra, offsetof(DEVMODEW, dmDriverExtra)});
  }
  if (fits(kSignatureOffset, sizeof(DWORD)) &&
      ReadAt<DWORD>(bytes.data(), kSignatureOffset) != PRIV_SIGNATURE) {
    problems.push_back({SettingsProblemKind::Signature, kSignatureOffset});
  }
  if (fits(kMacroIdOffset, sizeof(DWORD)) &&
      ReadAt<DWORD>(bytes.data(), kMacroIdOffset) > MACRO_ID_MAX) {
    problems.push_back({SettingsProblemKind::MacroId, kMacroIdOffset});
  }
  for (const StringEnd& end : kStringEnds) {
    // The table is in record order, so these problems come out by rising offset, at most one for a
    // field.
    if (fits(end.offset, end.width) && !IsZeroAt(bytes.data(), end)) {
      problems.push_back({SettingsProblemKind::UnterminatedText, end.offset});
    }
  }
  return problems;
}

/*
 * Covers the table that links trays to forms: its validation, storage, walking with a cursor and
 * conversion from the old layout. Table builds the expected bytes independently, and Entries turns
 * a table back into comparable values. A current table is a size word, then three zero-terminated
 * UTF-16 strings and an in-use word per entry, then an empty string; the old layout lacks the size
 * and in-use words. Table and size are stored as two values that must agree, which is why the
 * tests set them through Store.
 */
#include "printer/tray_forms.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "printer/printer_values.h"
#include "printer_fixture.h"
#include "pxwin/kernel.h"

namespace {

struct Entry {
  std::u16string tray, form, printerForm;
  WORD inUse;
  bool operator==(const Entry&) const = default;
};

// Low byte first, so 0x100 becomes 0x00, 0x01.
void PutWord(std::vector<BYTE>& bytes, WORD value) {
  bytes.push_back(static_cast<BYTE>(value));
  bytes.push_back(static_cast<BYTE>(value >> 8));
}

void PutText(std::vector<BYTE>& bytes, const std::u16string& text) {
  for (char16_t c : text) PutWord(bytes, c);
  PutWord(bytes, 0);
}

// A table of the current form, or (`current` false) of the old one.
std::vector<BYTE> Table(const std::vector<Entry>& entries, bool current = true) {
  std::vector<BYTE> bytes;
  // Holds the place of the size word, which is filled in once the length is known.
  if (current) PutWord(bytes, 0);
  for (const Entry& e : entries) {
    PutText(bytes, e.tray);
    PutText(bytes, e.form);
    PutText(bytes, e.printerForm);
    if (current) PutWord(bytes, e.inUse);
  }
  PutWord(bytes, 0);
  // The size counts its own two bytes and the final empty string, so a table without entries is 4
  // bytes long.
  if (current) bytes[0] = static_cast<BYTE>(bytes.size()), bytes[1] = static_cast<BYTE>(bytes.size() >> 8);
  return bytes;
}

// The empty printer form in the middle must not be taken for the end of the table, and 0x100 has a
// zero low byte, so reading half of the in-use word would show. As a current table this is 138
// bytes.
const std::vector<Entry> ENTRIES = {
    {u"Tray 1", u"A4", u"A4", 1},
    {u"Manual Feed", u"Envelope #10", u"", 0},
    {u"Tray 2", u"Letter", u"Letter LEF", 0x100},
};

// The entries of a table that NextTrayFormEntry walks.
std::vector<Entry> Entries(const BYTE* table, DWORD size) {
  std::vector<Entry> entries;
  TrayFormCursor cursor = FirstTrayFormEntry(table, size);
  TrayFormEntry entry;
  while (NextTrayFormEntry(&cursor, &entry)) {
    // Copies the strings into the Entry, so the result stays usable after the table is freed.
    entries.push_back({entry.trayName, entry.formName, entry.printerFormName, entry.inUse});
  }
  return entries;
}

class TrayFormTest : public PrinterDataTest {
 protected:
  void SetUp() override { Install(SmallModelText("Corvane Bittern")); }
  // The table ReadTrayFormTable answers, as entries; none when it refuses it.
  std::optional<std::vector<Entry>> Read() {
    DWORD size = 0;
    BYTE* table = ReadTrayFormTable(printer_, &size);
    if (table == nullptr) return std::nullopt;
    std::vector<Entry> entries = Entries(table, size);
    // The caller owns the table that ReadTrayFormTable returns; freeing it is fine now that the
    // entries are copies.
    LocalFree(table);
    return entries;
  }
  void Store(const std::vector<BYTE>& table, DWORD size) {
    SetDword(TRAY_FORM_SIZE_VALUE, size);
    SetBytes(TRAY_FORM_TABLE_VALUE, table);
  }
};

}  // namespace

TEST_F(TrayFormTest, WrittenTablesReadBack) {
  // A new printer has no table, which gives none; a stored table without entries gives an empty
  // list instead, as the end of this test shows.
  EXPECT_FALSE(Read().has_value());
  const std::vector<BYTE> table = Table(ENTRIES);
  ASSERT_TRUE(WriteTrayFormTable(printer_, table.data(), static_cast<DWORD>(table.size())));
  EXPECT_EQ(Dword(TRAY_FORM_SIZE_VALUE), table.size());
  EXPECT_EQ(Value(TRAY_FORM_TABLE_VALUE), table);
  EXPECT_EQ(Read(), ENTRIES);

  const std::vector<BYTE> empty = Table({});
  ASSERT_EQ(empty, (std::vector<BYTE>{4, 0, 0, 0}));
  ASSERT_TRUE(WriteTrayFormTable(printer_, empty.data(), 4));
  EXPECT_EQ(Read(), std::vector<Entry>());
}

TEST_F(TrayFormTest, MalformedTablesAreRefused) {
  const std::vector<BYTE> good = Table(ENTRIES);
  const DWORD size = static_cast<DWORD>(good.size());
  // Corrects the size word after a change, so a case fails for the defect it names and not for a
  // wrong size.
  auto withSizeWord = [](std::vector<BYTE> bytes, DWORD word) {
    bytes[0] = static_cast<BYTE>(word);
    bytes[1] = static_cast<BYTE>(word >> 8);
    return bytes;
  };
  auto cut = [&](std::size_t length) {
    return withSizeWord(std::vector<BYTE>(good.begin(), good.begin() + length), static_cast<DWORD>(length));
  };
  // The first entry without its in-use word, then the final empty string.
  std::vector<BYTE> noInUse = Table({ENTRIES[0]});
  // Drops the two bytes before the final empty string, leaving one zero word where the in-use word
  // and the end are both needed.
  noInUse.erase(noInUse.end() - 4, noInUse.end() - 2);
  noInUse = withSizeWord(noInUse, static_cast<DWORD>(noInUse.size()));
  std::vector<BYTE> trailing = good;
  trailing.insert(trailing.end(), {0, 0});
  trailing = withSizeWord(trailing, size + 2);
  std::vector<BYTE> odd = good;
  odd.push_back(0);
  odd = withSizeWord(odd, size + 1);

  struct Case {
    const char* what;
    std::vector<BYTE> table;
  };
  const std::vector<Case> cases = {
      {"size word larger than the table", withSizeWord(good, size + 2)},
      {"size word smaller than the table", withSizeWord(good, size - 2)},
      {"no final empty string", cut(size - 2)},
      {"in-use word cut off", cut(size - 3)},
      {"a string runs past the end", cut(12)},
      {"in-use word missing before the end", noInUse},
      {"bytes after the final empty string", trailing},
      {"odd size", odd},
      {"only a size word", {2, 0}},
      {"one byte", {1}},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    // Validation, reading and writing must refuse the same tables. Each is put into the printer
    // directly, since WriteTrayFormTable would not store it.
    EXPECT_FALSE(IsTrayFormTableValid(c.table.data(), static_cast<DWORD>(c.table.size()))) << c.what;
    Store(c.table, static_cast<DWORD>(c.table.size()));
    EXPECT_FALSE(Read().has_value()) << c.what;
    EXPECT_FALSE(WriteTrayFormTable(printer_, c.table.data(), static_cast<DWORD>(c.table.size()))) << c.what;
    EXPECT_EQ(Value(TRAY_FORM_TABLE_VALUE), c.table) << c.what;  // nothing stored over it
  }

  // The two values must agree, and both must be there.
  Store(good, size + 2);
  EXPECT_FALSE(Read().has_value());
  DeletePrinterDataW(printer_, const_cast<LPWSTR>(TRAY_FORM_SIZE_VALUE));
  EXPECT_FALSE(Read().has_value());
  Store(good, size);
  EXPECT_EQ(Read(), ENTRIES);

  // A cursor never walks past a table it is given, sound or not.
  const std::vector<BYTE> broken = cut(size - 3);
  // Of the 138 bytes 135 remain, which cuts the third entry's in-use word in half: two entries are
  // whole, and the walk stops there.
  EXPECT_EQ(Entries(broken.data(), static_cast<DWORD>(broken.size())).size(), 2u);
  EXPECT_TRUE(Entries(nullptr, 0).empty());
}

TEST_F(TrayFormTest, OldTablesAreConverted) {
  const std::vector<BYTE> old = Table(ENTRIES, false);
  Store(old, static_cast<DWORD>(old.size()));
  ASSERT_TRUE(UpgradeTrayFormTable(printer_));
  std::vector<Entry> notInUse = ENTRIES;
  for (Entry& e : notInUse) e.inUse = 0;
  // Conversion adds the size word and one in-use word per entry: 130 + 2 + 2 * 3 = 138.
  EXPECT_EQ(Dword(TRAY_FORM_SIZE_VALUE), old.size() + 2 + 2 * ENTRIES.size());
  EXPECT_EQ(Value(TRAY_FORM_TABLE_VALUE), Table(notInUse));
  EXPECT_EQ(Read(), notInUse);

  // Converted once: a table of the current form stays as it is.
  ASSERT_TRUE(UpgradeTrayFormTable(printer_));
  EXPECT_EQ(Value(TRAY_FORM_TABLE_VALUE), Table(notInUse));

  // An odd byte at the end of an old table is not part of it.
  std::vector<BYTE> odd = Table({ENTRIES[0]}, false);
  odd.push_back(0x55);
  Store(odd, static_cast<DWORD>(odd.size()));
  ASSERT_TRUE(UpgradeTrayFormTable(printer_));
  EXPECT_EQ(Read(), (std::vector<Entry>{{u"Tray 1", u"A4", u"A4", 0}}));

  // An empty old table becomes an empty table.
  Store({0, 0}, 2);
  ASSERT_TRUE(UpgradeTrayFormTable(printer_));
  EXPECT_EQ(Value(TRAY_FORM_TABLE_VALUE), (std::vector<BYTE>{4, 0, 0, 0}));
}

TEST_F(TrayFormTest, WhatCannotBeConverted) {
  // Nothing to convert is success.
  EXPECT_TRUE(UpgradeTrayFormTable(printer_));
  EXPECT_FALSE(Value(TRAY_FORM_TABLE_VALUE).has_value());

  struct Case {
    const char* what;
    std::vector<BYTE> table;
  };
  std::vector<BYTE> unterminated = Table(ENTRIES, false);
  unterminated.resize(unterminated.size() - 2);
  std::vector<BYTE> trailing = Table(ENTRIES, false);
  trailing.insert(trailing.end(), {'x', 0, 0, 0});
  // The three strings of an entry, without the empty string that ends the table.
  std::vector<BYTE> cutEntry = Table(ENTRIES, false);
  // Eight bytes take away the final empty string, the last string's terminator and its last two
  // letters, so that string has no end.
  cutEntry.resize(cutEntry.size() - 8);
  const Case cases[] = {
      {"no final empty string", unterminated},
      {"more after the final empty string", trailing},
      {"an entry cut short", cutEntry},
  };
  for (const Case& c : cases) {
    Store(c.table, static_cast<DWORD>(c.table.size()));
    EXPECT_FALSE(UpgradeTrayFormTable(printer_)) << c.what;
    // A failed conversion must leave the old table as it was.
    EXPECT_EQ(Value(TRAY_FORM_TABLE_VALUE), c.table) << c.what;
  }

  // Too large for a size word once converted.
  std::vector<Entry> many(5000, {u"T", u"F", u"P", 0});
  const std::vector<BYTE> large = Table(many, false);
  ASSERT_LE(large.size(), 0xFFFFu);
  Store(large, static_cast<DWORD>(large.size()));
  EXPECT_FALSE(UpgradeTrayFormTable(printer_));
  EXPECT_EQ(Value(TRAY_FORM_TABLE_VALUE), large);
}

// The printer functions the Device Options list offers: from the model's
// resource, from the dialog defaults file, or the standard ones; neither
// source is trusted.
#include "sheets/device_functions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pxwin/kernel.h"
#include "pxwin/profile.h"

namespace {

// Expected whenever neither source yields a usable id. It is narrower than what a source may ask
// for: 5 and 6 are absent here, yet the cases below accept both from a resource.
const std::vector<WORD> STANDARD = {0, 1, 2, 3, 4, 7, 8, 9, 10, 11};
constexpr char16_t INI[] = u"C:\\Windows\\FNLIST.INI";

std::filesystem::path HostFile() {
  char host[1024] = {};
  EXPECT_TRUE(PxHostPathFromWindows(INI, host, sizeof host));
  return host;
}

// Writes the raw text with a stream rather than through the profile functions, so malformed values
// such as "1=two" reach the reader untouched. A cached copy would not notice such a write, hence
// the flush before it.
void WriteIni(const char* text) {
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, INI);  // forget what was read before
  const std::filesystem::path file = HostFile();
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

TEST(DeviceFunctions, ResourceListIsBoundedAndKeepsOnlyListedIds) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    std::vector<WORD> list;
  };
  // The bytes are little-endian words: a count, then that many ids. In "own order" 3, 0 is the
  // count 3 and 11, 0 the id 11. "count beyond the data" claims 65535 entries, but the two
  // complete words 6 and 7 are taken and the odd last byte is dropped.
  const std::vector<Case> cases = {
      {"no resource", {}, STANDARD},
      {"own order", {3, 0, 11, 0, 2, 0, 0, 0}, {11, 2, 0}},
      {"unknown ids skipped", {4, 0, 12, 0, 5, 0, 0xFF, 0xFF, 0x00, 0x01}, {5}},
      {"each id once", {3, 0, 4, 0, 4, 0, 1, 0}, {4, 1}},
      {"count beyond the data", {0xFF, 0xFF, 6, 0, 7, 0, 8}, {6, 7}},
      {"count alone", {1}, STANDARD},
      {"zero count", {0, 0, 3, 0}, STANDARD},
      {"only unknown ids", {2, 0, 12, 0, 0, 1}, STANDARD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An absent resource is passed as null with size 0. The null file name keeps the dialog
    // defaults out, so the result depends on the bytes alone.
    EXPECT_EQ(ReadFunctionList(c.bytes.empty() ? nullptr : c.bytes.data(), static_cast<DWORD>(c.bytes.size()), nullptr),
              c.list);
  }
}

TEST(DeviceFunctions, DialogDefaultsListWinsOnlyWhenWhole) {
  const std::vector<BYTE> resource = {2, 0, 10, 0, 1, 0};
  const std::vector<WORD> fromResource = {10, 1};
  struct Case {
    const char* file;
    std::vector<WORD> list;
  };
  // NUM may be 1 to 9, and each key from 0 to NUM-1 must be present and numeric, or the resource's
  // list is used. An unknown id such as 99 does not spoil the list: 8, 99, 3 still wins as 8, 3.
  const std::vector<Case> cases = {
      {"[DEVICEDLG]\nNUM=3\n0=8\n1=0\n2=3\n", {8, 0, 3}},
      {"[DEVICEDLG]\nNUM=9\n0=0\n1=1\n2=2\n3=3\n4=4\n5=5\n6=6\n7=7\n8=8\n", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"[DEVICEDLG]\nNUM=3\n0=8\n1=99\n2=3\n", {8, 3}},
      {"[DEVICEDLG]\nNUM=3\n0=8\n2=3\n", fromResource},
      {"[DEVICEDLG]\nNUM=10\n0=0\n1=1\n2=2\n3=3\n4=4\n5=5\n6=6\n7=7\n8=8\n9=9\n", fromResource},
      {"[DEVICEDLG]\nNUM=0\n", fromResource},
      {"[DEVICEDLG]\nNUM=-1\n0=2\n", fromResource},
      {"[DEVICEDLG]\nNUM=2\n0=2\n1=two\n", fromResource},
      {"[DEVICEDLG]\nNUM=2\n0=2\n1=100000000000\n", fromResource},
      {"[DEVICEDLG]\nNUM=1\n0=300\n", fromResource},
      {"[ICONDLG]\nNUM=1\n0=2\n", fromResource},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteIni(c.file);
    EXPECT_EQ(ReadFunctionList(resource.data(), static_cast<DWORD>(resource.size()), INI), c.list);
  }
  std::filesystem::remove(HostFile());
}

TEST(DeviceFunctions, ServiceFunctionsFollowTheirBits) {
  struct Case {
    BYTE hidden;
    std::vector<WORD> list;
  };
  // Service functions are appended in a fixed order that is not numeric. Bit 0x01 adds 256 to 258,
  // while 0x1F puts 255, 260 and 261 ahead of them.
  const std::vector<Case> cases = {
      {0x00, {0, 4}},
      {0x01, {0, 4, 256, 257, 258}},
      {0x1F, {0, 4, 255, 260, 261, 256, 257, 258, 259}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hidden);
    EXPECT_EQ(WithServiceFunctions({0, 4}, c.hidden), c.list);
  }
  // Density adjustment is listed once: not again when the model lists it.
  EXPECT_EQ(WithServiceFunctions({9}, 0x04), std::vector<WORD>{9});
}

// A toggle changes the list in place: a revealed function goes after the
// last entry with a smaller id, a hidden one leaves.
TEST(DeviceFunctions, TogglesChangeTheListInPlace) {
  struct Case {
    const char* name;
    std::vector<WORD> list;
    BYTE before, after;
    std::vector<WORD> result;
  };
  // Adding 255 to {0, 11, 260} puts it behind 11, the last smaller id, and so ahead of 260. In {3,
  // 0} the last smaller entry is 0, so the revealed ids follow in ascending order, unlike the
  // order a fresh list gets from WithServiceFunctions.
  const std::vector<Case> cases = {
      {"collate, banding, special", {0, 2, 11}, 0x00, 0x01, {0, 2, 11, 256, 257, 258}},
      {"and hidden again", {0, 2, 11, 256, 257, 258}, 0x01, 0x00, {0, 2, 11}},
      {"tray separate before MP default", {0, 11, 261}, 0x10, 0x18, {0, 11, 260, 261}},
      {"density after the model's own list", {0, 11, 260}, 0x08, 0x0C, {0, 11, 255, 260}},
      {"density not twice", {0, 9, 11}, 0x00, 0x04, {0, 9, 11}},
      {"several at once", {3, 0}, 0x00, 0x1F, {3, 0, 255, 256, 257, 258, 259, 260, 261}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToggleServiceFunctions(c.list, c.before, c.after), c.result);
  }
}

}  // namespace

// What the libraries leave visible to the programs that load them: the
// driver libraries their driver exports (PXWIN_EXPORT), the platform its C
// interface (PXWINAPI), and nothing else, so that no C++ code of their own,
// of the common code or of the C++ runtime is shared with a program that has
// a copy of its own.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// A value of the file at `offset`; a file too short for it is not an object
// this test can read.
template <class Value>
Value At(const std::vector<char>& bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof(Value)) throw std::runtime_error("truncated ELF file");
  Value value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

std::string NameAt(const std::vector<char>& bytes, std::size_t offset) {
  if (offset >= bytes.size()) throw std::runtime_error("symbol name outside the file");
  const char* name = bytes.data() + offset;
  return std::string(name, strnlen(name, bytes.size() - offset));
}

// The names of the symbols a 64-bit ELF shared object defines in its dynamic
// symbol table, as the dynamic linker offers them to other modules.
std::set<std::string> DefinedDynamicSymbols(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto header = At<Elf64_Ehdr>(bytes, 0);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) {
    throw std::runtime_error(file + " is not a 64-bit ELF file");
  }
  const auto section = [&](std::size_t index) {
    return At<Elf64_Shdr>(bytes, header.e_shoff + index * sizeof(Elf64_Shdr));
  };
  std::set<std::string> names;
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr symbols = section(i);
    if (symbols.sh_type != SHT_DYNSYM) continue;
    const Elf64_Shdr strings = section(symbols.sh_link);
    // Entry 0 is the null symbol.
    for (std::size_t s = 1; s < symbols.sh_size / sizeof(Elf64_Sym); ++s) {
      const auto symbol = At<Elf64_Sym>(bytes, symbols.sh_offset + s * sizeof(Elf64_Sym));
      if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_BIND(symbol.st_info) == STB_LOCAL) continue;
      std::string name = NameAt(bytes, strings.sh_offset + symbol.st_name);
      // AddressSanitizer marks each exported variable with an indicator of
      // its own; it is the sanitizer's, not the library's.
      if (name.rfind("__odr_asan.", 0) == 0) continue;
      names.insert(std::move(name));
    }
  }
  return names;
}

TEST(Exports, TheGraphicsLibraryDefinesOnlyTheDriverExports) {
  const std::set<std::string> expected = {"DllMain", "DrvDisableDriver", "DrvEnableDriver", "DrvQueryDriverInfo",
                                          "PxModuleResources"};
  EXPECT_EQ(DefinedDynamicSymbols(GRAPHICS_LIBRARY_FILE), expected);
}

TEST(Exports, TheUserInterfaceLibraryDefinesOnlyTheDriverExports) {
  const std::set<std::string> expected = {"DevQueryPrintEx",
                                          "DllMain",
                                          "DrvAdvancedDocumentProperties",
                                          "DrvConvertDevMode",
                                          "DrvDeviceCapabilities",
                                          "DrvDevicePropertySheets",
                                          "DrvDocumentEvent",
                                          "DrvDocumentProperties",
                                          "DrvDocumentPropertySheets",
                                          "DrvPrinterEvent",
                                          "DrvUpgradePrinter",
                                          "PrinterProperties",
                                          "PxModuleResources"};
  EXPECT_EQ(DefinedDynamicSymbols(UI_LIBRARY_FILE), expected);
}

TEST(Exports, AModelResourceModuleDefinesOnlyItsResources) {
  EXPECT_EQ(DefinedDynamicSymbols(MODEL_RESOURCE_FILE), std::set<std::string>{"PxModuleResources"});
}

TEST(Exports, ThePlatformDefinesOnlyItsCInterface) {
  const std::set<std::string> names = DefinedDynamicSymbols(PLATFORM_LIBRARY_FILE);
  for (const std::string& name : names) EXPECT_NE(name.rfind("_Z", 0), 0u) << name << " is a C++ symbol";
  for (const char* name : {"LocalAlloc", "WritePrinter", "EngCreateBitmap", "RegOpenKeyExW", "PxSetStateDirectory"}) {
    EXPECT_TRUE(names.count(name)) << name;
  }
}

}  // namespace

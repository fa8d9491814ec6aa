// Reading a resource source: sections, statements and the module's table.
#include <fstream>
#include <sstream>

#include "sections.h"

namespace resgen {
namespace {

class Reader {
 public:
  Reader(const std::filesystem::path& file, const Options& options, Output& out)
      : file_(file), options_(options), out_(out) {}

  void Line(const std::string& text, int number) {
    where_ = {file_.string(), number};
    const std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed[0] == '#') return;
    if (trimmed.front() == '[') {
      Close();
      Open(trimmed);
      return;
    }
    if (kind_.empty()) where_.Fail("a statement before the first section");
    const std::size_t equals = trimmed.find('=');
    const std::string key = Trim(trimmed.substr(0, equals));
    const std::string value = equals == std::string::npos ? std::string() : Trim(trimmed.substr(equals + 1));
    if (kind_ == "string") {
      if (equals == std::string::npos) where_.Fail("expected ID = TEXT");
      Add(RT_STRING, static_cast<unsigned>(Id(key, where_, 0, 0xFFFF, out_)), {});
      Bytes text;
      for (char16_t c : Utf16(Unescape(value, where_), where_)) text.Word(c);
      out_.resources.back().bytes = std::move(text.data());
    } else if (kind_ == "version") {
      if (equals == std::string::npos) where_.Fail("expected KEY = VALUE");
      version_.emplace_back(key, Unescape(value, where_));
    } else if (section_) {
      section_->Statement(key, value, where_);
    } else if (kind_ == "data") {
      std::stringstream hex(trimmed);
      std::string byte;
      while (hex >> byte)
        out_.resources.back().bytes.push_back(static_cast<std::uint8_t>(Integer("0x" + byte, where_, 0, 0xFF)));
    } else {
      where_.Fail("a bitmap given by a file takes no statements");
    }
  }

  void Close() {
    if (section_) section_->Finish(sectionStart_, out_);
    section_.reset();
    if (!version_.empty() || kind_ == "version") {
      Add(RT_VERSION, 1, {});
      out_.resources.back().bytes = VersionResource(version_, sectionStart_);
      version_.clear();
    }
    kind_.clear();
  }

 private:
  // "[KIND]", "[KIND ID]", "[KIND ID NAME]", [menu "NAME"] or
  // [bitmap "NAME"], then, for a bitmap, an optional PNG file.
  void Open(const std::string& line) {
    sectionStart_ = where_;
    const std::size_t close = line.find(']');
    if (close == std::string::npos) where_.Fail("a section line has a ]");
    const std::string inside = Trim(line.substr(1, close - 1));
    const std::string after = Trim(line.substr(close + 1));
    const std::size_t blank = inside.find(' ');
    kind_ = inside.substr(0, blank);
    const std::string id = blank == std::string::npos ? std::string() : Trim(inside.substr(blank + 1));
    if (!after.empty() && kind_ != "bitmap") where_.Fail("text after the section line");
    if (kind_ == "string" || kind_ == "version") {
      if (!id.empty()) where_.Fail("[" + kind_ + "] takes no id");
      if (kind_ == "version" && ++versions_ > 1) where_.Fail("a second [version]");
      return;
    }
    if (id.empty()) where_.Fail("[" + kind_ + "] needs an id");
    // Menus and bitmaps may be named by a quoted text instead of a number.
    std::u16string name;
    unsigned number = 0;
    if (id.front() == '"' && (kind_ == "menu" || kind_ == "bitmap")) {
      name = Utf16(Unescape(id, where_), where_);
      if (name.empty()) where_.Fail("an empty name");
    } else {
      number = static_cast<unsigned>(Id(id, where_, 0, 0xFFFF, out_));
    }
    if (kind_ == "dialog") {
      Claim(RT_DIALOG, number);
      section_ = DialogSection(number, out_);
    } else if (kind_ == "menu") {
      Claim(RT_MENU, number, name);
      section_ = MenuSection(number, name, out_);
    } else if (kind_ == "cursor") {
      Claim(RT_CURSOR, number);
      Claim(RT_GROUP_CURSOR, number);
      section_ = CursorSection(number);
    } else if (kind_ == "bitmap") {
      if (after.empty()) {
        Claim(RT_BITMAP, number, name);
        section_ = BitmapSection(number, name);
      } else {
        Add(RT_BITMAP, number, name);
        out_.resources.back().bytes = PngDib(Picture(Unescape(after, where_)), where_);
        kind_ = "file";
      }
    } else {
      if (kind_ != "rcdata" && kind_.find_first_not_of("0123456789") != std::string::npos) {
        where_.Fail("unknown section [" + kind_ + "]");
      }
      const unsigned type = kind_ == "rcdata" ? RT_RCDATA : static_cast<unsigned>(Integer(kind_, where_, 1, 0xFFFF));
      Add(type, number, {});
      kind_ = "data";
    }
  }

  // The picture file: beside the source, else in the picture folders.
  std::filesystem::path Picture(const std::string& name) const {
    std::vector<std::filesystem::path> folders{file_.parent_path()};
    folders.insert(folders.end(), options_.pictureFolders.begin(), options_.pictureFolders.end());
    for (const auto& folder : folders) {
      const auto path = folder / name;
      if (std::filesystem::is_regular_file(path)) return path;
    }
    where_.Fail(name + ": no such picture");
  }

  void Claim(unsigned type, unsigned id, const std::u16string& name = {}) const {
    for (const Resource& known : out_.resources) {
      if (known.type != type || known.name != name || (name.empty() && known.id != id)) continue;
      std::string shown = std::to_string(id);
      if (!name.empty()) {
        shown = "\"";
        for (char16_t c : name) shown += c < 0x80 ? static_cast<char>(c) : '?';
        shown += "\"";
      }
      where_.Fail("resource " + std::to_string(type) + " " + shown + " given twice");
    }
  }

  void Add(unsigned type, unsigned id, const std::u16string& name) {
    Claim(type, id, name);
    out_.resources.push_back({type, id, name, {}});
  }

  std::filesystem::path file_;
  const Options& options_;
  Output& out_;
  Where where_;
  Where sectionStart_;
  std::string kind_;
  std::unique_ptr<Section> section_;
  std::vector<std::pair<std::string, std::string>> version_;
  int versions_ = 0;
};

}  // namespace

void CompileText(const std::string& text, const std::filesystem::path& file, const Options& options, Output& out) {
  Reader reader(file, options, out);
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) reader.Line(line, ++number);
  reader.Close();
}

Output Compile(const std::vector<std::filesystem::path>& sources, const Options& options) {
  Output out;
  for (const auto& source : sources) {
    std::ifstream in(source, std::ios::binary);
    if (!in) throw std::runtime_error(source.string() + ": cannot open");
    std::ostringstream text;
    text << in.rdbuf();
    CompileText(text.str(), source, options, out);
  }
  return out;
}

std::string TableSource(const std::vector<Resource>& resources) {
  std::ostringstream out;
  out << "// Generated by pxresgen from the module's resource source; do not edit.\n"
         "#include \"pxwin/module.h\"\n\nnamespace {\n\n";
  for (std::size_t i = 0; i < resources.size(); ++i) {
    out << "alignas(4) constexpr unsigned char R" << i << "[] = {";
    const auto& bytes = resources[i].bytes;
    for (std::size_t b = 0; b < bytes.size(); ++b) out << (b % 16 == 0 ? "\n    " : " ") << unsigned{bytes[b]} << ",";
    if (bytes.empty()) out << "0";
    out << "};\n";
    if (resources[i].name.empty()) continue;
    out << "constexpr char16_t N" << i << "[] = {";
    for (char16_t c : resources[i].name) out << unsigned{c} << ", ";
    out << "0};\n";
  }
  out << "\nconstexpr PX_RESOURCE_ENTRY ENTRIES[] = {\n";
  for (std::size_t i = 0; i < resources.size(); ++i) {
    out << "    {" << resources[i].type << ", nullptr, " << resources[i].id << ", "
        << (resources[i].name.empty() ? std::string("nullptr") : "N" + std::to_string(i)) << ", R" << i << ", "
        << resources[i].bytes.size() << "},\n";
  }
  if (resources.empty()) out << "    {0, nullptr, 0, nullptr, nullptr, 0},\n";
  out << "};\n\n}  // namespace\n\n"
         "PXWIN_EXPORT_RESOURCES const PX_RESOURCE_TABLE PxModuleResources = {"
      << resources.size() << ", ENTRIES};\n";
  return out.str();
}

std::string HeaderSource(const std::vector<std::pair<std::string, long>>& names) {
  std::ostringstream out;
  out << "// Generated by pxresgen from the module's resource source; do not edit.\n"
         "// The ids of the module's resources and of the controls of its dialogs.\n#pragma once\n\n";
  for (const auto& [name, value] : names) out << "constexpr int " << name << " = " << value << ";\n";
  return out.str();
}

}  // namespace resgen

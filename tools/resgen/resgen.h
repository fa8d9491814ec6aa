// The resource compiler behind pxresgen: reads our resource source format and
// produces the resources of a module in the standard in-memory layouts the
// platform's resource, string, menu, dialog and bitmap functions read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace resgen {

constexpr unsigned RT_CURSOR = 1;
constexpr unsigned RT_BITMAP = 2;
constexpr unsigned RT_MENU = 4;
constexpr unsigned RT_DIALOG = 5;
constexpr unsigned RT_STRING = 6;
constexpr unsigned RT_RCDATA = 10;
constexpr unsigned RT_GROUP_CURSOR = 12;
constexpr unsigned RT_VERSION = 16;

// One resource: a numeric type and either a numeric id or a string name.
struct Resource {
  unsigned type = 0;
  unsigned id = 0;
  std::u16string name;
  std::vector<std::uint8_t> bytes;
};

// An error in a source, reported as "FILE:LINE: message".
class SourceError : public std::runtime_error {
 public:
  SourceError(const std::string& where, const std::string& message) : std::runtime_error(where + ": " + message) {}
};

struct Options {
  // Folders searched, after the source's own folder, for picture files.
  std::vector<std::filesystem::path> pictureFolders;
};

struct Output {
  std::vector<Resource> resources;
  // Symbolic names given to ids in the sources, in order of appearance.
  std::vector<std::pair<std::string, long>> names;
};

// Compiles the sources, in order, into one module's resources. Throws
// SourceError for a bad source, std::runtime_error for an unreadable file.
Output Compile(const std::vector<std::filesystem::path>& sources, const Options& options);
// The same for source text held in memory; `file` names it in errors and is
// the folder picture paths are relative to.
void CompileText(const std::string& text, const std::filesystem::path& file, const Options& options, Output& out);

// The C++ source of the module's PxModuleResources table.
std::string TableSource(const std::vector<Resource>& resources);
// A header of constexpr ids, one per symbolic name.
std::string HeaderSource(const std::vector<std::pair<std::string, long>>& names);

}  // namespace resgen

// pxdrv cups: the PPDs of our models for CUPS, and the driver listing CUPS
// asks for them (`list`, `cat URI`, as its driver programs answer).
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "cups_ppd.h"
#include "output.h"
#include "paths.h"

namespace {

constexpr const char* URI_SCHEME = "pxdrv:";

struct PpdOptions {
  std::string model;
  std::string output;
};

// The shipped model files, by name.
std::vector<std::filesystem::path> ShippedModels() {
  std::vector<std::filesystem::path> models;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(ModelsDirectory(), error)) {
    if (entry.path().extension() == ".PPD" && entry.is_regular_file(error)) models.push_back(entry.path());
  }
  std::sort(models.begin(), models.end());
  return models;
}

// A listing field in quotes; the names are the model's, so quotes in them are dropped.
std::string Field(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c != '"' && c != '\n') out.push_back(c);
  }
  return out + "\"";
}

void ListDrivers() {
  std::string listing;
  for (const std::filesystem::path& model : ShippedModels()) {
    const ModelNames names = ReadModelNames(model);
    listing += Field(URI_SCHEME + model.filename().string()) + " en " + Field(names.manufacturer) + " " +
               Field(names.nickName + ", pxdrv") + " " +
               Field("MFG:" + names.manufacturer + ";MDL:" + names.modelName + ";") + "\n";
  }
  WriteStdout(listing, "the driver listing");
}

// The PPD of a listed URI; only a shipped model's file name is taken.
void CatDriver(const std::string& uri) {
  const std::string scheme = URI_SCHEME;
  if (uri.compare(0, scheme.size(), scheme) != 0) throw CommandError("not a pxdrv driver URI: " + uri);
  const std::string name = uri.substr(scheme.size());
  for (const std::filesystem::path& model : ShippedModels()) {
    if (model.filename().string() == name) {
      WriteStdout(CupsPpdOfFile(model), "the PPD");
      return;
    }
  }
  throw CommandError("no shipped model " + name, 1);
}

void WritePpd(const PpdOptions& options) {
  const std::string ppd = CupsPpdOfFile(options.model);
  if (options.output.empty()) {
    WriteStdout(ppd, "the PPD");
  } else {
    WriteOutputFile(options.output, ppd);
  }
}

}  // namespace

static RegisterCommands reg([](CLI::App& app) {
  auto& group = CommandGroup(app, "cups", "Printing from Linux applications through CUPS");
  auto options = std::make_shared<PpdOptions>();
  auto* ppd = group.add_subcommand("ppd", "Write the CUPS PPD of a model description file");
  ppd->add_option("--model", options->model, "a model description file (.PPD)")->required();
  ppd->add_option("-o,--output", options->output, "the PPD file to write (default: standard output)");
  ppd->callback([options] { WritePpd(*options); });

  auto* list = group.add_subcommand("list", "List the shipped models as a CUPS driver program does");
  list->callback(ListDrivers);
  auto uri = std::make_shared<std::string>();
  auto* cat = group.add_subcommand("cat", "Write the PPD of a driver URI from the listing");
  cat->add_option("URI", *uri, "pxdrv:MODEL.PPD")->required();
  cat->callback([uri] { CatDriver(*uri); });
});

/*
 * Turns model descriptions, shipped or written by a test, into loaded, parsed or packed models.
 * The text variants first write their text to the state directory and then go through the same
 * file readers. Results come in owning pointers that release them with the matching free function.
 */
#include "support/test_model.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "modeldesc/pack.h"
#include "settings/defaults.h"
#include "support/state.h"

std::vector<std::filesystem::path> ShippedModelFiles() {
  std::vector<std::filesystem::path> models;
  for (const auto& entry : std::filesystem::directory_iterator(SourcePath("models"))) {
    if (entry.path().extension() == ".PPD") models.push_back(entry.path());
  }
  // The directory iterator's order is unspecified; sorting keeps test runs comparable.
  std::sort(models.begin(), models.end());
  return models;
}

ModelPtr LoadModelFile(const std::filesystem::path& modelFile, ModelLoadForm form) {
  // The user interface's load keeps a compiled copy beside the description:
  // a description of the source tree is loaded from a copy in the test's
  // state, so that no compiled file is left in the tree to stand for a later
  // version of the description.
  const std::string source = SourcePath("").string();
  // rfind at position 0 tests for a prefix. SourcePath("") ends in a separator, so /src/px-old is
  // not taken for part of /src/px.
  if (form != MODEL_LOAD_USER_INTERFACE || modelFile.string().rfind(source, 0) != 0) {
    return ModelPtr(LoadModelData(modelFile.u16string().c_str(), form));
  }
  const std::filesystem::path copy = TemporaryStateEnvironment::Directory() / "ui-models" / modelFile.filename();
  std::filesystem::create_directories(copy.parent_path());
  std::filesystem::copy_file(modelFile, copy, std::filesystem::copy_options::overwrite_existing);
  // A compiled file left by an earlier load of the same name goes too, so that the load cannot
  // pick it up in place of the fresh copy: X.PPD loses X.BPD.
  std::filesystem::remove(std::filesystem::path(copy).replace_extension(".BPD"));
  return ModelPtr(LoadModelData(copy.u16string().c_str(), form));
}

SettingsRecord ModelDefaults(const std::filesystem::path& modelFile, LPCWSTR name) {
  SettingsRecord record{};
  // The model is released on return; the record is answered by value.
  const ModelPtr model = LoadModelFile(modelFile);
  EXPECT_NE(model, nullptr) << modelFile;
  EXPECT_TRUE(MakeDefaultSettings(&record, name, model.get(), false));
  return record;
}

ModelPtr LoadModelText(const std::string& text, const std::string& fileName) {
  return LoadModelFile(WriteStateFile(fileName, text));
}

ParsedModel ParseModelText(const std::string& text, const std::string& fileName) {
  // The temporary path string lives until the whole expression ends, so the pointer stays valid
  // during the parse.
  return ParsedModel(ParseModelFile(WriteStateFile(fileName, text).u16string().c_str()));
}

ModelPtr PackModelText(const std::string& text, const std::string& fileName) {
  return ModelPtr(PackModelData(ParseModelFile(WriteStateFile(fileName, text).u16string().c_str())));
}

std::string SmallModelText(const std::string& nickName, const std::string& afterNickName, const std::string& first,
                           bool a4) {
  // first and afterNickName go in exactly as given, so each has to end with its own newline or it
  // would run into the next statement.
  return "*PPD-Adobe: \"4.3\"\n" + first + "*NickName: \"" + nickName + "\"\n" + afterNickName +
         "*PrinterCaps: \"32768\"\n"
         "*DefaultPageSize: Letter\n"
         "*PageSize Letter: \"&l2A\"\n" +
         (a4 ? "*PageSize A4: \"&l26A\"\n" : "") +
         "*DefaultResolution: 600dpi\n"
         "*Resolution 600dpi: \"\"\n";
}

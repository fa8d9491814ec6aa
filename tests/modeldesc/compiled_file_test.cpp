// The compiled model file: its name, reading, writing, freshness, and how
// each library decides between the compiled file and the text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "modeldesc/compiled_file.h"
#include "modeldesc/queries.h"
#include "packed_fixture.h"
#include "support/state.h"

namespace {

namespace fs = std::filesystem;

struct NameCase {
  std::u16string model;
  std::u16string compiled;  // empty: no compiled file
};

TEST(CompiledModelFileName, ReplacesTheFileNamesExtension) {
  const std::u16string stem259(259, u'x');
  const NameCase cases[] = {
      {u"C:\\drv\\MODEL.PPD", u"C:\\drv\\MODEL.BPD"},
      {u"C:\\drv\\MODEL", u"C:\\drv\\MODEL.BPD"},
      {u"C:\\drv\\MODEL.", u"C:\\drv\\MODEL.BPD"},
      {u"C:\\drv\\model.x.ppd", u"C:\\drv\\model.x.BPD"},
      {u"/home/u/my.models/MODEL", u"/home/u/my.models/MODEL.BPD"},  // a folder's dot is not an extension
      {u"C:\\a.b\\MODEL", u"C:\\a.b\\MODEL.BPD"},
      {u"C:\\drv\\MODEL.bpd", u""},  // would be the description itself
      {stem259 + u".PPD", stem259 + u".BPD"},  // 263 characters and the NUL fill the buffer
      {stem259 + u"x.PPD", u""},
  };
  for (const NameCase& c : cases) {
    WCHAR compiled[COMPILED_MODEL_NAME_SIZE];
    bool fits = CompiledModelFileName(c.model.c_str(), compiled);
    EXPECT_EQ(fits, !c.compiled.empty()) << fs::path(c.model);
    if (fits) {
      EXPECT_EQ(std::u16string(compiled), c.compiled);
    }
  }
}

TEST(CompiledModelFileName, FileNamesCompareWithoutCase) {
  EXPECT_EQ(std::u16string(FileNamePart(u"C:\\x/y\\Z.PPD")), u"Z.PPD");
  EXPECT_EQ(std::u16string(FileNamePart(u"Z.PPD")), u"Z.PPD");
  EXPECT_TRUE(EqualIgnoringCase(u"Model.ppd", u"MODEL.PPD"));
  EXPECT_FALSE(EqualIgnoringCase(u"Model.ppd", u"MODEL.PPDX"));
  EXPECT_FALSE(EqualIgnoringCase(u"A.PPD", u"B.PPD"));
}

TEST(ReadCompiledModel, TakesOnlyFilesWhoseSizeWordIsTheirSize) {
  auto file = [](DWORD sizeWord, std::size_t length) {
    std::string bytes(length, '\0');
    std::memcpy(bytes.data(), &sizeWord, sizeof sizeWord);
    return WriteStateFile("x.BPD", bytes).u16string();
  };
  EXPECT_NE(ModelPtr(ReadCompiledModel(file(508, 508).c_str())), nullptr);
  EXPECT_EQ(ModelPtr(ReadCompiledModel(file(507, 508).c_str())), nullptr);  // one less than its length
  EXPECT_EQ(ModelPtr(ReadCompiledModel(file(509, 508).c_str())), nullptr);
  EXPECT_EQ(ModelPtr(ReadCompiledModel(file(504, 504).c_str())), nullptr);  // too small
  EXPECT_EQ(ModelPtr(ReadCompiledModel(u"/nonexistent/x.BPD")), nullptr);
}

const std::string VERSION1 = "*FileVersion: \"1.0\"\n";

std::string Nick(const ModelPtr& model) {
  return model != nullptr && model->header.nickName != nullptr ? model->header.nickName : "(none)";
}

// A model file in a folder of its own, with its nick name and version.
fs::path WriteModel(const std::string& name, const std::string& nick, const std::string& version = VERSION1) {
  fs::path folder = TemporaryStateEnvironment::Directory() / "models";
  fs::create_directories(folder);
  return WriteStateFile("models/" + name, version + "*NickName: \"" + nick + "\"\n*PageSize A4: \"x\"\n");
}

TEST(LoadModelData, TheUserInterfaceWritesTheCompiledFileAndBothReadIt) {
  fs::path model = WriteModel("M.PPD", "First");
  EXPECT_EQ(Nick(LoadModelFile(model, MODEL_LOAD_GRAPHICS)), "First");
  EXPECT_FALSE(fs::exists(CompiledPath(model)));  // the graphics library never writes one
  EXPECT_EQ(Nick(LoadModelFile(model, MODEL_LOAD_USER_INTERFACE)), "First");
  ASSERT_TRUE(fs::exists(CompiledPath(model)));
  EXPECT_TRUE(IsCompiledModelFresh(model.u16string().c_str(), CompiledPath(model).u16string().c_str()));
  // Nothing but the model and its compiled file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(model.parent_path()), fs::directory_iterator()), 2);

  // The same version with other text: both take the compiled file.
  WriteModel("M.PPD", "Second");
  EXPECT_EQ(Nick(LoadModelFile(model, MODEL_LOAD_GRAPHICS)), "First");
  EXPECT_EQ(Nick(LoadModelFile(model, MODEL_LOAD_USER_INTERFACE)), "First");
  // A new version: the user interface parses and rewrites; the graphics
  // library, which never compares versions, then reads the new file.
  WriteModel("M.PPD", "Third", "*FileVersion: \"1.1\"\n");
  EXPECT_EQ(Nick(LoadModelFile(model, MODEL_LOAD_GRAPHICS)), "First");
  EXPECT_EQ(Nick(LoadModelFile(model, MODEL_LOAD_USER_INTERFACE)), "Third");
  EXPECT_EQ(Nick(LoadModelFile(model, MODEL_LOAD_GRAPHICS)), "Third");
}

TEST(LoadModelData, WithoutFileVersionTheCompiledFileIsNeverFresh) {
  fs::path model = WriteModel("N.PPD", "First", "");
  EXPECT_EQ(Nick(LoadModelFile(model, MODEL_LOAD_USER_INTERFACE)), "First");
  ASSERT_TRUE(fs::exists(CompiledPath(model)));
  EXPECT_FALSE(IsCompiledModelFresh(model.u16string().c_str(), CompiledPath(model).u16string().c_str()));
  WriteModel("N.PPD", "Second", "");
  EXPECT_EQ(Nick(LoadModelFile(model, MODEL_LOAD_USER_INTERFACE)), "Second");  // parsed and rewritten every time
  EXPECT_EQ(Nick(LoadModelFile(model, MODEL_LOAD_GRAPHICS)), "Second");
}

TEST(LoadModelData, ACompiledFileOfAnotherModelIsPassedOver) {
  fs::path a = WriteModel("A.dat", "Model A");
  fs::path b = WriteModel("B.dat", "Model B");
  ASSERT_NE(LoadModelFile(a, MODEL_LOAD_USER_INTERFACE), nullptr);
  fs::copy_file(CompiledPath(a), CompiledPath(b));
  EXPECT_EQ(Nick(LoadModelFile(b, MODEL_LOAD_GRAPHICS)), "Model B");
  EXPECT_EQ(Nick(LoadModelFile(b, MODEL_LOAD_USER_INTERFACE)), "Model B");  // same FileVersion, other name
  // The file name compares without regard to case (and the folder not at all).
  fs::path lower = WriteModel("a.DAT", "Model a");
  fs::copy_file(CompiledPath(a), CompiledPath(lower));
  EXPECT_EQ(Nick(LoadModelFile(lower, MODEL_LOAD_GRAPHICS)), "Model A");
}

TEST(IsCompiledModelFresh, NeedsEqualNonzeroVersionsAndAValidFile) {
  fs::path model = WriteModel("F.PPD", "F");
  std::u16string compiled = CompiledPath(model).u16string();
  EXPECT_FALSE(IsCompiledModelFresh(model.u16string().c_str(), compiled.c_str()));  // none yet
  ASSERT_NE(LoadModelFile(model, MODEL_LOAD_USER_INTERFACE), nullptr);
  EXPECT_TRUE(IsCompiledModelFresh(model.u16string().c_str(), compiled.c_str()));
  EXPECT_FALSE(IsCompiledModelFresh(u"/nonexistent/F.PPD", compiled.c_str()));
  WriteModel("F.PPD", "F", "*FileVersion: \"2\"\n");
  EXPECT_FALSE(IsCompiledModelFresh(model.u16string().c_str(), compiled.c_str()));
  WriteModel("F.PPD", "F", "*FileVersion: 1.0\n");  // no quotes: version 0
  EXPECT_EQ(ModelTextFileVersion(model.u16string().c_str()), 0u);
  WriteModel("F.PPD", "F", "*% FileVersion \"1.0\" is read from a comment too\n");
  EXPECT_EQ(ModelTextFileVersion(model.u16string().c_str()), 256u);
}

TEST(LoadModelData, AModelNamedLikeItsCompiledFileIsNeverOverwritten) {
  fs::path model = WriteModel("SELF.BPD", "Self");
  std::string before = ReadWholeFile(model);
  EXPECT_EQ(Nick(LoadModelFile(model, MODEL_LOAD_USER_INTERFACE)), "Self");
  EXPECT_EQ(ReadWholeFile(model), before);
  EXPECT_EQ(Nick(LoadModelFile(model, MODEL_LOAD_GRAPHICS)), "Self");
}

TEST(LoadModelData, AnUnreadableModelGivesNone) {
  EXPECT_EQ(LoadModelFile("/nonexistent/M.PPD", MODEL_LOAD_GRAPHICS), nullptr);
  EXPECT_EQ(LoadModelFile("/nonexistent/M.PPD", MODEL_LOAD_USER_INTERFACE), nullptr);
  EXPECT_EQ(LoadModelFile(WriteStateFile("empty.PPD", ""), MODEL_LOAD_USER_INTERFACE), nullptr);
}

}  // namespace

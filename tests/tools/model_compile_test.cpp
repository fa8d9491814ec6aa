// pxdrv model compile and model show --compiled, run as a user would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "modeldesc/model_data.h"
#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

namespace fs = std::filesystem;

// Compiles models with pxdrv and reads the compiled files back. Folder supplies a shared working
// directory, CopyModel puts a copy of the shipped model there under a chosen name, and Write
// stores altered bytes. Copies are needed because model compile writes its result beside its
// input. The first test follows one model from compiling to showing, and the second alters a good
// compiled file in several ways to see each refused.
fs::path Folder() {
  fs::path folder = TemporaryStateEnvironment::Directory() / "compile";
  fs::create_directories(folder);
  return folder;
}

// The name decides where the compiled file goes: BITTERN.PPD gives BITTERN.BPD in the same folder.
// Overwriting lets a test start from the shipped text again.
fs::path CopyModel(const std::string& name) {
  fs::path model = Folder() / name;
  fs::copy_file(SourcePath("models/BITTERN.PPD"), model, fs::copy_options::overwrite_existing);
  return model;
}

// The unnamed stream closes at the end of the statement, so the file is complete when a command
// opens it. Binary mode keeps the bytes as they are.
void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The order of the runs matters: the first compile writes the file, and only then can the second
// find it up to date.
TEST(ModelCompileCommand, WritesBesideTheModelUnlessFreshAndShowsTheSameModel) {
  fs::path model = CopyModel("BITTERN.PPD");
  fs::path compiled = Folder() / "BITTERN.BPD";
  PxdrvRun run = RunPxdrv("model compile " + ShellQuote(model.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("wrote " + compiled.string()), std::string::npos) << run.out;
  std::string bytes = ReadWholeFile(compiled);
  ASSERT_GT(bytes.size(), 504u);
  DWORD sizeWord = 0;
  // The file opens with its own length as a 32-bit word. memcpy reads it without asking anything
  // of the alignment of the string's buffer, and the size check above ensures that the four bytes
  // are there.
  std::memcpy(&sizeWord, bytes.data(), sizeof sizeWord);
  EXPECT_EQ(sizeWord, bytes.size());

  run = RunPxdrv("model compile " + ShellQuote(model.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("up to date"), std::string::npos) << run.out;

  // -o writes in any case; the bytes are those of the compiled file.
  fs::path out = Folder() / "copy.bin";
  run = RunPxdrv("model compile " + ShellQuote(model.string()) + " -o " + ShellQuote(out.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(out), bytes);

  PxdrvRun text = RunPxdrv("model show " + ShellQuote(model.string()));
  PxdrvRun read = RunPxdrv("model show --compiled " + ShellQuote(compiled.string()));
  ASSERT_EQ(text.exitCode, 0) << text.err;
  ASSERT_EQ(read.exitCode, 0) << read.err;
  // Compares parsed values, so spacing and key order do not count. The compiled file must give
  // back all that the text model shows, its header included.
  EXPECT_EQ(nlohmann::json::parse(read.out), nlohmann::json::parse(text.out));
  nlohmann::json shown = nlohmann::json::parse(read.out);
  EXPECT_EQ(shown["header"]["formatVersion"], 3);
  EXPECT_EQ(shown["header"]["totalSize"], bytes.size());
  EXPECT_EQ(shown["features"][0]["name"], "Resolution");
  EXPECT_EQ(shown["features"][0]["default"]["dpi"], 600);
  EXPECT_EQ(shown["constraints"][0]["firstFeature"], "LowerTray");
  EXPECT_EQ(shown["constraints"][0]["void"], false);
  // 255 stands for "no option", which is why the option below it is null.
  EXPECT_EQ(shown["orderDependencies"][0]["optionPosition"], 255);
  EXPECT_EQ(shown["orderDependencies"][0]["option"], nullptr);
}

// One good compiled file is the source of three bad ones, and each has a single defect, so that a
// different check in the reader must answer.
TEST(ModelCompileCommand, FailuresGiveOneLineAndAnExitCode) {
  fs::path model = CopyModel("ERRORS.PPD");
  ASSERT_EQ(RunPxdrv("model compile " + ShellQuote(model.string())).exitCode, 0);
  std::string compiled = ReadWholeFile(Folder() / "ERRORS.BPD");
  fs::path damaged = Folder() / "damaged.BPD";
  std::string bytes = compiled;
  // Flips one bit and leaves the length alone. The size word is still right, so it is the layout
  // check that has to notice.
  bytes[offsetof(ModelHeader, nickName)] ^= 0x04;  // the nick name's offset, off its place
  Write(damaged, bytes);
  fs::path truncated = Folder() / "truncated.BPD";
  // The size word still gives the full length while only the first 600 bytes are present.
  Write(truncated, compiled.substr(0, 600));
  fs::path version = Folder() / "version.BPD";
  bytes = compiled;
  // Changes the version from 3 to 2 and nothing else.
  bytes[offsetof(ModelHeader, formatVersion)] = 2;
  Write(version, bytes);
  // Holds model text under the extension of compiled files, so the file compiled beside it would
  // be the input itself.
  fs::path self = CopyModel("SELF.BPD");

  struct Case {
    std::string arguments;
    int exitCode;
    std::string message;
  };
  // Exit code 2 is for files that cannot be read or written, 1 for compiled files that were read
  // but do not hold together. A text model given to --compiled falls under 1, because its first
  // four characters are taken as the size word and do not match its length.
  const Case cases[] = {
      {"model compile " + ShellQuote((Folder() / "missing.PPD").string()), 2, "cannot read"},
      {"model compile " + ShellQuote(self.string()), 2, "no compiled file beside it"},
      {"model compile " + ShellQuote(model.string()) + " -o " + ShellQuote((Folder() / "no/such/dir/x.BPD").string()),
       2, "cannot write"},
      {"model show --compiled " + ShellQuote(model.string()), 1, "size word"},
      {"model show --compiled " + ShellQuote(truncated.string()), 1, "size word says"},
      {"model show --compiled " + ShellQuote(damaged.string()), 1, "does not fit the layout"},
      {"model show --compiled " + ShellQuote(version.string()), 1, "format version 2"},
      {"model show --compiled " + ShellQuote((Folder() / "missing.BPD").string()), 2, "cannot read"},
  };
  for (const Case& c : cases) {
    PxdrvRun run = RunPxdrv(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.err;
    EXPECT_TRUE(run.out.empty()) << c.arguments;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadWholeFile(self), ReadWholeFile(SourcePath("models/BITTERN.PPD")));  // never overwritten
}

}  // namespace

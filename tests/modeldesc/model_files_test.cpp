// Whole files: failures that end a parse, garbage that must not crash, and the
// shipped model files with their key facts.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "modeldesc/features.h"
#include "support/state.h"

namespace {

// A name of 40 characters is accepted and one of 41 ends the whole parse, whether it is a keyword
// or an option. A good statement before it does not save the model.
TEST(ModelFiles, OnlyOverlongNamesMissingFilesAndEmptyFilesFailAParse) {
  const std::string k40(40, 'K');
  EXPECT_NE(ParseModelText("*" + k40 + ": \"x\"\n*NickName: \"ok\"\n"), nullptr);
  EXPECT_EQ(ParseModelText("*NickName: \"ok\"\n*" + k40 + "K: \"x\"\n"), nullptr);
  EXPECT_EQ(ParseModelText("*PageSize " + k40 + "A: \"x\"\n"), nullptr);
  EXPECT_EQ(ParseModelText(""), nullptr);
  // The raw result is wrapped in ParsedModel so that a context would be freed even if the
  // expectation failed.
  EXPECT_EQ(ParsedModel(ParseModelFile(u"/nonexistent/model.ppd")), nullptr);
  // Syntax errors of every kind only drop their statements.
  ParsedModel model = ParseModelText("* blank\n*NickName Bad\n*:\n*Foo Bar baz\n*NickName: \"kept\"\n");
  ASSERT_NE(model, nullptr);
  // The earlier NickName statement with an option was dropped without using up the keyword, so
  // this later one still counts.
  EXPECT_EQ(Text(model->header.nickName), "kept");
}

// The text holds no statement at all, yet it makes a model: only an empty file is refused for its
// content. The checksum covers these exact bytes, which is why the fixture writes them unchanged.
TEST(ModelFiles, TheModelFileNameAndChecksumAreKept) {
  ParsedModel model = ParseModelText("abc", "name.ppd");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->header.modelChecksum, 0x9DD6);
  std::u16string name = model->header.modelFileName;
  EXPECT_EQ(name, (TemporaryStateEnvironment::Directory() / "name.ppd").u16string());
}

// Walks everything a parse made, as a consumer would.
int CountEverything(const ParseContext& context) {
  int count = CountRecords(context.header.fonts) + CountRecords(context.header.orderDependencies) +
              CountRecords(context.header.constraints);
  for (const FeatureRecord* feature = context.header.features; feature != nullptr; feature = feature->next) {
    // Options are cast to larger records according to their feature, so the stored size has to
    // agree with the feature index.
    EXPECT_EQ(feature->optionSize, OptionRecordSize(feature->featureIndex));
    count += 1 + CountRecords(feature->options);
  }
  return count;
}

TEST(ModelFiles, GarbageNeverCrashes) {
  std::mt19937 random(20240601);
  std::vector<std::string> texts;
  const std::string alphabet = "*: \"/<>\n\r\tOpenUICloseUIDefault?%^0123456789.-AaFf\x80\xff";
  for (int i = 0; i < 150; ++i) {
    std::string text(random() % 3000, '\0');
    for (char& c : text) c = i % 2 == 0 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
    texts.push_back(std::move(text));
  }
  // Shipped models with bytes flipped, cut short, or with keywords swapped for others.
  for (const auto& path : ShippedModelFiles()) {
    std::string model = ReadWholeFile(path);
    for (int i = 0; i < 20 && !model.empty(); ++i) {
      std::string mutated = model;
      for (int flips = 0; flips < 30; ++flips) {
        mutated[random() % mutated.size()] = "*:\"/<> \n\x00"[random() % 9];
      }
      texts.push_back(mutated.substr(0, random() % mutated.size() + 1));
    }
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ParsedModel model = ParseModelText(texts[i], "garbage.ppd");
    if (model != nullptr) {
      EXPECT_GE(CountEverything(*model), 0) << "input " << i;
    }
  }
}

TEST(ModelFiles, EveryShippedModelParses) {
  std::vector<std::filesystem::path> models = ShippedModelFiles();
  ASSERT_FALSE(models.empty());
  for (const auto& path : models) {
    SCOPED_TRACE(path.filename().string());
    ParsedModel model(ParseModelFile(path.u16string().c_str()));
    ASSERT_NE(model, nullptr);
    const ModelHeader& h = model->header;
    EXPECT_NE(h.nickName, nullptr);
    EXPECT_NE(h.fileVersion, 0u);
    const FeatureRecord* pageSize = h.predefinedFeatures[FEATURE_PAGE_SIZE];
    ASSERT_NE(pageSize, nullptr);
    EXPECT_NE(pageSize->defaultOption, nullptr);
    EXPECT_NE(OptionNamed(pageSize, Text(pageSize->defaultOption)), nullptr);
    for (const OptionRecord* option = pageSize->options; option != nullptr; option = option->next) {
      const auto* paper = reinterpret_cast<const PageSizeOptionRecord*>(option);
      EXPECT_GT(paper->paperWidth, 0u) << option->name;
      EXPECT_NE(option->invocation, nullptr) << option->name;
    }
    ASSERT_NE(h.predefinedFeatures[FEATURE_RESOLUTION], nullptr);
    EXPECT_NE(h.predefinedFeatures[FEATURE_INPUT_SLOT], nullptr);
    EXPECT_GT(CountEverything(*model), 0);
    // Every feature's default names one of its options.
    for (const FeatureRecord* feature = h.features; feature != nullptr; feature = feature->next) {
      // Features made only by a default statement (DefaultInstalledMemory) have no options.
      if (feature->defaultOption == nullptr || feature->options == nullptr) continue;
      EXPECT_NE(OptionNamed(feature, feature->defaultOption), nullptr)
          << feature->name << " default " << feature->defaultOption;
    }
  }
}

TEST(ModelFiles, KeyFactsOfTheDefaultModel) {
  ParsedModel model(ParseModelFile(SourcePath("models/BITTERN.PPD").u16string().c_str()));
  ASSERT_NE(model, nullptr);
  const ModelHeader& h = model->header;
  EXPECT_EQ(Text(h.nickName), "Corvane Bittern");
  EXPECT_EQ(h.fileVersion, 768u);  // "3.0" in 24.8 fixed point
  EXPECT_EQ(h.protocolBits, 1);
  EXPECT_EQ(h.printerCaps, 34852u);
  EXPECT_EQ(h.printRates, (21u << 16) | 20u);
  EXPECT_EQ(h.languageEncoding, 1);
  EXPECT_EQ(h.suggestedWaitTimeout, 300u);
  EXPECT_EQ(h.screenFreq, 85u * 256);
  EXPECT_EQ(h.customPageSupported, 1u);
  EXPECT_EQ(h.customParams[4].order, 5u);
  EXPECT_EQ(Text(h.sleepModeList), "1,1,15,240");
  EXPECT_EQ(Text(h.jclBegin), "\x1B%-12345X@PJL JOB\n");
  EXPECT_EQ(CountRecords(h.fonts), 80);

  const FeatureRecord* pageSize = h.predefinedFeatures[FEATURE_PAGE_SIZE];
  EXPECT_EQ(CountRecords(pageSize->options), 12);
  EXPECT_EQ(Text(pageSize->translation), "Paper Size");
  const auto* letter = reinterpret_cast<const PageSizeOptionRecord*>(OptionNamed(pageSize, "Letter"));
  EXPECT_EQ(letter->paperWidth, 612u * 256);
  EXPECT_EQ(letter->paperHeight, 792u * 256);
  EXPECT_EQ(letter->imageableArea.upperRightX, 594u * 256);
  EXPECT_EQ(Text(letter->pageRegionInvocation), Text(letter->common.invocation));

  const FeatureRecord* slots = h.predefinedFeatures[FEATURE_INPUT_SLOT];
  EXPECT_EQ(slots->flags, FEATURE_FLAG_ALL_REQUIRE_PAGE_REGION);
  EXPECT_EQ(Text(slots->defaultOption), "AutoSelect");

  const FeatureRecord* resolution = h.predefinedFeatures[FEATURE_RESOLUTION];
  EXPECT_EQ(Text(resolution->defaultOption), "600dpi");
  EXPECT_EQ(resolution->flags, 0);  // a predefined feature is never a JCL block
  const auto* dpi600 = reinterpret_cast<const ResolutionOptionRecord*>(OptionNamed(resolution, "600dpi"));
  EXPECT_EQ(Text(dpi600->jclResolution), "@PJL SET RESOLUTION=600\n");
  EXPECT_EQ(dpi600->screenFreq, 85u * 256);

  const FeatureRecord* memory = h.predefinedFeatures[FEATURE_VM_OPTION];
  EXPECT_EQ(memory->installable, 1u);
  const auto* mb32 = reinterpret_cast<const MemoryOptionRecord*>(OptionNamed(memory, "32MB"));
  EXPECT_EQ(mb32->memoryValue, 24576u * 1024);
  EXPECT_EQ(FeatureNamed(*model, "LowerTray")->installable, 1u);
  EXPECT_EQ(FeatureNamed(*model, "DuplexUnit")->featureIndex, FEATURE_OTHER);
  EXPECT_EQ(FeatureNamed(*model, "MediaType")->installable, 0u);
  EXPECT_EQ(CountRecords(h.orderDependencies), 6);
  EXPECT_GT(CountRecords(h.constraints), 10);
}

}  // namespace

// Parses of model files on two threads at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/state.h"
#include "support/test_model.h"

namespace {

// Handled marks belong to one parse: if two parses shared them, one thread's
// NickName would make the other's look repeated and be ignored.
TEST(ParseConcurrency, TwoParsesAtOnceDoNotSeeEachOthersHandledMarks) {
  constexpr int ROUNDS = 200;
  auto parseMany = [](const std::string& name, int* wrong) {
    const std::filesystem::path path =
        WriteStateFile(name + ".ppd", "*NickName: \"" + name + "\"\n*LanguageLevel: \"" + std::to_string(name.size()) +
                                          "\"\n*DefaultPageSize: " + name + "\n");
    for (int round = 0; round < ROUNDS; ++round) {
      const ParsedModel context(ParseModelFile(path.u16string().c_str()));
      const FeatureRecord* pageSize =
          context != nullptr ? context->header.predefinedFeatures[FEATURE_PAGE_SIZE] : nullptr;
      if (pageSize == nullptr || pageSize->defaultOption != name || context->header.nickName != name ||
          context->header.languageLevel != name.size()) {
        ++*wrong;
      }
    }
  };
  int wrongA = 0;
  int wrongB = 0;
  std::thread a(parseMany, "Alpha", &wrongA);
  std::thread b(parseMany, "Bravo-Two", &wrongB);
  a.join();
  b.join();
  EXPECT_EQ(wrongA, 0);
  EXPECT_EQ(wrongB, 0);
}

}  // namespace

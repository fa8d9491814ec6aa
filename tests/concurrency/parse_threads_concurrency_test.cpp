// Parses of model files on two threads at once.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "modeldesc/parse_model.h"
#include "support/state.h"

namespace {

// Handled marks belong to one parse: if two parses shared them, one thread's
// NickName would make the other's look repeated and be ignored.
TEST(ParseConcurrency, TwoParsesAtOnceDoNotSeeEachOthersHandledMarks) {
  constexpr int ROUNDS = 200;
  auto parseMany = [](const std::string& name, int* wrong) {
    std::filesystem::path path = TemporaryStateEnvironment::Directory() / (name + ".ppd");
    std::ofstream(path) << "*NickName: \"" << name << "\"\n*LanguageLevel: \"" << name.size()
                        << "\"\n*DefaultPageSize: " << name << "\n";
    for (int round = 0; round < ROUNDS; ++round) {
      ParseContext* context = ParseModelFile(path.u16string().c_str());
      const FeatureRecord* pageSize =
          context != nullptr ? context->header.predefinedFeatures[FEATURE_PAGE_SIZE] : nullptr;
      if (pageSize == nullptr || pageSize->defaultOption != name || context->header.nickName != name ||
          context->header.languageLevel != name.size()) {
        ++*wrong;
      }
      FreeParseContext(context);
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

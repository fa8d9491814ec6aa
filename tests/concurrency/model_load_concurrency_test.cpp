// Loading one model from many threads while the compiled file is rewritten:
// every thread gets the whole, correct model.
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "support/model_description.h"
#include "support/state.h"
#include "support/test_model.h"

namespace {

namespace fs = std::filesystem;

constexpr int THREADS = 8;
constexpr int ROUNDS = 40;

std::string Describe(const fs::path& model, ModelLoadForm form) {
  const ModelPtr loaded = LoadModelFile(model, form);
  return loaded != nullptr ? DescribeModel(*loaded) : "(no model)";
}

TEST(ModelLoadConcurrency, EightThreadsGetTheModelWhileOneRewritesTheCompiledFile) {
  // Without a FileVersion the compiled file is never fresh: every load of the
  // user interface form parses and writes it anew.
  std::string text = ReadWholeFile(SourcePath("models/BITTERN.PPD"));
  const std::size_t version = text.find("*FileVersion:");
  ASSERT_NE(version, std::string::npos);
  text.erase(version, text.find('\n', version) + 1 - version);
  fs::path folder = TemporaryStateEnvironment::Directory() / "concurrent";
  fs::create_directories(folder);
  const fs::path model = WriteStateFile("concurrent/BITTERN.PPD", text);

  const std::string expected = Describe(model, MODEL_LOAD_GRAPHICS);  // parsed: no compiled file yet
  ASSERT_NE(expected, "(no model)");
  ASSERT_EQ(Describe(model, MODEL_LOAD_USER_INTERFACE), expected);
  ASSERT_TRUE(fs::exists(folder / "BITTERN.BPD"));

  std::vector<int> wrong(THREADS, 0);
  std::latch start(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      ModelLoadForm form = t == 0 ? MODEL_LOAD_USER_INTERFACE : MODEL_LOAD_GRAPHICS;
      for (int round = 0; round < ROUNDS; ++round) {
        if (Describe(model, form) != expected) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < THREADS; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
  // The writes left the compiled file whole and nothing else behind.
  EXPECT_EQ(Describe(model, MODEL_LOAD_GRAPHICS), expected);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

}  // namespace

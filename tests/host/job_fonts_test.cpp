#include "host/job_fonts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace {

std::shared_ptr<const FontFile> DejaVu() {
  auto file = std::make_shared<FontFile>();
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  file->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  file->name = "DejaVuSans";
  return file;
}

TextItem TextAt(std::shared_ptr<const FontFile> file, double size) {
  TextItem text;
  text.font = std::move(file);
  text.matrix[0] = size;
  text.matrix[3] = -size;
  return text;
}

// One font object for each file and matrix, kept from page to page; past the
// bound the one used longest ago is closed, the others stay.
TEST(JobFonts, OneObjectPerFontAndMatrixWithinTheBound) {
  const auto file = DejaVu();
  ASSERT_FALSE(file->bytes.empty()) << "DejaVu Sans is installed with the test fonts";
  JobFonts fonts(nullptr, 2);
  FONTOBJ* ten = fonts.Font(TextAt(file, 10));
  ASSERT_NE(ten, nullptr);
  EXPECT_EQ(fonts.Font(TextAt(file, 10)), ten);
  FONTOBJ* twelve = fonts.Font(TextAt(file, 12));
  EXPECT_NE(twelve, ten);
  EXPECT_EQ(fonts.Count(), 2u);
  // Ten is used again, so twelve is the one to go for a third size.
  EXPECT_EQ(fonts.Font(TextAt(file, 10)), ten);
  EXPECT_NE(fonts.Font(TextAt(file, 14)), nullptr);
  EXPECT_EQ(fonts.Count(), 2u);
  EXPECT_EQ(fonts.Font(TextAt(file, 10)), ten);
}

}  // namespace

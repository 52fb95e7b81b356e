/*
 * Checks that a temporary folder disappears with its contents when its scope ends, and that the
 * test data folder can be found.
 */
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(TempDir, IsRemovedWithItsContents) {
  std::filesystem::path kept;
  {
    fixtures::TempDir dir;
    kept = dir.path();
    std::ofstream(dir.path() / "file") << "x";
    ASSERT_TRUE(std::filesystem::exists(kept / "file"));
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(TempDir, TestDataIsInTheProject) {
  EXPECT_TRUE(std::filesystem::exists(fixtures::testData() / "pngsuite" / "LICENSE"));
}

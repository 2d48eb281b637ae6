/*
 * Exercises a temporary file that is written beside its target and takes the target's place on
 * commit. The object lives in an inner block, so its destructor has run by the time the folder is
 * inspected. What the folder then holds shows whether the commit worked and whether anything was
 * left behind.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TempDir.h"
#include "media/TempFile.h"

namespace selv::media {
namespace {

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string text;
  std::getline(in, text);
  return text;
}

TEST(TempFileTest, CommitMovesTheFileOntoTheTarget) {
  TempDir dir;
  const auto target = dir.path / "out.bin";
  std::ofstream(target) << "old";
  {
    TempFile temp(target);
    EXPECT_EQ(temp.Path().parent_path(), dir.path);
    EXPECT_NE(temp.Path(), target);
    // The unnamed stream dies at the end of the statement, which flushes and closes the file
    // before it is moved.
    std::ofstream(temp.Path()) << "new";
    EXPECT_EQ(Read(target), "old") << "the target is untouched until the commit";
    std::string error;
    ASSERT_TRUE(temp.Commit(error)) << error;
  }
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST(TempFileTest, WithoutCommitTheTemporaryFileGoes) {
  TempDir dir;
  const auto target = dir.path / "out.bin";
  {
    TempFile temp(target);
    std::ofstream(temp.Path()) << "partial";
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST(TempFileTest, FailedCommitNamesTheTargetAndCleansUp) {
  TempDir dir;
  const auto target = dir.path / "folder";
  std::filesystem::create_directories(target / "inside");  // a non-empty folder cannot be replaced
  {
    TempFile temp(target);
    std::ofstream(temp.Path()) << "data";
    std::string error;
    EXPECT_FALSE(temp.Commit(error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
  }
  // The one entry left is the target folder; the iterator does not descend, so "inside" is not
  // counted.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
  EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
}

}  // namespace
}  // namespace selv::media

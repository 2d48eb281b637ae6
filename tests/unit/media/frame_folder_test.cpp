#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "media/output/FrameFolder.h"

namespace selv::media {
namespace {

std::string Name(int64_t k) {
  char name[32];
  std::snprintf(name, sizeof(name), "f%lld.png", static_cast<long long>(k));
  return name;
}

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string text;
  std::getline(in, text);
  return text;
}

// Every entry below root, as "path: first line" (folders end in "/"), sorted.
std::vector<std::string> Tree(const std::filesystem::path& root) {
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    std::string entry = std::filesystem::relative(e.path(), root).string();
    if (e.is_directory()) {
      entry.append("/");
    } else {
      entry.append(": ").append(Read(e.path()));
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

void WriteFrames(const FrameFolder& folder, int64_t count) {
  for (int64_t k = 0; k < count; ++k) {
    const std::string text = "frame " + std::to_string(k);
    std::string error;
    ASSERT_TRUE(folder.Write(k, Bytes(text), error)) << error;
  }
}

// A folder that holds files already: the run's files join them at the
// commit, one of the same name replaced, and the others are never touched.
TEST(FrameFolderTest, ExistingFolderKeepsItsOtherFiles) {
  TempDir dir;
  const auto out = dir.path / "out";
  std::filesystem::create_directories(out / "older");
  std::ofstream(out / "notes.txt") << "mine";
  std::ofstream(out / "f1.png") << "old";
  std::string error;
  auto folder = FrameFolder::Open(out, &Name, error);
  ASSERT_TRUE(folder) << error;
  WriteFrames(*folder, 3);
  EXPECT_EQ(Read(out / "f1.png"), "old") << "nothing is in place before the commit";
  EXPECT_FALSE(std::filesystem::exists(out / "f0.png"));
  ASSERT_TRUE(folder->Commit(3, error)) << error;
  EXPECT_EQ(Tree(dir.path),
            (std::vector<std::string>{"out/", "out/f0.png: frame 0", "out/f1.png: frame 1",
                                      "out/f2.png: frame 2", "out/notes.txt: mine", "out/older/"}));
}

// A run that fails leaves the folder as it found it.
TEST(FrameFolderTest, FailedRunLeavesAnExistingFolderAsItWas) {
  TempDir dir;
  const auto out = dir.path / "out";
  std::filesystem::create_directories(out);
  std::ofstream(out / "notes.txt") << "mine";
  std::ofstream(out / "f1.png") << "old";
  const std::vector<std::string> before = Tree(dir.path);
  for (bool discardAfterCommit : {false, true}) {
    SCOPED_TRACE(discardAfterCommit ? "failed after the commit" : "failed before the commit");
    std::string error;
    {
      auto folder = FrameFolder::Open(out, &Name, error);
      ASSERT_TRUE(folder) << error;
      WriteFrames(*folder, 3);
      if (discardAfterCommit) {
        ASSERT_TRUE(folder->Commit(3, error)) << error;
        folder->Discard();
      }
    }
    const std::vector<std::string> after = Tree(dir.path);
    if (discardAfterCommit) {
      // The file the run replaced cannot come back; every other one is there.
      EXPECT_EQ(after, (std::vector<std::string>{"out/", "out/notes.txt: mine"}));
    } else {
      EXPECT_EQ(after, before);
    }
  }
}

// A folder that is missing, and the folders above it, are made for the run
// and go with a run that fails.
TEST(FrameFolderTest, MissingFolderIsMadeWholeAtTheCommit) {
  for (const char* name : {"a/b/out", "a/b/out/"}) {
    for (int ending = 0; ending < 3; ++ending) {  // committed, failed, failed after the commit
      SCOPED_TRACE(testing::Message() << name << " ending " << ending);
      TempDir dir;
      std::string error;
      auto folder = FrameFolder::Open(dir.path / name, &Name, error);
      ASSERT_TRUE(folder) << error;
      EXPECT_FALSE(std::filesystem::exists(dir.path / "a/b/out")) << "the folder appears whole at the commit";
      WriteFrames(*folder, 2);
      if (ending != 1) {
        ASSERT_TRUE(folder->Commit(2, error)) << error;
      }
      if (ending != 0) folder->Discard();
      folder.reset();
      if (ending == 0) {
        EXPECT_EQ(Tree(dir.path),
                  (std::vector<std::string>{"a/", "a/b/", "a/b/out/", "a/b/out/f0.png: frame 0",
                                            "a/b/out/f1.png: frame 1"}));
      } else {
        EXPECT_TRUE(std::filesystem::is_empty(dir.path));
      }
    }
  }
}

// A file written again holds only its new bytes; one that cannot be
// written gives a message that names it.
TEST(FrameFolderTest, WriteReplacesAFileOrSaysWhichFailed) {
  TempDir dir;
  std::string error;
  auto folder = FrameFolder::Open(dir.path / "out", &Name, error);
  ASSERT_TRUE(folder) << error;
  for (const char* text : {"a longer first text", "second"}) {
    ASSERT_TRUE(folder->Write(0, Bytes(text), error)) << error;
  }
  EXPECT_EQ(Read(folder->PathOf(0)), "second");
  std::filesystem::create_directory(folder->PathOf(1));
  EXPECT_FALSE(folder->Write(1, Bytes("second"), error));
  EXPECT_NE(error.find(folder->PathOf(1).string()), std::string::npos) << error;
}

TEST(FrameFolderTest, FileInPlaceOfTheFolderIsRefused) {
  TempDir dir;
  std::ofstream(dir.path / "out") << "a file";
  std::string error;
  EXPECT_FALSE(FrameFolder::Open(dir.path / "out", &Name, error));
  EXPECT_NE(error.find("cannot create the folder"), std::string::npos) << error;
  EXPECT_EQ(Tree(dir.path), (std::vector<std::string>{"out: a file"}));
}

}  // namespace
}  // namespace selv::media

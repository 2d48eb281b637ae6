/*
 * Checks that an output file appears whole or not at all. A TempFile hands out a path beside the
 * final file, the caller writes there, and Commit renames it onto the target; without a successful
 * Commit the destructor removes it. The tests therefore close the writing stream before
 * committing, and look for leftovers only after the TempFile's block has ended.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "media/files/TempFile.h"

namespace selv::media {
namespace {

// Returns just the first line, which is enough for the one-word contents used here. A file that
// cannot be opened reads as an empty string.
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
    // Being in the target's own folder keeps the final rename within one file system.
    EXPECT_EQ(temp.Path().parent_path(), dir.path);
    EXPECT_NE(temp.Path(), target);
    std::ofstream(temp.Path()) << "new";
    EXPECT_EQ(Read(target), "old") << "the target is untouched until the commit";
    std::string error;
    ASSERT_TRUE(temp.Commit(error)) << error;
  }
  EXPECT_EQ(Read(target), "new");
  // One entry is the target itself; a second would be a temporary file left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST(TempFileTest, WithoutCommitTheTemporaryFileGoes) {
  TempDir dir;
  const auto target = dir.path / "out.bin";
  {
    TempFile temp(target);
    std::ofstream(temp.Path()) << "partial";
  }
  // An empty folder proves two things: the partial file was removed, and the target was never
  // created.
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
  // Counted after the destructor has run, so the one entry left is the folder that could not be
  // replaced.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
  EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
}

// A target that is a symbolic link is written through: the file it leads to
// is replaced in its own folder (so the rename stays on its file system), and
// the link stays a link.
TEST(TempFileTest, WritesThroughSymbolicLinks) {
  struct Case {
    const char* what;
    // The links from the output name, the first one given on the command line.
    std::vector<std::pair<std::string, std::string>> links;
    bool targetExists;
  };
  const Case cases[] = {
      {"absolute link", {{"out.gif", "@/real/song.gif"}}, true},
      {"relative link", {{"out.gif", "real/song.gif"}}, true},
      {"link to a link", {{"out.gif", "hop.gif"}, {"hop.gif", "real/song.gif"}}, true},
      {"relative link from another folder",
       {{"out.gif", "real/hop.gif"}, {"real/hop.gif", "song.gif"}},
       true},
      {"dangling link", {{"out.gif", "real/song.gif"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::filesystem::create_directories(dir.path / "real");
    const auto real = dir.path / "real" / "song.gif";
    if (c.targetExists) std::ofstream(real) << "old";
    for (const auto& [from, to] : c.links) {
      // A leading @ stands for the test's own folder, whose path is known only at run time:
      // "@/real/song.gif" becomes that path followed by "/real/song.gif". Other link texts stay
      // relative and resolve from the folder holding the link, which is why "real/hop.gif" points
      // to plain "song.gif".
      const std::filesystem::path link = to.front() == '@'
                                             ? std::filesystem::path(dir.path.string() + to.substr(1))
                                             : std::filesystem::path(to);
      std::filesystem::create_symlink(link, dir.path / from);
    }
    const auto target = dir.path / "out.gif";
    {
      TempFile temp(target);
      EXPECT_EQ(temp.Path().parent_path(), dir.path / "real") << "written beside the file the link leads to";
      EXPECT_EQ(temp.Target(), target) << "messages name the output as given";
      std::ofstream(temp.Path()) << "new";
      std::string error;
      ASSERT_TRUE(temp.Commit(error)) << error;
    }
    for (const auto& link : c.links)
      EXPECT_TRUE(std::filesystem::is_symlink(dir.path / link.first)) << link.first;
    // symlink_status does not follow links, so this shows that the replaced file is itself a
    // regular file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(real)));
    EXPECT_EQ(Read(real), "new");
    EXPECT_EQ(Read(target), "new");
    // Normally only song.gif is in the folder. The case with real/hop.gif keeps its second link
    // there too, so it expects 1 + 1 = 2 entries.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path / "real"), {}),
              static_cast<std::ptrdiff_t>(1 + (c.links.size() > 1 && c.links[1].first.starts_with("real/"))))
        << "no temporary file is left";
  }
}

}  // namespace
}  // namespace selv::media

// selv-layers: checks every #include of the tree against layers.txt, and
// that the README's picture of the layers is the one the file draws.
//   selv-layers [--root DIR]            check; exit 1 naming each broken rule
//   selv-layers [--root DIR] --diagram  print the picture of the layers
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/layers/LayerRules.h"

namespace fs = std::filesystem;
using selv::layers::CheckSource;
using selv::layers::Diagram;
using selv::layers::ParseRules;
using selv::layers::Rules;

namespace {

constexpr const char* kPictureBegin = "<!-- layers.txt as drawn by selv-layers --diagram -->";
constexpr const char* kPictureEnd = "<!-- end of the picture -->";

// Binary mode keeps line endings as stored, which matters to the exact comparison in
// PictureIsCurrent. On failure the text is left untouched.
bool Read(const fs::path& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

bool IsSource(const fs::path& file) {
  const std::string ext = file.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".c" || ext == ".cc" || ext == ".cpp";
}

// Build output and the tree's own records are not sources.
bool Skipped(const fs::path& folder) {
  const std::string name = folder.filename().string();
  return name.starts_with(".") || name == "build" || name == "out" || name == "dist";
}

// Gives paths relative to the root with forward slashes, the form the folder prefixes in the rules
// are matched against.
std::vector<std::string> SourcesUnder(const fs::path& root) {
  std::vector<std::string> sources;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && Skipped(it->path())) {
      // Keeps the iterator from descending on its next step. The root itself is never tested, so a
      // root of "." is not skipped for its leading dot.
      it.disable_recursion_pending();
    } else if (it->is_regular_file() && IsSource(it->path())) {
      sources.push_back(fs::relative(it->path(), root).generic_string());
    }
  }
  // Directory order is unspecified; sorting keeps the report in the same order from run to run.
  std::sort(sources.begin(), sources.end());
  return sources;
}

// The README's picture, when it has one, against the rules' own.
bool PictureIsCurrent(const fs::path& readme, const std::string& picture, std::string& problem) {
  std::string text;
  if (!Read(readme, text)) return true;
  const size_t begin = text.find(kPictureBegin);
  if (begin == std::string::npos) return true;
  const size_t from = text.find('\n', begin) + 1;
  const size_t end = text.find(kPictureEnd, from);
  const std::string expected = "```text\n" + picture + "```\n";
  // The match is exact from the line after the opening marker up to the closing marker, so an
  // extra blank line or a changed fence counts as a difference.
  if (end == std::string::npos || text.compare(from, end - from, expected) != 0) {
    problem = readme.filename().string() +
              ": the picture of the layers is not layers.txt's; draw it again with "
              "selv-layers --diagram";
    return false;
  }
  return true;
}

}  // namespace

// Exit codes: 2 for bad arguments or an unreadable layers.txt, 1 when any problem was found, 0
// otherwise.
int main(int argc, char** argv) {
  fs::path root = ".";
  bool diagram = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A "--root" with no value after it fails this test and ends in the usage message.
    if (arg == "--root" && i + 1 < argc) {
      root = argv[++i];
    } else if (arg == "--diagram") {
      diagram = true;
    } else {
      std::fprintf(stderr, "usage: selv-layers [--root DIR] [--diagram]\n");
      return 2;
    }
  }
  std::string text;
  if (!Read(root / "layers.txt", text)) {
    std::fprintf(stderr, "selv-layers: cannot read %s\n", (root / "layers.txt").string().c_str());
    return 2;
  }
  std::vector<std::string> problems;
  // Errors in the rules don't stop the run: they open the list that the source and README problems
  // are added to, and the rules that could be read are still applied.
  const Rules rules = ParseRules(text, problems);
  if (diagram) {
    // Errors go to stderr so that stdout holds only the picture and can be redirected. The picture
    // is printed even then, but the exit code is 1.
    for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    std::fputs(Diagram(rules).c_str(), stdout);
    return problems.empty() ? 0 : 1;
  }

  const auto exists = [&root](const std::string& path) { return fs::is_regular_file(root / path); };
  const std::vector<std::string> sources = SourcesUnder(root);
  for (const std::string& source : sources) {
    std::string body;
    if (!Read(root / source, body)) {
      // An unreadable source counts as a problem and the remaining sources are still checked.
      problems.push_back(source + ": cannot be read");
      continue;
    }
    // The returned vector lives until the loop ends, so its strings can be moved out.
    for (std::string& p : CheckSource(rules, source, body, exists)) problems.push_back(std::move(p));
  }
  std::string problem;
  if (!PictureIsCurrent(root / "README.md", Diagram(rules), problem)) problems.push_back(problem);

  for (const std::string& p : problems) std::printf("%s\n", p.c_str());
  // The second number counts every entry in the list, including errors in layers.txt, unreadable
  // sources and an outdated picture.
  std::printf("%zu sources checked against layers.txt: %zu broken rules\n", sources.size(), problems.size());
  return problems.empty() ? 0 : 1;
}

// The include rules of layers.txt: which folders a folder's sources may
// include, read from the file, and every #include of a source checked
// against them. Also draws the layers as the README shows them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace selv::layers {

struct FolderRule {
  std::string layer;
  // With its trailing slash: "render/", "backends/gtk/".
  std::string folder;
  // The folders below it that it may include besides its own.
  std::vector<std::string> mayInclude;
  // "*": anything (programs and tests).
  bool anything = false;
  // Its line in the rules file.
  int line = 0;
};

// The folders from the top of the program to its floor.
struct Rules {
  std::vector<FolderRule> folders;
};

// Reads the rules file's text. A line that is not a rule, a folder named
// twice, or a folder allowed that has no line below the one allowing it is
// an error, "layers.txt:LINE: what is wrong".
Rules ParseRules(std::string_view text, std::vector<std::string>& errors);

// The rule of the folder that holds `path` (the longest folder that is a
// prefix of it); null when no folder does.
const FolderRule* RuleFor(const Rules& rules, std::string_view path);

struct Include {
  int line = 0;
  std::string target;
};

// The quoted includes of a source, `#include "path"`, with their lines.
std::vector<Include> QuotedIncludes(std::string_view source);

// Whether a path from the root names a file.
using FileExists = std::function<bool(const std::string&)>;

// The includes of one source that the rules forbid, one message each:
// "PATH:LINE: #include "TARGET": what rule it breaks". `path` is the
// source's path from the root. An include names a file by its path from the
// root; one that does not is looked for beside the source.
std::vector<std::string> CheckSource(const Rules& rules, const std::string& path, std::string_view text,
                                     const FileExists& exists);

// The layers as a picture: one band a layer, top to bottom, each folder
// with the folders it may include.
std::string Diagram(const Rules& rules);

}  // namespace selv::layers

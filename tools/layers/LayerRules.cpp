/*
 * Turns the rules text into an ordered list of folder rules and judges sources against that list.
 * ParseRules comes first, since the other public functions, apart from QuotedIncludes, work on the
 * Rules it returns, and a rule's position there is what "above" and "below" mean. CheckSource
 * finds the source's own rule, resolves each quoted include to a path from the root and looks up
 * the rule of that path the same way. No state is kept between calls and no file is opened here:
 * the caller passes in the text and a callback that tells whether a path exists.
 */
#include "tools/layers/LayerRules.h"

#include <algorithm>
#include <sstream>

namespace selv::layers {

namespace {

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// Index of the folder's rule, or -1.
int IndexOf(const Rules& rules, std::string_view folder) {
  for (size_t i = 0; i < rules.folders.size(); ++i) {
    if (rules.folders[i].folder == folder) return static_cast<int>(i);
  }
  return -1;
}

// The same wording serves the diagram and the messages of CheckSource, so a change here also
// changes the picture the README is compared with.
std::string Allowed(const FolderRule& rule) {
  if (rule.anything) return "anything";
  return rule.mayInclude.empty() ? "nothing" : Joined(rule.mayInclude);
}

// "a/b/../c" as "a/c"; "./" parts dropped.
std::string Normal(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(path);
  while (std::getline(in, part, '/')) {
    if (part.empty() || part == ".") continue;
    // A ".." cancels the part before it, but one with nothing left to cancel is kept: "a/../../b"
    // becomes "../b".
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else {
      parts.push_back(part);
    }
  }
  std::string joined;
  for (const std::string& p : parts) joined += (joined.empty() ? "" : "/") + p;
  return joined;
}

}  // namespace

Rules ParseRules(std::string_view text, std::vector<std::string>& errors) {
  Rules rules;
  std::istringstream in{std::string(text)};
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    const std::string where = "layers.txt:" + std::to_string(number) + ": ";
    // Words never yields an empty word, so back() is valid once the count is known to be two or
    // more.
    if (words.size() < 2 || words[1].back() != '/') {
      errors.push_back(where + "not a rule (LAYER FOLDER/ [FOLDER/ ...] or LAYER FOLDER/ *)");
      continue;
    }
    FolderRule rule{words[0], words[1], {}, false, number};
    for (size_t i = 2; i < words.size(); ++i) {
      // "*" counts only as the sole word after the folder; beside other folders it falls through
      // to the error below.
      if (words[i] == "*" && words.size() == 3) {
        rule.anything = true;
      } else if (words[i].back() == '/') {
        rule.mayInclude.push_back(words[i]);
      } else {
        errors.push_back(where + "\"" + words[i] + "\" is not a folder (a folder ends with /)");
      }
    }
    // The first line for a folder wins. A second is reported and dropped, so IndexOf has one
    // answer for each folder.
    if (IndexOf(rules, rule.folder) >= 0) {
      errors.push_back(where + rule.folder + " has a line already");
      continue;
    }
    rules.folders.push_back(std::move(rule));
  }
  // Every folder a line allows lies below it: includes only point down.
  for (size_t i = 0; i < rules.folders.size(); ++i) {
    const FolderRule& rule = rules.folders[i];
    for (const std::string& named : rule.mayInclude) {
      // This needs the finished list, because a rule normally names folders whose lines come
      // later. An index equal to i is an error too, so a folder can't list itself.
      const int j = IndexOf(rules, named);
      const std::string where = "layers.txt:" + std::to_string(rule.line) + ": ";
      if (j < 0) {
        errors.push_back(where + rule.folder + " may include " + named + ", which has no line");
      } else if (j <= static_cast<int>(i)) {
        errors.push_back(where + rule.folder + " may include " + named + ", which is not below it");
      }
    }
  }
  return rules;
}

const FolderRule* RuleFor(const Rules& rules, std::string_view path) {
  const FolderRule* best = nullptr;
  for (const FolderRule& rule : rules.folders) {
    // The trailing slash ParseRules insists on keeps "render/" from matching "renderer/a.cpp".
    // With both "backends/" and "backends/gtk/" listed, "backends/gtk/a.cpp" gets the longer one.
    // The result points into rules.folders, so it is valid only while that list is unchanged.
    if (path.starts_with(rule.folder) && (best == nullptr || rule.folder.size() > best->folder.size())) {
      best = &rule;
    }
  }
  return best;
}

// A plain scan of lines that evaluates no conditions, so an include under an #if that is not taken
// is listed too. Includes in angle brackets are passed over.
std::vector<Include> QuotedIncludes(std::string_view source) {
  std::vector<Include> includes;
  std::istringstream in{std::string(source)};
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') continue;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) continue;
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || line[at] != '"') continue;
    const size_t end = line.find('"', at + 1);
    if (end == std::string::npos) continue;
    // For `#include "a.h"` the quotes are at 9 and 13, so the target is the 3 characters from 10.
    includes.push_back(Include{number, line.substr(at + 1, end - at - 1)});
  }
  return includes;
}

std::vector<std::string> CheckSource(const Rules& rules, const std::string& path, std::string_view text,
                                     const FileExists& exists) {
  std::vector<std::string> problems;
  const FolderRule* rule = RuleFor(rules, path);
  if (rule == nullptr) {
    problems.push_back(path + ": lies in no folder of layers.txt");
    return problems;
  }
  // A "*" folder is done here, so even an include that names no file goes unreported in it.
  if (rule->anything) return problems;
  const int from = IndexOf(rules, rule->folder);
  const std::string beside = path.substr(0, path.rfind('/') + 1);
  for (const Include& include : QuotedIncludes(text)) {
    const std::string where =
        path + ":" + std::to_string(include.line) + ": #include \"" + include.target + "\": ";
    std::string target = Normal(include.target);
    if (!exists(target)) {
      // Joining before normalising lets ".." climb out of the source's folder: "../b.h" in
      // "render/gl/a.cpp" becomes "render/b.h", a form RuleFor can match by prefix.
      target = Normal(beside + include.target);
      if (!exists(target)) {
        problems.push_back(where + "names no file (an include names a file by its path from the root)");
        continue;
      }
    }
    const FolderRule* reached = RuleFor(rules, target);
    if (reached == nullptr) {
      problems.push_back(where + "lies in no folder of layers.txt");
      continue;
    }
    // Comparing pointers works because both rules come from the same list. A subfolder with a line
    // of its own is a different rule, so its parent must name it to include from it.
    if (reached == rule || std::find(rule->mayInclude.begin(), rule->mayInclude.end(), reached->folder) !=
                               rule->mayInclude.end()) {
      continue;
    }
    // The direction only picks the wording; the include is already known to be forbidden.
    const bool up = IndexOf(rules, reached->folder) < from;
    const std::string rulePlace = " (layers.txt:" + std::to_string(rule->line) + ": " + rule->folder +
                                  " may include " + Allowed(*rule) + ")";
    if (up) {
      problems.push_back(where + "reaches up, from " + rule->folder + " (" + rule->layer + ") to " +
                         reached->folder + " (" + reached->layer + ")" + rulePlace);
    } else {
      problems.push_back(where + reached->folder + " is not among the folders " + rule->folder +
                         " may include" + rulePlace);
    }
  }
  return problems;
}

std::string Diagram(const Rules& rules) {
  size_t layerWidth = 0, folderWidth = 0;
  for (const FolderRule& rule : rules.folders) {
    layerWidth = std::max(layerWidth, rule.layer.size());
    folderWidth = std::max(folderWidth, rule.folder.size());
  }
  std::vector<std::string> rows;
  size_t width = 0;
  for (size_t i = 0; i < rules.folders.size(); ++i) {
    const FolderRule& rule = rules.folders[i];
    const bool first = i == 0 || rules.folders[i - 1].layer != rule.layer;
    // An empty row stands for a border. Real rows contain "-> ", so the two can't be confused.
    if (first && i > 0) rows.emplace_back();  // a band's border
    std::string row = (first ? rule.layer : "");
    row.resize(layerWidth + 2, ' ');
    row += rule.folder;
    // Pads to a fixed column: with widths 4 and 7, folders start at column 6 and arrows at 15,
    // counting from 0.
    row.resize(layerWidth + 2 + folderWidth + 2, ' ');
    row += "-> " + Allowed(rule);
    width = std::max(width, row.size());
    rows.push_back(std::move(row));
  }
  // Bands of one layer each, the top of the program first.
  const std::string rule(width + 2, '-');
  std::string picture = "+" + rule + "+\n";
  for (const std::string& row : rows) {
    if (row.empty()) {
      picture += "+" + rule + "+\n";
    } else {
      picture += "| " + row + std::string(width - row.size(), ' ') + " |\n";
    }
  }
  picture += "+" + rule + "+\n";
  return picture;
}

}  // namespace selv::layers

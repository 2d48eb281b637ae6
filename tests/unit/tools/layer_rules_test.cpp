#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tools/layers/LayerRules.h"

namespace selv::layers {
namespace {

// A small program: a tool, two sibling adapters (one sharing the other's
// services), an entry point, a window over render, and the port.
constexpr const char* kRules = R"(# layer  folder  may include
programs  tools/             *
adapters  backends/gtk/      backends/headless/ window/ platform/
adapters  backends/headless/ window/ platform/
entry     plugin/            window/ render/ platform/
window    window/            render/ platform/
render    render/            platform/
port      platform/
)";

// Stands in for the source tree when an include is looked up. docs/notes.h is here although no
// rule covers docs/, which gives the case of a file that exists but belongs to no layer.
const std::set<std::string> kFiles = {
    "tools/main.cpp",         "backends/gtk/Gtk.h", "backends/headless/Headless.h", "plugin/Plugin.h",
    "window/PluginWindow.h",  "window/Menu.h",      "render/Compositor.h",          "platform/Platform.h",
    "render/detail/Shades.h", "docs/notes.h",
};

// errors.front() is evaluated only when the expectation fails, because the macro skips the
// streamed part on success; on an empty vector it would be undefined.
Rules Parse(const char* text = kRules) {
  std::vector<std::string> errors;
  Rules rules = ParseRules(text, errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  return rules;
}

// Parses the table afresh on each call, so no case can affect another.
std::vector<std::string> Check(const std::string& path, const std::string& text) {
  return CheckSource(Parse(), path, text, [](const std::string& p) { return kFiles.count(p) > 0; });
}

TEST(LayerRules, IncludesThatPointDownToAllowedFoldersPass) {
  struct Case {
    const char* path;
    const char* include;
  };
  const Case cases[] = {
      {"window/PluginWindow.cpp", "window/Menu.h"},              // its own folder
      {"window/PluginWindow.cpp", "Menu.h"},                     // beside it
      {"window/PluginWindow.cpp", "render/Compositor.h"},        // a folder its line names
      {"window/PluginWindow.cpp", "render/detail/Shades.h"},     // below such a folder
      {"backends/gtk/Gtk.cpp", "backends/headless/Headless.h"},  // a sibling its line names
      {"plugin/Plugin.cpp", "platform/Platform.h"},
      {"tools/main.cpp", "backends/gtk/Gtk.h"},  // programs include anything
      {"tools/main.cpp", "no/such/file.h"},
  };
  for (const Case& c : cases) {
    // Comparing with an empty vector, rather than testing for emptiness, makes a failure print the
    // unexpected messages.
    EXPECT_EQ(Check(c.path, std::string("#include \"") + c.include + "\"\n"), std::vector<std::string>{})
        << c.path << " -> " << c.include;
  }
}

TEST(LayerRules, EachBrokenRuleNamesTheFileTheLineAndTheRule) {
  const std::string source =
      "// The compositor.\n"
      "#include \"render/Compositor.h\"\n"
      "\n"
      "#include <vector>\n"
      "#include \"window/PluginWindow.h\"\n"
      "  #  include \"plugin/Plugin.h\"  // and the entry point\n";
  // The whole list is compared, so the messages must come in source order.
  EXPECT_EQ(
      Check("render/Compositor.cpp", source),
      (std::vector<std::string>{
          "render/Compositor.cpp:5: #include \"window/PluginWindow.h\": reaches up, from render/ (render) to "
          "window/ (window) (layers.txt:7: render/ may include platform/)",
          "render/Compositor.cpp:6: #include \"plugin/Plugin.h\": reaches up, from render/ (render) to "
          "plugin/ (entry) (layers.txt:7: render/ may include platform/)",
      }));
}

TEST(LayerRules, FoldersBelowButNotNamedSiblingsAndStrayFilesAreBroken) {
  struct Case {
    const char* path;
    const char* include;
    const char* problem;
  };
  const Case cases[] = {
      // Below, but not on the line: the adapter shows the window, not the renderer.
      {"backends/headless/Headless.cpp", "render/Compositor.h",
       "backends/headless/Headless.cpp:1: #include \"render/Compositor.h\": render/ is not among the folders "
       "backends/headless/ may include (layers.txt:4: backends/headless/ may include window/ platform/)"},
      // A sibling the line does not name.
      {"backends/headless/Headless.cpp", "backends/gtk/Gtk.h",
       "backends/headless/Headless.cpp:1: #include \"backends/gtk/Gtk.h\": reaches up, from "
       "backends/headless/ "
       "(adapters) to backends/gtk/ (adapters) (layers.txt:4: backends/headless/ may include window/ "
       "platform/)"},
      {"platform/Platform.cpp", "render/Compositor.h",
       "platform/Platform.cpp:1: #include \"render/Compositor.h\": reaches up, from platform/ (port) to "
       "render/ "
       "(render) (layers.txt:8: platform/ may include nothing)"},
      {"window/PluginWindow.cpp", "docs/notes.h",
       "window/PluginWindow.cpp:1: #include \"docs/notes.h\": lies in no folder of layers.txt"},
      {"window/PluginWindow.cpp", "Missing.h",
       "window/PluginWindow.cpp:1: #include \"Missing.h\": names no file (an include names a file by its "
       "path from "
       "the "
       "root)"},
      {"docs/notes.h", "window/PluginWindow.h", "docs/notes.h: lies in no folder of layers.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.path, std::string("#include \"") + c.include + "\"\n"),
              std::vector<std::string>{c.problem});
  }
}

TEST(LayerRules, QuotedIncludesOnlyFromDirectiveLines) {
  const std::vector<Include> found = QuotedIncludes(
      "#include \"a.h\"\n"
      "#include <b.h>\n"
      "// #include \"c.h\"\n"
      "const char* s = \"#include \\\"d.h\\\"\";\n"
      "\t# include\t\"e/f.h\"\n"
      "#include \"unterminated\n"
      "#import \"g.h\"\n");
  // Stops the test here on a wrong count, since the lines below index both elements.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].line, 1);
  EXPECT_EQ(found[0].target, "a.h");
  EXPECT_EQ(found[1].line, 5);
  EXPECT_EQ(found[1].target, "e/f.h");
}

// Each text must give exactly one error, so the bare "b" is not also reported as a folder without
// a line. A folder may not name itself; its own files are allowed without that.
TEST(LayerRules, RulesThatWouldLetAnIncludePointUpAreRejected) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"high high/ high/\n", "layers.txt:1: high/ may include high/, which is not below it"},
      {"high high/ gone/\n", "layers.txt:1: high/ may include gone/, which has no line"},
      {"a a/\na a/\n", "layers.txt:2: a/ has a line already"},
      {"a a\n", "layers.txt:1: not a rule (LAYER FOLDER/ [FOLDER/ ...] or LAYER FOLDER/ *)"},
      {"a a/ b\nb b/\n", "layers.txt:1: \"b\" is not a folder (a folder ends with /)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    ParseRules(c.text, errors);
    EXPECT_EQ(errors, std::vector<std::string>{c.error}) << c.text;
  }
  // A folder above the one that names it: the order of the lines is the
  // order of the layers.
  std::vector<std::string> errors;
  ParseRules("low  low/\nhigh high/ low/\n", errors);
  EXPECT_EQ(errors, std::vector<std::string>{"layers.txt:2: high/ may include low/, which is not below it"});
}

// A layer with several folders prints its name on the first row only. Columns take their widest
// entry: 5 for "floor", 6 for "tools/" and 13 for "-> lib/ base/", with two gaps of 2 and a space
// at each end, make the 30 dashes of the border.
TEST(LayerRules, TheDiagramDrawsOneBandALayerTopFirst) {
  EXPECT_EQ(Diagram(Parse("# the program\n"
                          "top   tools/  *\n"
                          "core  app/    lib/ base/\n"
                          "core  lib/    base/\n"
                          "floor base/\n")),
            "+------------------------------+\n"
            "| top    tools/  -> anything   |\n"
            "+------------------------------+\n"
            "| core   app/    -> lib/ base/ |\n"
            "|        lib/    -> base/      |\n"
            "+------------------------------+\n"
            "| floor  base/   -> nothing    |\n"
            "+------------------------------+\n");
}

}  // namespace
}  // namespace selv::layers

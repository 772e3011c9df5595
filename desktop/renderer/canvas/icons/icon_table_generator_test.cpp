// The icon table generator run as the build runs it (a real node process)
// over small fixture packages: good data gives the sorted table, data that
// breaks the reader's rules fails with one line naming the fault.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/system/testing/checkout_folder.hpp"
#include "base/text/format.hpp"

namespace florn::renderer::icons {
namespace FLORN_UNIT {

namespace fs = std::filesystem;

// `status` stays -1 when there is no exit code, and `table` stays empty when the generator leaves
// no output file.
struct GeneratorRun {
  int status = -1;
  std::string error;
  std::string table;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes one icon module per (name, nodes) and runs the generator over them.
GeneratorRun generate(const std::vector<std::pair<std::string, std::string>>& icons) {
  // One folder per process and run: tests run in parallel processes.
  static int runs = 0;
  const fs::path folder = fs::path(::testing::TempDir()) / fmt::format("icons_{}_{}", ::getpid(), runs++);
  // Clears what an earlier process with the same pid may have left behind.
  fs::remove_all(folder);
  fs::create_directories(folder / "icons");
  for (const auto& [name, nodes] : icons) {
    // The temporary stream closes at the end of this statement, so each module is complete on disk
    // before the generator starts. `nodes` goes in unescaped, as JavaScript source.
    std::ofstream(folder / "icons" / (name + ".mjs")) << "const Icon = " << nodes << ";\nexport { Icon as default };\n";
  }
  const fs::path script =
      fs::path(florn::base_testing::checkout_folder()) / "desktop/renderer/canvas/icons/lucide/make_icon_table.mjs";
  // The shell sends stderr to a file because `std::system` gives back only a status. The quotes
  // keep a path with spaces one argument.
  const std::string command = fmt::format("'{}' '{}' '{}' '{}' {} 2> '{}'", FLORN_NODE_PATH, script.string(),
                                          (folder / "icons").string(), (folder / "table.inc").string(), icons.size(),
                                          (folder / "error.txt").string());
  GeneratorRun run;
  const int raw = std::system(command.c_str());
  // `std::system` returns a wait status, in which exit code 1 typically reads 256, so the code has
  // to be unpacked. A shell ended by a signal has none and gives -1.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.error = slurp(folder / "error.txt");
  if (fs::exists(folder / "table.inc")) run.table = slurp(folder / "table.inc");
  fs::remove_all(folder);
  return run;
}

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

// The input is out of order and the searched text runs from the end of the `a-b` row into the
// start of `zed`, so it checks sorting and row separators together. The `fill` attribute must be
// gone from the output.
TEST(IconTableGenerator, WritesTheSortedTable) {
  const GeneratorRun run = generate({{"zed", R"([["path", { d: "M1 1h2" }]])"},
                            {"a-b", R"([["circle", { cx: "12", cy: "12", r: "3", fill: "currentColor" }]])"}});
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_NE(run.table.find("{\"a-b\", \"<circle cx=\\\"12\\\" cy=\\\"12\\\" r=\\\"3\\\"/>\"},\n{\"zed\""),
            std::string::npos)
      << run.table;
}

TEST(IconTableGenerator, FailsOnDataTheReaderCannotTake) {
  struct Case {
    std::string nodes;
    std::string error;
  };
  // The 820 digits alone pass the 808-byte limit, whatever the element around them adds.
  const std::string long_path(820, '1');
  const std::vector<Case> cases = {
      {R"([["g", { }]])", "icon table: bad: unsupported element \"g\"\n"},
      {R"([["path", { d: "M1 1", stroke: "red" }]])", "icon table: bad: attribute \"stroke\" on path\n"},
      {R"([["rect", { x: "1", y: "1", width: "2" }]])", "icon table: bad: rect without \"height\"\n"},
      {R"([["line", { x1: "1", y1: "1", x2: "30", y2: "2" }]])", "icon table: bad: line x2 outside the 24-unit box\n"},
      {R"([["path", { d: "a\"b" }]])", "icon table: bad: unsafe value in path d\n"},
      {"[[\"path\", { d: \"M" + long_path + "\" }]]", "icon table: bad: markup longer than 808 bytes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const GeneratorRun run = generate({{"bad", c.nodes}});
    EXPECT_EQ(run.status, 1);
    // The whole of stderr is compared, so an extra line or a stack trace fails the case too.
    EXPECT_EQ(run.error, c.error);
    EXPECT_TRUE(run.table.empty()) << "nothing half-written";
  }
}

}  // namespace
}  // namespace florn::renderer::icons

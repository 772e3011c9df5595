#include "mcp/testing/differential.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "mcp/params/refine.hpp"
#include "mcp/params/validate.hpp"

extern char** environ;

namespace florn::mcp::testing {

namespace {

namespace fs = std::filesystem;

constexpr const char* kClientDir = FLORN_MCP_CLIENT_DIR;

// A private folder removed with its contents.
class TempFolder {
 public:
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/florn-mcp-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs node on the case generator with its output in files; returns the
// exit status (-1 when it did not exit normally).
int run_generator(const fs::path& schemas, const fs::path& out, const fs::path& err, std::uint64_t seed,
                  int rounds) {
  const std::string script = std::string(kClientDir) + "/schema_cases.mjs";
  const std::string seed_text = std::to_string(seed);
  const std::string rounds_text = std::to_string(rounds);
  const std::string schemas_text = schemas.string();
  const char* argv[] = {"node", script.c_str(), schemas_text.c_str(), seed_text.c_str(), rounds_text.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, kClientDir);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "node", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool has_label(const json::Value& labels, std::string_view wanted) {
  return std::any_of(labels.as_array().begin(), labels.as_array().end(),
                     [&](const json::Value& label) { return label.as_string() == wanted; });
}

// The tolerated class a disagreement belongs to, or nothing.
std::string tolerated_class(const json::Value& labels, bool refused_here, bool validation_refused) {
  static constexpr std::string_view kRefusedHere[] = {"safe-int", "utf16-length"};
  static constexpr std::string_view kAcceptedHere[] = {"other-pattern", "const-outside-tag", "first-fit-union",
                                                       "no-properties", "utf16-length"};
  if (refused_here) {
    if (!validation_refused) return "refinement";
    for (std::string_view label : kRefusedHere) {
      if (has_label(labels, label)) return std::string(label);
    }
    return {};
  }
  for (std::string_view label : kAcceptedHere) {
    if (has_label(labels, label)) return std::string(label);
  }
  return {};
}

}  // namespace

std::expected<json::Value, std::string> generate_cases(const std::vector<ToolSchema>& schemas, std::uint64_t seed,
                                                       int rounds) {
  if (!fs::exists(fs::path(kClientDir) / "node_modules" / "ajv")) {
    return std::unexpected(fmt::format("the npm test folder is not installed: run `npm ci` in {}", kClientDir));
  }
  std::vector<json::Value::Member> members;
  for (const ToolSchema& entry : schemas) members.push_back({entry.tool, *entry.schema});
  const TempFolder folder;
  const fs::path input = folder.path() / "schemas.json";
  std::ofstream(input, std::ios::binary) << json::to_text(json::Value::object(std::move(members)));
  const fs::path output = folder.path() / "cases.json";
  const fs::path errors = folder.path() / "errors.txt";
  const int status = run_generator(input, output, errors, seed, rounds);
  if (status != 0) return std::unexpected(fmt::format("the case generator exited with {}: {}", status, read_file(errors)));
  auto cases = json::parse(read_file(output));
  if (!cases) return std::unexpected("the case generator wrote no JSON: " + cases.error().message());
  return std::move(*cases);
}

DifferentialReport run_differential(const std::vector<ToolSchema>& schemas, std::uint64_t seed, int rounds) {
  DifferentialReport report;
  auto cases = generate_cases(schemas, seed, rounds);
  if (!cases) {
    report.failure = std::move(cases.error());
    return report;
  }
  std::map<std::string, const json::Value*> by_tool;
  for (const ToolSchema& entry : schemas) by_tool[entry.tool] = entry.schema.get();
  for (const json::Value& item : cases->as_array()) {
    ++report.cases;
    const std::string& tool = item.find("tool")->as_string();
    const json::Value& value = *item.find("value");
    const json::Value& labels = *item.find("labels");
    const bool accepted_by_ajv = item.find("valid")->as_bool();
    params::Messages lines;
    params::validate(*by_tool.at(tool), value, "", lines);
    const bool validation_refused = !lines.empty();
    params::refine(tool, value, lines);
    const bool refused_here = !lines.empty();
    if (refused_here != accepted_by_ajv) continue;
    const std::string tolerated = tolerated_class(labels, refused_here, validation_refused);
    if (!tolerated.empty()) {
      ++report.tolerated[tolerated];
      continue;
    }
    std::string joined;
    for (const std::string& line : lines) joined += "\n" + line;
    report.mismatches.push_back(fmt::format("{} {} {}: {} here, {} by ajv{}", tool, json::to_text(labels),
                                            json::to_text(value), refused_here ? "refused" : "accepted",
                                            accepted_by_ajv ? "accepted" : "refused", joined));
  }
  return report;
}

}  // namespace florn::mcp::testing

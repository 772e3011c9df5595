/*
 * Sets the verdicts of ajv, run in a Node.js child process, against those of validate and refine
 * in this process. Data crosses over in files: run_script writes the input into a temporary
 * folder, run_node starts the script with its output redirected, and the result is parsed as JSON.
 * The two public script calls share that path, and run_differential sorts each disagreement into a
 * tolerated class or a mismatch. A failed script comes back as text, while a temporary folder that
 * cannot be created throws.
 */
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

#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "mcp/testing/client_folder.hpp"
#include "mcp/params/refine.hpp"
#include "mcp/params/validate.hpp"

// Handed to the child so that it inherits this process's environment. POSIX has programs declare
// this variable themselves.
extern char** environ;

namespace florn::mcp::testing {

namespace {

namespace fs = std::filesystem;

// A private folder removed with its contents.
class TempFolder {
 public:
  TempFolder() {
    // A TMPDIR that is set but empty counts as unset.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/florn-mcp-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and the path is taken from
    // pattern only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
  }
  ~TempFolder() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would remove the same folder a second time, possibly while the other object still uses
  // it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A file that cannot be opened reads as an empty string, not as an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs node on `script` of the npm folder with `args`, its output in files;
// returns the exit status (-1 when it did not exit normally).
int run_node(std::string_view script, const std::vector<std::string>& args, const fs::path& out,
             const fs::path& err) {
  const std::string path = std::string(client_folder()) + "/" + std::string(script);
  // The array borrows its pointers from path and args, which must stay unchanged until the spawn.
  // The closing null marks its end.
  std::vector<const char*> argv = {"node", path.c_str()};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Output goes to files, not pipes, so the child cannot block on a full pipe while this process
  // sits in waitpid.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the order added, so the output files are opened before the child changes
  // its working folder.
  posix_spawn_file_actions_addchdir_np(&actions, client_folder());
  pid_t pid = 0;
  // Searches PATH for node and returns the error number directly instead of setting errno.
  const int spawned = posix_spawnp(&pid, "node", &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait, in which case it is simply repeated.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::expected<void, std::string> client_installed() {
  std::string missing = client_packages_missing();
  if (missing.empty()) return {};
  return std::unexpected(std::move(missing));
}

// Runs `script` on `input` written to a file; returns its output as JSON.
std::expected<json::Value, std::string> run_script(std::string_view script, const json::Value& input,
                                                   std::vector<std::string> more_args = {}) {
  // Checked first, so that missing packages are reported with the install command and not as a
  // script error.
  if (auto installed = client_installed(); !installed) return std::unexpected(std::move(installed.error()));
  const TempFolder folder;
  const fs::path in = folder.path() / "input.json";
  // The temporary stream closes at the end of this statement, so the whole input is on disk before
  // node starts.
  std::ofstream(in, std::ios::binary) << json::to_text(input);
  const fs::path output = folder.path() / "output.json";
  const fs::path errors = folder.path() / "errors.txt";
  // The input path always comes first. For the generator the seed and the number of rounds follow
  // it.
  more_args.insert(more_args.begin(), in.string());
  const int status = run_node(script, more_args, output, errors);
  if (status != 0) return std::unexpected(fmt::format("{} exited with {}: {}", script, status, read_file(errors)));
  auto parsed = json::parse(read_file(output));
  if (!parsed) return std::unexpected(fmt::format("{} wrote no JSON: {}", script, parsed.error().message()));
  return std::move(*parsed);
}

bool has_label(const json::Value& labels, std::string_view wanted) {
  return std::any_of(labels.as_array().begin(), labels.as_array().end(),
                     [&](const json::Value& label) { return label.as_string() == wanted; });
}

// The tolerated class a disagreement belongs to, or nothing.
std::string tolerated_class(const json::Value& labels, bool refused_here, bool validation_refused) {
  // utf16-length is in both lists because the difference goes either way. A character outside the
  // basic plane is two UTF-16 units but one code point: 200 of them exceed a maximum of 256 here,
  // and a single one meets a minimum of 2 here.
  static constexpr std::string_view kRefusedHere[] = {"safe-int", "utf16-length"};
  static constexpr std::string_view kAcceptedHere[] = {"other-pattern", "const-outside-tag", "first-fit-union",
                                                       "no-properties", "utf16-length"};
  if (refused_here) {
    // Validation found nothing, so the refusal came from refine alone and no label is needed.
    if (!validation_refused) return "refinement";
    for (std::string_view label : kRefusedHere) {
      if (has_label(labels, label)) return std::string(label);
    }
    // An empty result means unexplained, which the caller records as a mismatch.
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
  json::Value::Object members;
  for (const ToolSchema& entry : schemas) members.push_back({entry.tool, *entry.schema});
  auto cases = run_script("schema_cases.mjs", json::Value::object(std::move(members)),
                          {std::to_string(seed), std::to_string(rounds)});
  if (!cases) return std::unexpected("the case generator failed: " + cases.error());
  return cases;
}

std::expected<AjvCheck, std::string> check_with_ajv(const std::vector<ToolSchema>& schemas,
                                                    const std::vector<ToolValue>& values) {
  json::Value::Object by_tool;
  for (const ToolSchema& entry : schemas) by_tool.push_back({entry.tool, *entry.schema});
  json::Value::Array listed;
  listed.reserve(values.size());
  for (const ToolValue& entry : values) {
    listed.push_back(json::Value::object({{"tool", json::Value::string(entry.tool)}, {"value", entry.value}}));
  }
  auto output = run_script("check_objects.mjs",
                           json::Value::object({{"schemas", json::Value::object(std::move(by_tool))},
                                                {"values", json::Value::array(std::move(listed))}}));
  if (!output) return std::unexpected(std::move(output.error()));
  AjvCheck check;
  // Both members are read without a null check, so the script must write compiled and faults on
  // each successful run.
  check.compiled = static_cast<std::size_t>(output->find("compiled")->as_unsigned());
  for (const json::Value& fault : output->find("faults")->as_array()) check.faults.emplace_back(fault.as_string());
  return check;
}

DifferentialReport run_differential(const std::vector<ToolSchema>& schemas, std::uint64_t seed, int rounds) {
  DifferentialReport report;
  auto cases = generate_cases(schemas, seed, rounds);
  if (!cases) {
    // The counts stay at zero in this case, so failure has to be looked at before an empty
    // mismatch list means anything.
    report.failure = std::move(cases.error());
    return report;
  }
  std::map<std::string, const json::Value*> by_tool;
  // Raw pointers are enough, as schemas outlives the map.
  for (const ToolSchema& entry : schemas) by_tool[entry.tool] = entry.schema.get();
  for (const json::Value& item : cases->as_array()) {
    ++report.cases;
    const std::string tool(item.find("tool")->as_string());
    const json::Value& value = *item.find("value");
    const json::Value& labels = *item.find("labels");
    const bool accepted_by_ajv = item.find("valid")->as_bool();
    params::Messages lines;
    params::validate(*by_tool.at(tool), value, "", lines);
    // Taken before refine appends to the same list, since afterwards the two sources of lines
    // cannot be told apart.
    const bool validation_refused = !lines.empty();
    params::refine(tool, value, lines);
    const bool refused_here = !lines.empty();
    // The flags have opposite senses, so unequal means agreement: accepted by both is false and
    // true. Refused here but accepted by ajv is true and true, and goes on to be classified.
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

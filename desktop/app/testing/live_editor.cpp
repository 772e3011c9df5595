/*
 * Starts the built editor as a child process on a private X display and drives it from two sides:
 * typed requests over a loopback control socket, and pointer and key input made by xdotool. The
 * fixture makes a temporary folder, a display and a port first; test packages are then saved under
 * the project root, the editor is launched, and a Control connects with the token the editor
 * wrote. What happened is read back from the child's output file, from control replies and from
 * window pixels, mostly by polling against a deadline, since the editor works in its own time. To
 * know where to click, several helpers lay out the same interface in the test process and take the
 * boxes from there.
 */
#include "app/testing/live_editor.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <thread>

#include "app/testing/built_paths.hpp"
#include "application/raster/decode.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "base/text/format.hpp"
#include "domain/scene/text_payload.hpp"
#include "editor/agent/agent_port.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "infrastructure/format/testing/document_maker.hpp"
#include "infrastructure/storage/asset_store.hpp"
#include "infrastructure/storage/testing/raw_zip.hpp"
#include "infrastructure/storage/testing/test_processes_and_assets.hpp"
#include "infrastructure/storage/zip_container.hpp"
#include "mcp/testing/client_folder.hpp"
#include "protocol/control/conversation.hpp"
#include "protocol/control/forward.hpp"
#include "protocol/testing/loopback.hpp"
#include "protocol/wire/escape.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/passes/text/measure.hpp"
#include "shell/testing/child_process.hpp"
#include "ui/bands/model_menu/model_menu.hpp"
#include "ui/bands/welcome/welcome.hpp"
#include "ui/roles.hpp"
#include "ui/testing/fixed_advance_measure.hpp"

// Handed to the children of `run`, which so inherit this process's whole environment, DISPLAY for
// xdotool among it. The editor gets the list from `environment()` instead.
extern char** environ;

namespace florn::app::testing {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- helpers

std::uint64_t resident_kib(pid_t pid) {
  // A pid that has gone leaves nothing to open: the loop then reads no line and the result is 0.
  std::ifstream status(fmt::format("/proc/{}/status", pid));
  std::string line;
  while (std::getline(status, line)) {
    // The line reads like "VmRSS:    1234 kB". Six characters in, strtoull skips the blanks and
    // stops before the unit, giving 1234.
    if (line.rfind("VmRSS:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// Reads the whole file unchanged, line ends included. A file that can't be opened gives an empty
// string, so callers can't tell it from an empty file.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a program to its end and returns its exit code, or -1 when it could not start or was ended
// by a signal. Because it waits, successive xdotool calls take effect in the order they are made.
int run(const std::vector<std::string>& arguments) {
  // The spawn call wants writable `char*`, so the arguments are copied. The pointers in `argv`
  // point into this copy, which must not grow or change until the call is made.
  std::vector<std::string> args = arguments;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Returns what a shell command printed. Its exit status is dropped, so a command that failed
// silently and one that found nothing both give an empty string, which the window searches take as
// "not yet".
std::string capture(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  ::pclose(pipe);
  return out;
}

// Asks the editor what is selected. An empty list stands for nothing selected as well as for a
// refused or unexpected reply, so polling callers simply go on asking.
std::vector<domain::NodeId> Control::selected() {
  std::vector<domain::NodeId> nodes;
  const protocol::Reply reply = ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Selection{}}}, false);
  const auto* state = std::get_if<protocol::Reply::State>(&reply.value);
  if (state == nullptr || state->events.empty()) return nodes;
  // The answer is looked for in the first event alone.
  if (const auto* picked = std::get_if<protocol::Event::Picked>(&state->events.front().value)) {
    for (const auto& row : picked->rows) nodes.push_back(row.handle);
  }
  return nodes;
}

// The marker for a reply that was no refusal is ordinary text, so callers can compare or search
// the result without a test first. It does not end in "; try again", which is what lets
// `ask_while_busy` stop on a served reply.
std::string refusal_of(const protocol::Reply& reply) {
  const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : "<not refused>";
}

// Makes the n-th request of a repeatable mixed run, with the flag `ask` takes for a mutating
// request. The remainder by 7 picks the kind and the quotient picks the node, so a round of seven
// stays on one node. With three nodes, n = 8 gives quotient 1 and remainder 1: a Move of the
// second node with a shift of 10. `nodes` must not be empty, as its size is a divisor.
std::pair<protocol::Request, bool> client_run_request(std::size_t n, const std::vector<domain::NodeId>& nodes) {
  const domain::NodeId& node = nodes[n / 7 % nodes.size()];
  // Alternates between 0 and 1 from round to round, so the Move and Fill of one round differ in
  // value from those of the round before.
  const float shift = static_cast<float>(n / 7 % 2);
  switch (n % 7) {
    case 0: return {{protocol::Edit{protocol::Edit::Rename{node, fmt::format("Renamed {}", n)}}}, true};
    case 1: return {{protocol::Edit{protocol::Edit::Move{node, shift * 10.0F, 0.0F}}}, true};
    case 2: return {{protocol::Edit{protocol::Edit::Fill{node, {{0.2F, 0.4F, shift, 1.0F}}}}}, true};
    // Undo and Redo come right after the three edits of the same round, so there is something of
    // this round to take back.
    case 3: return {{protocol::Edit{protocol::Edit::Undo{}}}, true};
    case 4: return {{protocol::Edit{protocol::Edit::Redo{}}}, true};
    case 5: return {{protocol::ReadRequest{protocol::ReadRequest::ProjectInfo{}}}, false};
    default: return {{protocol::ReadRequest{protocol::ReadRequest::Capabilities{}}}, false};
  }
}

// Looks through each scene's tree from its root and stops at the first exact match; case counts.
bool has_node_named(const domain::Document& document, const std::string& name) {
  for (const auto& scene : document.scenes()) {
    for (const auto& id : scene.subtree(scene.root())) {
      if (scene.node(id)->name == name) return true;
    }
  }
  return false;
}

// ----------------------------------------------------------- the process

EditorProcess::EditorProcess(const fs::path& folder, const std::vector<std::string>& env, const std::string& tag,
                             std::vector<std::string> program)
    : out_(folder / (tag + ".out")) {
  // Both file names come from the tag, so two processes in one folder need different tags to keep
  // their output apart.
  shell::testing::ChildSetup setup;
  setup.out = out_;
  setup.err = folder / (tag + ".err");
  // No program given means the built editor; a test may pass another one with its own arguments.
  if (program.empty()) program.emplace_back(florn_executable());
  pid_ = shell::testing::start_child(program, env, setup);
  // A failed start is recorded without ending the constructor. The object then holds a pid that is
  // not positive, which `kill`, `wait_exit` and the destructor leave alone.
  EXPECT_GT(pid_, 0) << program.front() << " could not be started";
}

EditorProcess::~EditorProcess() {
  // A process that a test already killed or waited for has pid -1 here, so it is not signalled a
  // second time.
  if (pid_ > 0) kill(SIGKILL);
}

// Read afresh on each call, because the child goes on writing to the file.
std::string EditorProcess::output() const { return slurp(out_); }

// Counts matches that don't overlap: "aa" is found twice in "aaaa". `text` must not be empty,
// since the search moves on by its length.
std::size_t EditorProcess::log_count(const std::string& text) const {
  const std::string log = output();
  std::size_t found = 0;
  for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++found;
  return found;
}

// Waits until the text stands in the log at least `times` times. The count is tested before the
// clock, so even a patience of zero looks once. Use it for lines that may already be there from an
// earlier action.
bool EditorProcess::wait_for_log_count(const std::string& text, std::size_t times, Clock::duration patience) const {
  const auto deadline = Clock::now() + patience;
  while (true) {
    if (log_count(text) >= times) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Text written at any time since the process started counts, also before this call. For a line
// that can repeat, take a count first and use `wait_for_log_count`.
bool EditorProcess::wait_for_log(const std::string& text, Clock::duration patience) const {
  const auto deadline = Clock::now() + patience;
  while (Clock::now() < deadline) {
    if (output().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Waits for the process to show a window and returns its X id, or 0 when the patience runs out.
std::uint64_t EditorProcess::window(Clock::duration patience) const {
  const auto deadline = Clock::now() + patience;
  while (Clock::now() < deadline) {
    const std::string windows = capture(fmt::format("xdotool search --pid {} 2>/dev/null", pid_));
    // xdotool prints one decimal id to a line. The number ends at the first line break, so with
    // several windows the first listed is taken.
    if (!windows.empty()) return std::strtoull(windows.c_str(), nullptr, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return 0;
}

// Like `window`, for a process with more than one window. The title is put into a regular
// expression within single quotes, so characters special to either need care.
std::uint64_t EditorProcess::window_named(const std::string& title, Clock::duration patience) const {
  const auto deadline = Clock::now() + patience;
  while (Clock::now() < deadline) {
    // Without --all, xdotool takes a window that meets either condition; with it, pid and name
    // must both fit. The anchors ask for the whole title, so "Export" does not find "Export
    // settings".
    const std::string windows =
        capture(fmt::format("xdotool search --all --pid {} --name '^{}$' 2>/dev/null", pid_, title));
    if (!windows.empty()) return std::strtoull(windows.c_str(), nullptr, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return 0;
}

// Sends the signal and then blocks until the process has ended, so the signal has to be one that
// ends it. A stop signal would leave the wait hanging; `while_busy` sends those itself.
void EditorProcess::kill(int signal) {
  // Never -1: as root that would signal every process.
  if (pid_ <= 0) return;
  ::kill(pid_, signal);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // Once waited for, the number may be given to another process, so it is forgotten at once.
  pid_ = -1;
}

// Waits for the process to end by itself. The result is its exit code, or 128 plus the signal
// number as shells report it: SIGKILL (9) gives 137. Nothing is returned when it still runs at the
// deadline, and it is then left running.
std::optional<int> EditorProcess::wait_exit(Clock::duration patience) {
  const auto deadline = Clock::now() + patience;
  while (pid_ > 0) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The wait has reaped the child, so the destructor must find nothing to kill.
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Reached when the process had already been reaped or never started.
  return std::nullopt;
}

// --------------------------------------------------------------- control

Control::Control(std::uint16_t port, const std::string& token, bool omnibar)
    : port_(port), token_(token), omnibar_(omnibar), reader_(-1) {
  // The handshake is done before the constructor returns. The reader starts on no descriptor and
  // gets a real one there.
  connect();
}

// Opens a socket, greets with the token and reads the answer, again and again while the editor
// still holds another controller. `ask_patiently` calls it too, to replace a connection. The
// fields are parted by the byte 0x1f; the literal is split after it because a hex escape takes in
// each hex digit that follows, so the "1" would be read as part of it.
void Control::connect() {
  // A controller that a test closed just before is let go when the editor's
  // connection thread reads its end, which may come after this connection's
  // greeting: the editor then refuses this one, and it connects again.
  const std::string greeting = "auth\x1f" "1\x1f" + token_ + (omnibar_ ? "\x1fomnibar\n" : "\n");
  const std::string busy = "no\x1f" + std::string(protocol::control::kAnotherController);
  const auto deadline = Clock::now() + kPatience;
  for (;;) {
    // From the second turn on, and on a reconnect, this lets go of the previous socket.
    if (fd_ >= 0) ::close(fd_);
    fd_ = protocol::connect_loopback(port_, std::chrono::seconds(60));
    // The reader is tied to one descriptor, so a new socket needs a new reader; bytes left from
    // the old connection go with the old one.
    reader_ = protocol::control::LineReader(fd_);
    EXPECT_GE(fd_, 0);
    send(greeting);
    const std::string answer = line();
    // Only the "another controller" answer is worth a retry. A different answer ends the loop at
    // once, and whatever is not "ok" is recorded as a failure.
    if (answer != busy || Clock::now() >= deadline) {
      EXPECT_EQ(answer, "ok");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

Control::~Control() { ::close(fd_); }

// A mutating request carries the project version last seen on this Control; a read carries none.
// `ask_with` lets a test send a version of its own choice.
protocol::Reply Control::ask(const protocol::Request& request, bool mutate) {
  return ask_with(request, mutate ? version_ : std::optional<protocol::ProjectVersion>());
}

// One exchange: the request is encoded, escaped so that it fits on one line, and sent; then
// exactly one line is read as its answer. Requests must not overlap, since answers are matched to
// them by order alone.
protocol::Reply Control::ask_with(const protocol::Request& request,
                                  const std::optional<protocol::ProjectVersion>& version) {
  const auto encoded = protocol::encode_control_request(request, version);
  EXPECT_TRUE(encoded);
  send(protocol::escape_line(*encoded) + "\n");
  const std::string text = line();
  const auto result = protocol::decode_control_result(protocol::unescape_line(text));
  // A versioned result moves `version_` forward, so the next mutating request is based on what
  // this answer showed. A plain result leaves it as it was.
  if (const auto* versioned = std::get_if<protocol::ControlResult::Versioned>(&result.value)) {
    version_ = versioned->version;
    return versioned->reply;
  }
  if (const auto* plain = std::get_if<protocol::ControlResult::Plain>(&result.value)) return plain->reply;
  // An undecodable answer becomes a refusal that quotes the raw line, so callers deal with one
  // type and a failing test prints what came.
  return protocol::Reply::refused("<unreadable: " + text + ">");
}

// Repeats the request on any refusal until it is served or the patience is used up, then returns
// the last refusal. This suits requests sent while the editor is still starting; a request that is
// rightly refused takes the full wait.
protocol::Reply Control::ask_until_served(const protocol::Request& request, bool mutate) {
  const auto deadline = Clock::now() + kPatience;
  // Comes back only if the loop never gets a turn.
  protocol::Reply reply = protocol::Reply::refused("<not asked>");
  while (Clock::now() < deadline) {
    (void)ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::ProjectInfo{}}}, false);
    // The project read just before lets a versioned answer refresh `version_`, so a mutating
    // request is not sent again with the version that was refused.
    reply = ask(request, mutate);
    if (!std::holds_alternative<protocol::Reply::Refused>(reply.value)) return reply;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return reply;
}

// Repeats only while the refusal says so in its ending, and hands other refusals back at once.
// That makes it fit for tests that expect a particular refusal.
protocol::Reply Control::ask_while_busy(const protocol::Request& request, bool mutate) {
  const auto deadline = Clock::now() + kPatience;
  protocol::Reply reply = ask(request, mutate);
  // The clock is read after the reply, so the request is made at least once.
  while (refusal_of(reply).ends_with("; try again") && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    (void)ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::ProjectInfo{}}}, false);
    reply = ask(request, mutate);
  }
  return reply;
}

// Sends a request through an editor that may answer too late. For `kNoAnswer` it is sent again on
// the same connection. For `kUnknownOutcome` the edit may or may not have been made, so it
// reconnects and compares revisions before sending again, lest the edit be made twice. `late` is
// added to, not reset, so a caller can total it over many requests.
protocol::Reply Control::ask_patiently(const protocol::Request& request, bool mutate, std::size_t& late) {
  const auto deadline = Clock::now() + kPatience;
  for (;;) {
    // Copied before asking, because `ask_with` overwrites `version_` as soon as a versioned answer
    // arrives.
    const std::optional<protocol::ProjectVersion> sent = mutate ? version_ : std::nullopt;
    protocol::Reply reply = ask(request, mutate);
    const std::string refusal = refusal_of(reply);
    const bool withdrawn = refusal == protocol::control::kNoAnswer;
    const bool unknown = refusal == protocol::control::kUnknownOutcome;
    if ((!withdrawn && !unknown) || Clock::now() >= deadline) return reply;
    ++late;
    if (!unknown) continue;
    connect();
    protocol::Reply reread = ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::ProjectInfo{}}}, false);
    // Sent at revision 7 and read back at 8: the edit went in, and the read's reply is returned in
    // place of the edit's own. Still 7: the loop sends it again. A read has no sent version, so it
    // is simply repeated.
    if (sent && version_ && version_->revision != sent->revision) return reread;
  }
}

// The fatal check ends only this function; the caller goes on and reads its line.
void Control::send(const std::string& bytes) { ASSERT_TRUE(protocol::control::write_all(fd_, bytes)); }

std::string Control::line() {
  // A line may be up to 64 MiB (2 to the 26th bytes). Whatever the reader gives other than a line,
  // such as the end of the connection, turns into the text "<eof>".
  auto read = reader_.read_line_limited(std::size_t{1} << 26);
  if (auto* text = std::get_if<std::string>(&read)) return std::move(*text);
  return "<eof>";
}

// --------------------------------------------------------------- fixture

void LiveEditor::SetUp() {
  // Tells a machine without the display server, where the test is skipped, from a server that
  // would not start, where it fails.
  bool missing = false;
  auto server = shell::testing::Xvfb::start(missing, screen_, placement_.display);
  if (missing) GTEST_SKIP() << server.error();
  ASSERT_TRUE(server.has_value()) << server.error();
  server_ = std::move(*server);
  // Lavapipe is Mesa's software Vulkan driver, so no graphics card is needed. It is chosen before
  // a launch because `environment()` hands on VK_DRIVER_FILES as it stands then.
  gpu::testing::use_lavapipe();
  // mkdtemp replaces the six X in the string itself, so it has to be writable. `folder_` is set
  // only after that worked, which keeps `TearDown` from deleting a folder that was never made.
  std::string pattern = (fs::temp_directory_path() / "florn-e2e-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  for (const fs::path& sub : {home(), folder_ / "data", folder_ / "config", cache(), root()}) {
    fs::create_directories(sub);
  }
  // Chosen once for a test, so an editor launched again in the same test is given the same port.
  port_ = protocol::free_loopback_port(placement_.ports);
  ASSERT_NE(port_, 0) << "no free control port in the range given";
}

void LiveEditor::TearDown() {
  // GoogleTest calls this after a skipped or failed `SetUp` too, when `folder_` may still be
  // empty. Files that can't be removed are no reason to fail the test.
  std::error_code ignored;
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

// Built from nothing instead of copied from this process, so a developer's own settings, projects
// and recovery files stay out of the test. The data, config and cache folders point into the
// temporary folder.
std::vector<std::string> LiveEditor::environment() const {
  // PATH must stay the first entry: `run_client_script` replaces the front one.
  std::vector<std::string> env = {"PATH=/usr/bin:/bin",
                                  "HOME=" + home().string(),
                                  "XDG_DATA_HOME=" + (folder_ / "data").string(),
                                  "XDG_CONFIG_HOME=" + (folder_ / "config").string(),
                                  "XDG_CACHE_HOME=" + cache().string(),
                                  "FLORN_RECOVERY_DIR=" + recovery().string(),
                                  "FLORN_PROJECT_ROOTS=" + root().string(),
                                  fmt::format("FLORN_CONTROL_PORT={}", port_),
                                  "FLORN_CONTROL_TOKEN_FILE=" + (folder_ / "control.token").string(),
                                  // A person's session speaks UTF-8.
                                  "LANG=C.UTF-8",
                                  std::string(kNoSessionBus),
                                  "NO_COLOR=1"};
  // Taken over from this process when set. One that is unset is left out altogether, not passed as
  // an empty value.
  for (const char* name :
       {"DISPLAY", "VK_DRIVER_FILES", "MESA_SHADER_CACHE_DIR", "XDG_RUNTIME_DIR", "FONTCONFIG_FILE"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

// Extra settings are applied in order, so of two with the same name the later one stays.
std::unique_ptr<EditorProcess> LiveEditor::launch(const std::string& tag, const std::vector<std::string>& extra) const {
  std::vector<std::string> env = environment();
  // An extra setting replaces the fixture's own of that name: the program
  // would read the first one.
  for (const std::string& setting : extra) {
    // Without a name there is nothing to replace (an empty one would match
    // every setting).
    if (const std::size_t equals = setting.find('='); equals != std::string::npos && equals > 0) {
      // The name keeps its "=", so "LANG=C" replaces "LANG=C.UTF-8" but would leave an entry
      // "LANGUAGE=..." in place.
      const std::string name = setting.substr(0, equals + 1);
      std::erase_if(env, [&](const std::string& entry) { return entry.starts_with(name); });
    }
    env.push_back(setting);
  }
  return std::make_unique<EditorProcess>(folder_, env, tag);
}

// Waits for the editor to have written its token, which a Control needs for its greeting.
bool LiveEditor::wait_for_token(Clock::duration patience) const {
  const auto deadline = Clock::now() + patience;
  while (Clock::now() < deadline) {
    std::error_code error;
    // The full size is 65 bytes, the 64 that `token()` keeps and one more. Waiting for the size
    // and not for the file alone means a half-written token is not read. While there is no file,
    // `error` is set and the wait goes on.
    if (fs::file_size(folder_ / "control.token", error) == 65 && !error) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Runs a Node script of the client folder to its end. There are three outcomes: packages missing,
// flagged so the test can tell it from a failure; Node not started, with the reason in `err`; or a
// finished run with its status and both outputs.
ScriptRun LiveEditor::run_client_script(const std::string& script, const std::vector<std::string>& arguments) const {
  ScriptRun outcome;
  const fs::path client = mcp::testing::client_folder();
  // Holds the reason when packages are missing and is empty when they are there.
  outcome.err = mcp::testing::client_packages_missing();
  if (!outcome.err.empty()) {
    outcome.client_missing = true;
    return outcome;
  }
  // The script sees the editor's path as its first argument and the test's own arguments after it.
  std::vector<std::string> args = {"node", (client / script).string(), florn_executable()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  // Node itself is looked up on this process's PATH; the editor's
  // environment is passed on for the `Florn mcp` the script starts.
  std::vector<std::string> env = environment();
  if (const char* path = std::getenv("PATH")) env.front() = std::string("PATH=") + path;
  // Counts over the whole test process, so several scripts run in one test each keep their own
  // output files.
  static int runs = 0;
  shell::testing::ChildSetup setup;
  setup.out = folder_ / fmt::format("client-{}.out", runs);
  // The count goes up here, after both files of this run have taken the same number.
  setup.err = folder_ / fmt::format("client-{}.err", runs++);
  setup.folder = client;
  const pid_t pid = shell::testing::start_child(args, env, setup);
  if (pid < 0) {
    outcome.err = "node could not be started";
    return outcome;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A script ended by a signal has no exit code and is reported as -1.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = slurp(setup.out);
  outcome.err = slurp(setup.err);
  return outcome;
}

// Reads and decodes a picture file. A missing file reaches the decoder as no bytes.
std::optional<application::images::DecodedImage> LiveEditor::decoded_file(const fs::path& path) {
  const std::string bytes = slurp(path);
  // The span only looks into `bytes`, which has to live until decoding is done.
  auto image = application::raster::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!image) return std::nullopt;
  return std::move(*image);
}

// Draws the first page of a PDF. At 72 dots per inch one PDF point becomes one pixel, so a page of
// 612 by 792 points gives a picture of that size and coordinates can be compared directly.
std::optional<application::images::DecodedImage> LiveEditor::pdf_page(const fs::path& pdf) const {
  static int pages = 0;
  const fs::path drawn = folder_ / fmt::format("pdf-page-{}", pages++);
  // With -singlefile, pdftoppm draws one page and adds no page number to the name, so the result
  // is the given name plus ".png".
  if (run({"pdftoppm", "-r", "72", "-png", "-singlefile", pdf.string(), drawn.string()}) != 0) return std::nullopt;
  return decoded_file(drawn.string() + ".png");
}

// Has Chromium draw a page to a PNG. Both "not installed" and "failed" return nothing; `missing`
// tells the two apart, so a test can skip on the first alone.
std::optional<application::images::DecodedImage> LiveEditor::browser_shot(const fs::path& page, int width, int height,
                                                                         bool& missing) const {
  missing = std::system("command -v chromium > /dev/null 2>&1") != 0;
  if (missing) return std::nullopt;
  static int shots = 0;
  const fs::path shot = folder_ / fmt::format("browser-{}.png", shots++);
  // Home, profile and log lie in the temporary folder and are removed with it. The scale factor of
  // 1 keeps one CSS pixel to one picture pixel. Paths stand in single quotes and so must not
  // contain one.
  const std::string command = fmt::format(
      "HOME='{0}' chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --force-device-scale-factor=1 "
      "--user-data-dir='{0}/chromium-profile' --window-size={3},{4} --screenshot='{1}' 'file://{2}' "
      "> '{0}/chromium.log' 2>&1",
      folder_.string(), shot.string(), page.string(), width, height);
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return decoded_file(shot);
}

// Saves a page with a single blue box and returns the document, whose node ids a test can then use
// in requests.
domain::Document LiveEditor::save_box_package(const std::string& relative) const {
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Frame rectangle = domain::Frame::with_size(200, 200);
  rectangle.fill = domain::Paint::one({0.2F, 0.4F, 0.9F, 1.0F});
  domain::Node box = renderer::scene_draw::new_node_owned_name("Box", domain::NodeData{rectangle});
  // Half the box's size back on each axis, so it lies centred on the origin, from -100 to 100.
  box.transform.translation = {-100.0F, -100.0F, 0.0F};
  EXPECT_TRUE(scene.insert(scene.root(), std::move(box), 0).has_value());
  document.add_scene(std::move(scene));
  // There are no pictures in this document, hence no asset source.
  EXPECT_TRUE(store()->save(at(relative), document, nullptr));
  return document;
}

// Saves `count` grey squares, a simple way to a page of any size. Their names, "F0" onwards,
// follow the order in which they are inserted.
domain::Document LiveEditor::save_page_package(const std::string& relative, std::size_t count) const {
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  for (std::size_t i = 0; i < count; ++i) {
    domain::Frame frame = domain::Frame::with_size(40, 40);
    frame.fill = domain::Paint::one({0.5F, 0.5F, 0.5F, 1.0F});
    domain::Node node = renderer::scene_draw::new_node_owned_name(fmt::format("F{}", i), domain::NodeData{frame});
    // Rows of 100 at a step of 50, which leaves gaps of 10 between squares of 40. Square 205 is
    // column 5 of row 2 and lies at (250, 100).
    node.transform.translation = {static_cast<float>(i % 100) * 50.0F, static_cast<float>(i / 100) * 50.0F, 0.0F};
    // The largest index asks for the last place, so the children stay in the order of `i`.
    EXPECT_TRUE(scene.insert(scene.root(), std::move(node), std::numeric_limits<std::uint64_t>::max()).has_value());
  }
  document.add_scene(std::move(scene));
  EXPECT_TRUE(store()->save(at(relative), document, nullptr));
  return document;
}

namespace {

// `bytes` bytes of words ("word 17 ") cut to the length; ASCII, so any cut
// ends on a character.
std::string words_of(std::size_t bytes) {
  // For 10 bytes the loop adds "word 0 " (7) and "word 1 " (14 in all), and the cut leaves "word 0
  // wor".
  std::string out;
  // The last piece may run past the length before the cut; the 16 spare bytes hold that without
  // another allocation.
  out.reserve(bytes + 16);
  for (std::size_t k = 0; out.size() < bytes; ++k) fmt::format_to(std::back_inserter(out), "word {} ", k);
  out.resize(bytes);
  return out;
}

}  // namespace

// Saves a frame whose name has `name_bytes` bytes and, unless `text_bytes` is 0, a text node of
// that length inside it. It serves tests of how long strings travel through the editor.
domain::Document LiveEditor::save_long_text_package(const std::string& relative, std::size_t name_bytes,
                                                    std::size_t text_bytes) const {
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Frame card = domain::Frame::with_size(400, 300);
  card.fill = domain::Paint::one({0.9F, 0.9F, 0.9F, 1.0F});
  domain::Node frame = renderer::scene_draw::new_node_owned_name(words_of(name_bytes), domain::NodeData{card});
  frame.transform.translation = {-200.0F, -150.0F, 0.0F};
  // Kept before the node is moved into the scene, since the text below needs it as its parent.
  const domain::NodeId frame_id = frame.id;
  EXPECT_TRUE(scene.insert(scene.root(), std::move(frame), 0).has_value());
  if (text_bytes > 0) {
    const std::string content = words_of(text_bytes);
    domain::NodeData data = renderer::scene_draw::single_span_text("", "Inter", 14.0F);
    auto& text = *data.get_if<domain::Text>();
    // The span made for the empty text serves as the pattern for font and size; the list is then
    // emptied and filled with pieces.
    const domain::TextSpan style = text.spans.front();
    text.spans.clear();
    // A span holds a limited number of characters, so the content is cut at that limit. The text
    // is ASCII, so bytes and characters agree; content of two and a half limits gives three spans,
    // the last one shorter.
    for (std::size_t at = 0; at < content.size(); at += domain::TextSpan::max_text_chars) {
      domain::TextSpan span = style;
      span.text = content.substr(at, domain::TextSpan::max_text_chars);
      text.spans.push_back(std::move(span));
    }
    text.resize = domain::TextResize::AutoHeight;
    // Placed 20 in from the left, a width of 360 leaves 20 on the right of the 400 wide card. The
    // text grows downwards, so the height given is only a start.
    text.size = {360.0F, 20.0F};
    domain::Node node = renderer::scene_draw::new_node_owned_name("Long text", std::move(data));
    node.transform.translation = {20.0F, 20.0F, 0.0F};
    EXPECT_TRUE(scene.insert(frame_id, std::move(node), 0).has_value());
  }
  document.add_scene(std::move(scene));
  EXPECT_TRUE(store()->save(at(relative), document, nullptr));
  return document;
}

// Saves a generated design page of `count`, with twelve pictures for it to use when `photographs`
// is set and none otherwise.
domain::Document LiveEditor::save_design_page_package(const std::string& relative, std::size_t count,
                                                      bool photographs) const {
  using application::raster::testing::PngSpec;
  infrastructure::storage::testing::MapAssetSource::Assets assets;
  std::vector<domain::AssetId> images;
  for (std::uint32_t k = 0; photographs && k < 12; ++k) {
    PngSpec spec;
    spec.width = 640;
    spec.height = 480;
    spec.color_type = 2;
    // PNG colour type 2 is RGB, three bytes to a pixel: 640 by 480 comes to 921,600 bytes.
    spec.samples.resize(std::size_t{spec.width} * spec.height * 3);
    for (std::uint32_t y = 0; y < spec.height; ++y) {
      for (std::uint32_t x = 0; x < spec.width; ++x) {
        std::uint8_t* pixel = &spec.samples[(std::size_t{y} * spec.width + x) * 3];
        // Red rises from left to right and green from top to bottom, both from 0 to 254. Blue is
        // the same over a picture and goes up by 20 with each, to 220 for the last, so no two have
        // the same content or, with it, the same id.
        pixel[0] = static_cast<std::uint8_t>(x * 255 / spec.width);
        pixel[1] = static_cast<std::uint8_t>(y * 255 / spec.height);
        pixel[2] = static_cast<std::uint8_t>(k * 20);
      }
    }
    application::raster::testing::Bytes bytes = application::raster::testing::write_png(spec);
    // The id is worked out from the bytes, so this has to come before they are moved into the map.
    const domain::AssetId id = domain::AssetId::from_content(bytes);
    images.push_back(id);
    assets.emplace(id, std::move(bytes));
  }
  infrastructure::format::testing::DocumentMaker maker(static_cast<std::uint32_t>(count));
  domain::Document document = domain::Document::untitled();
  document.add_scene(maker.design_page(count, images));
  EXPECT_TRUE(store()->save(at(relative), document,
                            std::make_shared<infrastructure::storage::testing::MapAssetSource>(std::move(assets))));
  return document;
}

// Saves a zipped package with one small plain-coloured picture per entry and returns the asset ids
// in the same order. Entries of the same colour have the same bytes and so share one id and one
// stored asset.
std::vector<domain::AssetId> LiveEditor::save_pictures_package(
    const std::string& relative,
    const std::vector<std::pair<std::string, std::array<int, 3>>>& pictures) const {
  infrastructure::storage::testing::MapAssetSource::Assets assets;
  std::vector<domain::AssetId> ids;
  domain::Scene scene = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    application::raster::testing::PngSpec spec;
    spec.width = 16;
    spec.height = 10;
    spec.samples.clear();
    const auto& [name, colour] = pictures[i];
    // Each of the 160 pixels takes four samples, the three channels and a full alpha; colour
    // values must lie within 0 to 255.
    for (int k = 0; k < 16 * 10; ++k) {
      for (const int channel : colour) spec.samples.push_back(static_cast<std::uint8_t>(channel));
      spec.samples.push_back(255);
    }
    application::raster::testing::Bytes bytes = application::raster::testing::write_png(spec);
    domain::Image image;
    image.asset = domain::AssetId::from_content(bytes);
    image.size = {200.0F, 200.0F};
    ids.push_back(image.asset);
    assets.emplace(image.asset, std::move(bytes));
    domain::Node node = renderer::scene_draw::new_node_owned_name(name, domain::NodeData{image});
    // Steps of 240 leave 40 between pictures of 200. The first covers -220 to -20 and the second
    // 20 to 220, so a pair is centred on the origin.
    node.transform.translation = {-220.0F + 240.0F * static_cast<float>(i), -100.0F, 0.0F};
    EXPECT_TRUE(scene.insert(scene.root(), std::move(node), std::numeric_limits<std::uint64_t>::max()).has_value());
  }
  domain::Document document = domain::Document::untitled();
  document.add_scene(std::move(scene));
  // A package saved where a zip file stands is written into it.
  const int folder = ::open(root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_GE(folder, 0);
  auto zip = infrastructure::storage::ZipContainer::open(folder, relative, true);
  // The commit has to come before the save below, which looks at what stands at that path.
  EXPECT_TRUE(zip && std::move(*zip).commit());
  ::close(folder);
  EXPECT_TRUE(store()->save(at(relative), document,
                            std::make_shared<infrastructure::storage::testing::MapAssetSource>(std::move(assets))));
  return ids;
}

// Spoils one picture's checksum within a zipped package. The change is made in memory, and if the
// entry isn't found the check returns before the file is rewritten.
void LiveEditor::damage_zipped_asset(const std::string& relative, const domain::AssetId& asset) const {
  std::string archive = slurp(root() / relative);
  ASSERT_TRUE(infrastructure::storage::testing::break_entry_crc(archive, infrastructure::storage::asset_entry_name(asset)))
      << relative << " holds no entry of " << asset.to_string();
  std::ofstream(root() / relative, std::ios::binary | std::ios::trunc) << archive;
}

// Saves with the keyboard, as a person does, and waits for the editor to log it.
bool LiveEditor::save_with_keys(std::uint64_t window, const EditorProcess& editor, const std::string& relative) {
  const std::string saved = "document saved locator=1/" + relative;
  // Counted before the keys are sent. After two earlier saves the wait is for a third line; a
  // plain search would be met by the first.
  const std::size_t before = editor.log_count(saved);
  keys(window, {"ctrl+s"});
  return editor.wait_for_log_count(saved, before + 1);
}

// The paths go into the JSON as they are, so they must not hold quotes or backslashes. No names
// give an empty array.
void LiveEditor::set_recent_projects(const std::vector<std::string>& relative) const {
  // Beside the recovery folder, as the editor keeps it: a JSON array of
  // absolute paths.
  std::string text = "[";
  for (std::size_t i = 0; i < relative.size(); ++i) {
    if (i > 0) text += ",";
    text += "\"" + (root() / relative[i]).string() + "\"";
  }
  text += "]";
  std::ofstream(folder_ / "data" / "recent-projects.json", std::ios::binary) << text;
}

// Opens a package over the control connection and returns once the editor window shows it. A
// default Status comes back when the log line or the view never arrives.
protocol::Status LiveEditor::open_package(Control& control, const EditorProcess& editor,
                                          const std::string& relative) const {
  const protocol::Request request{protocol::Project{protocol::Project::Open{false, at(relative).root, relative}}};
  const protocol::Reply opened = control.ask_until_served(request);
  EXPECT_TRUE(std::holds_alternative<protocol::Reply::Project>(opened.value)) << refusal_of(opened);
  // An accepted request is not yet an open document, so the log line is awaited before the view is
  // polled.
  if (!editor.wait_for_log("document opened locator=1/" + relative)) return {};
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    const protocol::Status status = status_of(control);
    // The welcome window is 720 wide; the editor fills the screen.
    if (status.scene == 0 && status.viewport[0] > 720.0F && status.frames > 0) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return {};
}

// Returns the first status event of the reply, or a default Status when there is none.
// `open_package` polls with it, so a refused read just costs one more turn.
protocol::Status LiveEditor::status_of(Control& control) {
  const protocol::Reply reply =
      control.ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Status{}}}, false);
  if (const auto* state = std::get_if<protocol::Reply::State>(&reply.value)) {
    for (const protocol::Event& event : state->events) {
      if (const auto* changed = std::get_if<protocol::Event::StatusChanged>(&event.value)) return *changed->status;
    }
  }
  return {};
}

// Builds the menu rows for the native models and leaves the clicking to `choose_model`. `row`
// counts from 0 in the order `native_models` returns them, and `model_id` must be the one at that
// row, since the log line is checked against it.
bool LiveEditor::choose_native_model(const EditorProcess& editor, std::uint64_t window, const protocol::Status& view,
                                     std::size_t row, const std::string& model_id) const {
  std::vector<ui::model_menu::ModelMenuRow> rows;
  for (const renderer::window::NativeModel& native : renderer::window::native_models(true)) {
    ui::model_menu::ModelMenuRow entry;
    entry.label = native.display_name;
    entry.group = "ANTHROPIC";
    entry.levels = {ui::model_menu::Effort::Low, ui::model_menu::Effort::Medium, ui::model_menu::Effort::High,
                    ui::model_menu::Effort::XHigh, ui::model_menu::Effort::Max};
    entry.available = true;
    rows.push_back(std::move(entry));
  }
  return choose_model(editor, window, view, rows, row, "anthropic", model_id);
}

// Picks a model by mouse. The menu is laid out here from the same rows to learn where the wanted
// one lies; then the button is clicked, the row's label is awaited, the row is clicked and the log
// must name provider and model. Rows that differ from the editor's would put the click in the
// wrong place.
bool LiveEditor::choose_model(const EditorProcess& editor, std::uint64_t window, const protocol::Status& view,
                              const std::vector<ui::model_menu::ModelMenuRow>& rows, std::size_t row,
                              const std::string& provider, const std::string& model_id) const {
  // The model button where the window lays out the prompt strip.
  const float width = view.viewport[0];
  const float height = view.viewport[1];
  const auto strip = renderer::canvas_chrome::prompt_strip(renderer::canvas_chrome::ChromeLayout{width, height, 1.0F, 280.0F, 280.0F});
  EXPECT_TRUE(strip.has_value()) << "the window is too narrow for the omnibar";
  if (!strip) return false;
  // The button's place depends on its label, so the box is right while the button reads "Agent".
  const float label = renderer::canvas_chrome::measure_text("Agent", "Inter", 12.0F);
  const auto chip = renderer::canvas_chrome::model_chip(*strip, 1.0F, label);

  // The menu as the editor builds it for these rows, laid out with the
  // same fonts above the button.
  ui::model_menu::ModelMenuModel model;
  model.rows = rows;
  ui::model_menu::ModelMenu menu;
  const ui::model_menu::MenuPoint anchor{chip.x + chip.w, strip->y};
  (void)menu.placement(width, height, anchor);
  EXPECT_TRUE(menu.rebuild(model, false, ui::testing::SquareIcons{}));
  // Asked again after the rebuild, now that the menu has its rows.
  const ui::model_menu::MenuPoint corner = menu.placement(width, height, anchor);
  // This box is relative to the menu, so the menu's corner is added wherever it is used in the
  // window.
  const ui::Rect choice = role_box(menu.surface, fmt::format("model-menu/model/{}", row));

  const std::string chosen = fmt::format("agent model chosen provider={} model={}", provider, model_id);
  // Watches at most the first 160 points of the row, where its label is.
  const ui::Rect label_box{corner.x + choice.x, corner.y + choice.y, std::min(choice.width, 160.0F), choice.height};
  click(window, chip.x + chip.w / 2.0F, chip.y + chip.h / 2.0F);
  // The menu lists the model once the agent has connected.
  if (!shows_ink(window, label_box)) return false;
  click(window, corner.x + choice.x + 40.0F, corner.y + mid_y(choice));
  return editor.wait_for_log(chosen);
}

// Takes a screenshot over the control connection and returns its surface of the given kind. If
// several match, the last one wins; a refusal or no match gives nothing.
std::optional<protocol::CapturedSurface> LiveEditor::surface_of(Control& control, protocol::SurfaceKind kind) {
  const protocol::Reply shot =
      control.ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Screenshot{}}}, false);
  std::optional<protocol::CapturedSurface> found;
  if (const auto* taken = std::get_if<protocol::Reply::Shot>(&shot.value)) {
    for (const protocol::CapturedSurface& surface : taken->capture.surfaces) {
      if (surface.kind == kind) found = surface;
    }
  }
  return found;
}

// Lays the surface out and returns the box of a role, relative to that surface. An unknown role
// fails the test, and the empty box returned lets the caller run on.
ui::Rect role_box(ui::WindowSurface& surface, std::string_view role) {
  renderer::layout::Shaper measure;
  // Bounds are read after this, as they come from the layout.
  surface.layout(measure);
  const auto box = surface.bounds_of(surface.record_role_name(role));
  EXPECT_TRUE(box.has_value()) << role;
  return box.value_or(ui::Rect{});
}

namespace {

// The pixel columns [x0, x1) and rows [y0, y1) of a box in window points,
// before they are held within a picture.
struct PixelSpan {
  std::uint32_t x0 = 0;
  std::uint32_t y0 = 0;
  std::uint32_t x1 = 0;
  std::uint32_t y1 = 0;
};

// Cuts fractions off and raises negative edges to 0, because turning a negative float into an
// unsigned number is undefined. A box from 10.7 with width 5.5 covers columns 10 to 15; one from
// -3 with width 8 covers 0 to 4.
PixelSpan pixel_span(const ui::Rect& box) {
  return {static_cast<std::uint32_t>(std::max(0.0F, box.x)), static_cast<std::uint32_t>(std::max(0.0F, box.y)),
          static_cast<std::uint32_t>(std::max(0.0F, box.x + box.width)),
          static_cast<std::uint32_t>(std::max(0.0F, box.y + box.height))};
}

}  // namespace

// Lists the box's pixels row by row from the top. The box is held within the picture, so one that
// lies wholly outside gives an empty list.
std::vector<std::array<std::uint8_t, 3>> pixels_of(const shell::testing::Screenshot& shot, const ui::Rect& box) {
  std::vector<std::array<std::uint8_t, 3>> out;
  const PixelSpan span = pixel_span(box);
  const std::uint32_t x1 = std::min(shot.width, span.x1);
  const std::uint32_t y1 = std::min(shot.height, span.y1);
  for (std::uint32_t y = span.y0; y < y1; ++y) {
    for (std::uint32_t x = span.x0; x < x1; ++x) out.push_back(shot.at(x, y));
  }
  return out;
}

// Starts the editor and opens a project by clicking its row on the welcome screen. On failure the
// window is 0 but the process is still returned, so the test can read its log.
std::pair<std::unique_ptr<EditorProcess>, std::uint64_t> LiveEditor::open_from_recents(
    const std::string& tag, const std::string& relative) const {
  // Written before the launch, so the list is in place when the welcome screen looks for it.
  set_recent_projects({relative});
  auto editor = launch(tag);
  const std::uint64_t window = editor->window();
  if (window == 0) return {std::move(editor), 0};
  // Where the welcome screen draws its first recent row.
  ui::WelcomeModel listed;
  // The row carries the file name without folder and extension, "b" for "a/b.zip", and its full
  // path.
  listed.recents.push_back(ui::RecentRow{fs::path(relative).stem().string(), (root() / relative).string(), false});
  ui::Welcome band;
  band.rebuild(listed);
  const ui::Rect row = role_box(band.surface, "welcome/recent/0");
  // The row shows once the welcome worker's first findings are in; it is
  // clicked then.
  if (!shows_ink(window, row)) return {std::move(editor), 0};
  click(window, mid_x(row), mid_y(row));
  if (!editor->wait_for_log("document opened locator=1/" + relative)) return {std::move(editor), 0};
  (void)grown_into_editor(window);
  return {std::move(editor), window};
}

std::pair<std::uint32_t, std::uint32_t> LiveEditor::grown_into_editor(std::uint64_t window) {
  // The size holds still past the welcome screen's 720 points.
  std::pair<std::uint32_t, std::uint32_t> last{0, 0};
  const auto grown_by = Clock::now() + kPatience;
  while (Clock::now() < grown_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto now = window_size(window);
    // Needs two equal readings half a second apart, so the earliest answer comes after about one
    // second. A window still growing differs from reading to reading, and the welcome screen is
    // never wider than 720. At the deadline the last size is returned as it is.
    if (now == last && now.first > 720) return now;
    last = now;
  }
  return last;
}

// Replaces a field's content as a person would: click, select all, delete, type, Return.
void LiveEditor::retype(std::uint64_t window, const ui::Rect& field, const std::string& text) {
  click(window, mid_x(field), mid_y(field));
  // Gives the field time to take the focus before keys are sent to it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  keys(window, {"ctrl+a", "BackSpace"});
  type(window, text);
  keys(window, {"Return"});
}

// Leaves out the file's last byte. Call `wait_for_token` first; until then the result can be empty
// or short.
std::string LiveEditor::token() const { return slurp(folder_ / "control.token").substr(0, 64); }

// Opens a store anew on each call, with the test's project root as its single root.
std::shared_ptr<infrastructure::storage::ScopedPackageStore> LiveEditor::store() const {
  return *infrastructure::storage::ScopedPackageStore::open({root()});
}

// Root 1 is the one root that `store()` opens; the same number stands in the "locator=1/" of the
// log lines awaited here.
application::documents::PackageLocator LiveEditor::at(std::string relative) {
  return {*application::documents::ProjectRootId::from_value(1), std::move(relative)};
}

namespace {

// An xdotool run that starts by moving the pointer to `x`, `y` of `window`;
// the caller appends what the hand does there. The move is not "--sync":
// that waits for the pointer to leave where it was, so a move to where the
// pointer already is stalls for 15 s. Nothing is lost without it: the X
// server handles one client's requests in order, and every xdotool run
// closes its display (a round trip) before it ends, so the move is made
// before anything that follows it, in this run or a later one.
std::vector<std::string> pointer_to(std::uint64_t window, int x, int y) {
  return {"xdotool", "mousemove", "--window", fmt::format("{}", window), fmt::format("{}", x), fmt::format("{}", y)};
}

}  // namespace

// Moves and presses in a single xdotool run. Fractions of a point are cut off, so 10.9 becomes 10.
void LiveEditor::click(std::uint64_t window, float x, float y, int button) {
  auto command = pointer_to(window, static_cast<int>(x), static_cast<int>(y));
  command.insert(command.end(), {"click", fmt::format("{}", button)});
  run(command);
}

void LiveEditor::move(std::uint64_t window, float x, float y) {
  run(pointer_to(window, static_cast<int>(x), static_cast<int>(y)));
}

void LiveEditor::double_click(std::uint64_t window, float x, float y) {
  auto command = pointer_to(window, static_cast<int>(x), static_cast<int>(y));
  // Both presses come from one run, 80 ms apart, so the start of a second process does not stretch
  // the gap.
  command.insert(command.end(), {"click", "--repeat", "2", "--delay", "80", "1"});
  run(command);
}

// Makes a double click whose second press the editor reads only after `busy` has passed, although
// it was made in good time.
void LiveEditor::double_click_while_busy(std::uint64_t window, float x, float y, const EditorProcess& editor,
                                         Clock::duration busy) {
  click(window, x, y);
  // Time for the window to read the first press, then it stops: the second
  // waits in the X server meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  while_busy(editor, busy, [&] { click(window, x, y); });
}

// Stops the editor, calls `act`, waits and lets it run on, so input made by `act` piles up
// meanwhile. `act` must not wait for an answer from the editor, which can't give one.
void LiveEditor::while_busy(const EditorProcess& editor, Clock::duration busy, const std::function<void()>& act) {
  // A pid of 0 or less would signal a whole group of processes. `act` is not called in this case.
  if (editor.pid() <= 0) return;
  ::kill(editor.pid(), SIGSTOP);
  act();
  std::this_thread::sleep_for(busy);
  ::kill(editor.pid(), SIGCONT);
}

// Clicks with keys held. For ctrl and shift the run is: ctrl down, shift down, click, shift up,
// ctrl up. It is all one command, so nothing else comes between.
void LiveEditor::click(std::uint64_t window, float x, float y, const std::vector<std::string>& held) {
  auto command = pointer_to(window, static_cast<int>(x), static_cast<int>(y));
  for (const std::string& key : held) command.insert(command.end(), {"keydown", key});
  command.insert(command.end(), {"click", "1"});
  for (auto key = held.rbegin(); key != held.rend(); ++key) command.insert(command.end(), {"keyup", *key});
  run(command);
}

// Drags with the left button in even steps. From x 0 to 100 in 4 steps the pointer stops at 25,
// 50, 75 and 100. `while_held` is called at the end point with button and keys still down, for a
// look at the drag in progress.
void LiveEditor::drag(std::uint64_t window, std::pair<float, float> from, std::pair<float, float> to, int steps,
                      const std::function<void()>& while_held, const std::vector<std::string>& keys) {
  // Rounds to the nearest point, where `click` cuts off, so the steps of a slow drag stay evenly
  // spread.
  const auto move = [&](float x, float y) {
    run(pointer_to(window, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))));
  };
  move(from.first, from.second);
  for (const std::string& key : keys) run({"xdotool", "keydown", key});
  run({"xdotool", "mousedown", "1"});
  // Keeps the division below from a zero and makes sure the end point is reached.
  steps = std::max(steps, 1);
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    move(from.first + (to.first - from.first) * t, from.second + (to.second - from.second) * t);
    // Each move reaches the editor as its own motion, as a hand's drag does.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (while_held) while_held();
  run({"xdotool", "mouseup", "1"});
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) run({"xdotool", "keyup", *key});
}

// Turns the wheel over a point, down for positive notches and up for negative, with the given keys
// held throughout.
void LiveEditor::wheel(std::uint64_t window, float x, float y, int notches, const std::vector<std::string>& keys) {
  run(pointer_to(window, static_cast<int>(x), static_cast<int>(y)));
  for (const std::string& key : keys) run({"xdotool", "keydown", key});
  // X reports the wheel as buttons 4 (up) and 5 (down).
  const std::string button = notches > 0 ? "5" : "4";
  for (int i = 0; i < std::abs(notches); ++i) {
    run({"xdotool", "click", button});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) run({"xdotool", "keyup", *key});
}

// Describes the window to a mirror of its interface, using the size the real window has so that
// both lay out alike. The source points at `document`, which must outlive it and have at least one
// scene.
renderer::window::BandsSource LiveEditor::window_bands_source(const domain::Document& document,
                                                              std::uint64_t window) {
  const auto [width, height] = window_size(window);
  renderer::window::BandsSource source;
  source.document = &document;
  source.open_scene = document.scenes().front().id();
  source.tool = "select";
  source.width = static_cast<float>(width);
  source.height = static_cast<float>(height);
  return source;
}

// xdotool prints lines such as "WIDTH=1280" and "HEIGHT=800". A missing name reads as 0, so a
// window that has gone has the size 0 by 0.
std::pair<std::uint32_t, std::uint32_t> LiveEditor::window_size(std::uint64_t window) {
  const std::string shell = capture(fmt::format("xdotool getwindowgeometry --shell {} 2>/dev/null", window));
  const auto value = [&](const std::string& name) -> std::uint32_t {
    const auto at = shell.find(name + "=");
    if (at == std::string::npos) return 0;
    return static_cast<std::uint32_t>(std::strtoul(shell.c_str() + at + name.size() + 1, nullptr, 10));
  };
  return {value("WIDTH"), value("HEIGHT")};
}

void LiveEditor::type(std::uint64_t window, const std::string& text) {
  // The text goes to whatever has the focus, as no window is named to `type`, so the focus is set
  // first and awaited.
  run({"xdotool", "windowfocus", "--sync", fmt::format("{}", window)});
  run({"xdotool", "type", "--delay", "60", text});
}

// Sends the chords one after another in a single run, 60 ms apart, after giving the window the
// focus.
void LiveEditor::keys(std::uint64_t window, const std::vector<std::string>& chords) {
  run({"xdotool", "windowfocus", "--sync", fmt::format("{}", window)});
  std::vector<std::string> command = {"xdotool", "key", "--delay", "60"};
  command.insert(command.end(), chords.begin(), chords.end());
  run(command);
}

std::expected<shell::testing::Screenshot, std::string> LiveEditor::screenshot(std::uint64_t window) const {
  return shell::testing::capture_window(server_->display(), window);
}

// Copies just this part of the window, which is cheaper for polling than a full screenshot. An
// empty list means the capture failed.
std::vector<std::array<std::uint8_t, 3>> LiveEditor::look(std::uint64_t window, const ui::Rect& box) const {
  // The box alone, as `pixels_of` cuts it from a screenshot of the window.
  const PixelSpan span = pixel_span(box);
  auto region = shell::testing::capture_window_region(server_->display(), window, span.x0, span.y0, span.x1, span.y1);
  return region ? std::move(region->rgb) : std::vector<std::array<std::uint8_t, 3>>{};
}

// Waits for the box to look different from `before`, which must be taken before the action under
// test. One pixel is enough, and a failed capture is not taken for a change.
bool LiveEditor::changes(std::uint64_t window, const ui::Rect& box,
                         const std::vector<std::array<std::uint8_t, 3>>& before, Clock::duration patience) const {
  const auto deadline = Clock::now() + patience;
  while (Clock::now() < deadline) {
    const auto now = look(window, box);
    if (!now.empty() && now != before) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Clicks once and then polls the selection over the control connection. The handles must match in
// number and order; an empty `wanted` asks for nothing selected.
bool LiveEditor::click_selects(Control& control, std::uint64_t window, std::pair<float, float> at,
                               const std::vector<domain::NodeId>& wanted) {
  click(window, at.first, at.second);
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    if (control.selected() == wanted) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// First waits for the picture around the point to hold still, then clicks: for (100, 50) that is
// the box from (84, 42) to (116, 58). Use it after something has moved or redrawn.
bool LiveEditor::click_still_selects(Control& control, std::uint64_t window, std::pair<float, float> at,
                                     const std::vector<domain::NodeId>& wanted) const {
  settle(window, {at.first - 16.0F, at.second - 8.0F, 32.0F, 16.0F});
  return click_selects(control, window, at, wanted);
}

bool LiveEditor::click_changes(std::uint64_t window, float x, float y, const ui::Rect& box) const {
  // What is clicked has finished showing first (a screen still loading
  // draws its controls as loading and takes no click).
  settle(window, {x - 16.0F, y - 8.0F, 32.0F, 16.0F});
  // Taken after the wait and before the click, so a late redraw of what was there is less likely
  // to pass for the effect. `box` may lie away from the point clicked.
  const auto before = look(window, box);
  click(window, x, y);
  return changes(window, box, before, kPatience);
}

namespace {

// One notch of the window's wheel scrolls the inspector 28 points.
void wheel_mirror(renderer::window::Bands& bands, const renderer::window::BandsSource& source) {
  // The pointer is put in the middle of the inspector, so the scroll goes to that column; the sync
  // after it brings the mirror up to date.
  const ui::Rect column = bands.inspector_rect();
  (void)bands.pointer(ui::PointerEvent::scroll(28.0F, mid_x(column), mid_y(column)));
  (void)bands.sync(source);
}

// Where the mirror's inspector shows `role` now, in window points.
std::optional<ui::Rect> mirror_box(const renderer::window::Bands& bands, std::string_view role) {
  // The inspector gives boxes relative to its own column, so the column's origin is added.
  const ui::Rect column = bands.inspector_rect();
  const auto box = bands.inspector().bounds(ui::role_id(role));
  if (!box) return std::nullopt;
  return ui::Rect{box->x + column.x, box->y + column.y, box->width, box->height};
}

}  // namespace

// Works out, without touching the window, where a role stands after so many notches. The count
// that `wheel_inspector_to` reports can be passed here to find further roles at the same scroll
// position.
std::optional<ui::Rect> LiveEditor::inspector_box(const renderer::window::BandsSource& source, int notches,
                                                  std::string_view role) {
  renderer::window::Bands bands;
  (void)bands.sync(source);
  for (int i = 0; i < notches; ++i) wheel_mirror(bands, source);
  return mirror_box(bands, role);
}

// Scrolls the real inspector until a role shows whole, and returns its box in window points. The
// count of notches is first found on a mirror and then made in the window in quick spins, so no
// look at the screen is needed per notch. If the mirror never shows the role, the window is left
// untouched.
std::optional<ui::Rect> LiveEditor::wheel_inspector_to(std::uint64_t window,
                                                       const renderer::window::BandsSource& source,
                                                       std::string_view role, int* wheeled) const {
  renderer::window::Bands bands;
  (void)bands.sync(source);
  const ui::Rect column = bands.inspector_rect();
  int notches = 0;
  std::optional<ui::Rect> placed;
  // Far enough for a frame's whole inspector with several export settings.
  constexpr int kMostNotches = 96;
  for (; notches < kMostNotches && !placed; ++notches) {
    if (const std::optional<ui::Rect> at = mirror_box(bands, role)) {
      // The role must show whole. With a window 800 high, a row at 900 of height 20 has to reach
      // 780 or less: four notches of 28 leave it at 788, the fifth brings it to 760. A role in
      // view from the start needs 0.
      if (at->y >= column.y && at->y + at->height <= source.height) {
        placed = at;
        break;
      }
    }
    wheel_mirror(bands, source);
  }
  if (!placed) return std::nullopt;
  if (wheeled != nullptr) *wheeled = notches;
  // Back to the top in one quick spin, as far as the column can travel (a
  // column rebuilt shorter is never left scrolled past its own end), and a
  // notch or two more: going past the top does nothing.
  const ui::Band& shown = bands.inspector();
  // Content of 1000 in a viewport of 700 can travel 300, which is 10.7 notches, so 11 and the 2
  // spare make a spin of 13. Without a viewport there is nothing to travel.
  const float travel = shown.viewport ? std::max(shown.content_height - shown.viewport->second, 0.0F) : 0.0F;
  const int spin = std::min(static_cast<int>(std::ceil(travel / 28.0F)) + 2, kMostNotches);
  // Wheel events go to what is under the pointer, so it has to be over the inspector for both
  // spins.
  move(window, mid_x(column), mid_y(column));
  run({"xdotool", "click", "--repeat", std::to_string(spin), "--delay", "15", "4"});
  // The column must be at rest before the next picture is taken, or the end of this spin would
  // pass for the start of the second.
  settle(window, column);
  // Then down to the row in a second spin, watched until the column has
  // moved and holds still: it moves by the notches' sum however many of
  // them one frame takes in.
  if (notches > 0) {
    const auto before = look(window, column);
    run({"xdotool", "click", "--repeat", std::to_string(notches), "--delay", "15", "5"});
    (void)changes(window, column, before);
    settle(window, column);
  }
  return placed;
}

// Waits until something is drawn in the box. The commonest colour is taken as the background and
// the rest as ink: 400 pixels with 360 of one colour have 40 of ink. So the test needs no
// knowledge of the theme's colours.
bool LiveEditor::shows_ink(std::uint64_t window, const ui::Rect& box, std::size_t pixels) const {
  const auto inked = [&] {
    const auto now = look(window, box);
    std::map<std::array<std::uint8_t, 3>, std::size_t> tally;
    for (const auto& pixel : now) ++tally[pixel];
    std::size_t commonest = 0;
    for (const auto& [colour, count] : tally) commonest = std::max(commonest, count);
    // A failed capture has no pixels and so no ink, and the wait goes on.
    return now.size() - commonest >= pixels;
  };
  const auto deadline = Clock::now() + kPatience;
  while (!inked()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  // The first ink may be a half-finished drawing, so the box is left to come to rest before the
  // caller clicks or compares.
  settle(window, box);
  return true;
}

// Waits for enough pixels near a colour, wherever they are in the window. Each channel is compared
// by itself: with a tolerance of 8, a value of 200 accepts 192 to 208.
bool LiveEditor::shows_colour(std::uint64_t window, const std::array<int, 3>& colour, std::size_t pixels,
                              int tolerance) const {
  const auto near = [&](const std::array<std::uint8_t, 3>& p) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (std::abs(static_cast<int>(p[c]) - colour[c]) > tolerance) return false;
    }
    return true;
  };
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    const auto shot = screenshot(window);
    if (shot && static_cast<std::size_t>(std::ranges::count_if(shot->rgb, near)) >= pixels) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

// Returns when two looks 400 ms apart are equal. After 30 seconds it gives up without a word, so a
// box with something that keeps moving in it costs that long and is then used as it is.
void LiveEditor::settle(std::uint64_t window, const ui::Rect& box) const {
  auto last = look(window, box);
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    auto now = look(window, box);
    if (now == last) return;
    last = std::move(now);
  }
}

// Returns once the request is sent, while the editor may still be closing; `wait_exit` tells when
// the process has ended.
void LiveEditor::request_close(std::uint64_t window) const {
  const auto sent = shell::testing::request_close(server_->display(), window);
  ASSERT_TRUE(sent) << sent.error();
}

}  // namespace florn::app::testing

// The `Florn` executable's editor role, run for real: fatal start-up lines,
// the log on standard output and its filter, the control credential's file
// and an orderly quit by SIGTERM under Xvfb on lavapipe.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/testing/built_paths.hpp"
#include "app/testing/live_editor.hpp"
#include "base/text/format.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "shell/testing/child_process.hpp"
#include "shell/testing/xvfb.hpp"
#include "protocol/testing/loopback.hpp"

namespace FLORN_UNIT {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The bytes come back unchanged. A file that cannot be opened gives an empty string instead of an
// error, so a caller may poll a file its child has not written yet.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A private folder for one child: HOME, data, recovery and output files.
class Sandbox {
 public:
  Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "florn-editor-XXXXXX").string();
    // mkdtemp replaces the six X's inside `pattern` itself, so the buffer has to be writable and
    // `root_` may be set only after the call.
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "data");
  }
  ~Sandbox() {
    // The overload with an error code reports a failed removal there instead of throwing a
    // filesystem error out of the destructor; the test's result does not depend on the clean-up.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& root() const { return root_; }

  // The environment the editor gets: nothing of this process's but what
  // the test names.
  std::vector<std::string> environment(const std::vector<std::string>& extra) const {
    // The recovery folder is only named here, not created: the constructor makes `home` and `data`
    // alone.
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + (root_ / "home").string(),
                                    "XDG_DATA_HOME=" + (root_ / "data").string(),
                                    "FLORN_RECOVERY_DIR=" + (root_ / "data" / "recovery").string(),
                                    std::string(florn::app::testing::kNoSessionBus)};
    // An entry of `extra` replaces any earlier one of the same name. The name is compared with its
    // "=", so "HOME=" cannot match "HOMEPAGE=x", and "NO_COLOR=1" given twice ends up in the list
    // once. Each entry must contain "=": without it the name is empty, every variable starts with
    // it, and the whole list would be erased.
    for (const auto& entry : extra) {
      const auto name = entry.substr(0, entry.find('=') + 1);
      std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
      env.push_back(entry);
    }
    return env;
  }

 private:
  fs::path root_;
};

// Owns one started process and knows the two files its output goes to. It cannot be copied,
// because two owners would both wait for, or kill, the same process.
class Child {
 public:
  Child(pid_t pid, fs::path out, fs::path err) : pid_(pid), out_(std::move(out)), err_(std::move(err)) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // A run a failed test left going is killed.
  ~Child() { (void)florn::shell::testing::wait_child(pid_, std::chrono::milliseconds(0)); }

  [[nodiscard]] pid_t pid() const { return pid_; }
  // The exit status, or -1 when it did not exit within the time: it is then
  // killed, and its threads' stacks fail the test.
  int wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::string stacks;
    // The pid is given up before the wait, so the destructor no longer refers to a process that
    // has been reaped. From here on `pid()` is -1, and `kill` with -1 addresses every process the
    // caller may signal, so a test sends its signals before it calls `wait`.
    const std::optional<int> status = florn::shell::testing::wait_child(std::exchange(pid_, -1), limit, &stacks);
    if (!status) {
      ADD_FAILURE() << "the editor did not exit within " << limit.count() << " s; its threads:\n" << stacks;
      return -1;
    }
    // A child ended by a signal has no exit status and also gives -1, so a crash can never pass
    // for one of the expected statuses 0, 1 or 2.
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  }
  // Read afresh from the file at each call, so a test can poll the log while the child is still
  // running.
  std::string output() const { return slurp(out_); }
  std::string errors() const { return slurp(err_); }

 private:
  pid_t pid_ = -1;
  fs::path out_;
  fs::path err_;
};

// Starts Florn with `arguments` and exactly `env`, standard input empty,
// the two outputs in files of the sandbox.
Child start(const Sandbox& box, const std::vector<std::string>& arguments, const std::vector<std::string>& env,
            const std::string& tag) {
  florn::shell::testing::ChildSetup setup;
  // The tag names the output files, so two children in one sandbox need different tags; otherwise
  // each would read the other's output as its own.
  setup.out = box.root() / (tag + ".out");
  setup.err = box.root() / (tag + ".err");
  // The executable's path is the first element, so `arguments` begins at the child's argv[1], the
  // place where "mcp" selects the other role.
  std::vector<std::string> args = {florn::app::testing::florn_executable()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  const pid_t pid = florn::shell::testing::start_child(args, env, setup);
  EXPECT_GT(pid, 0) << "Florn could not be started";
  // The object is built directly in the caller's variable. That is what lets a class with neither
  // copy nor move be returned by value.
  return Child(pid, setup.out, setup.err);
}

// A listening loopback socket on a free port.
struct Listener {
  // Members are initialised in the order they are declared, so the socket has to stand before the
  // descriptor and port read from it. The port stays taken until the destructor closes the
  // descriptor.
  florn::protocol::LoopbackListener socket = florn::protocol::listen_loopback(1);
  int fd = socket.fd;
  std::uint16_t port = socket.port;
  Listener() { EXPECT_GE(fd, 0); }
  ~Listener() { ::close(fd); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
};

std::uint16_t free_port() { return florn::protocol::free_loopback_port(); }

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// -------------------------------------------------------- without a display

TEST(EditorProcess, AnUnusableTokenFileIsAFatalCredentialErrorBeforeAnyLog) {
  Sandbox box;
  // "/" is a folder, which no file can replace, so publishing the token fails even when the tests
  // run as root. The debug filter gives the empty standard output below its meaning: a log already
  // started would have had the most to say.
  auto child = start(box, {}, box.environment({fmt::format("FLORN_CONTROL_PORT={}", free_port()),
                                               "FLORN_CONTROL_TOKEN_FILE=/", "FLORN_LOG=debug"}),
                     "credential");
  EXPECT_EQ(child.wait(), 2);
  // Prefix, final newline and a newline count of one together prove a single line, without fixing
  // the operating system's wording in the middle.
  EXPECT_TRUE(child.errors().starts_with("control credential error: ")) << child.errors();
  EXPECT_TRUE(child.errors().ends_with("\n"));
  EXPECT_EQ(count_of(child.errors(), "\n"), 1U);
  EXPECT_EQ(child.output(), "") << "nothing is logged before the credential";
}

// A shared temporary folder (no runtime folder) as other users see it.
fs::path shared_folder(const Sandbox& box) {
  const fs::path shared = box.root() / "shared";
  // The mode is set by a separate chmod because the umask cuts the one given at creation. In 01777
  // everyone may add names, while the sticky bit keeps users from removing each other's.
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 01777);
  return shared;
}

// The name the editor gives its own folder, built from the effective user id: for user 1000 it is
// `shared/florn-1000`. The child runs under the same id as the test, so both arrive at the same
// name.
fs::path own_folder(const fs::path& shared) { return shared / ("florn-" + std::to_string(::geteuid())); }

// `display_environment` copies XDG_RUNTIME_DIR from the test process. With it gone the editor has
// to place its credential under TMPDIR, which is what the callers look at.
std::vector<std::string> without_runtime_folder(std::vector<std::string> env) {
  std::erase_if(env, [](const std::string& e) { return e.starts_with("XDG_RUNTIME_DIR="); });
  return env;
}

TEST(EditorProcess, AFolderOfOursThatOthersCouldReachIsRefusedForTheCredential) {
  Sandbox box;
  const fs::path shared = shared_folder(box);
  const fs::path folder = own_folder(shared);
  // The folder has the right name and the right owner; only its mode lets others in. The refusal
  // therefore comes from the mode alone.
  fs::create_directory(folder);
  ::chmod(folder.c_str(), 0755);
  const auto port = free_port();
  auto child = start(box, {},
                     without_runtime_folder(box.environment({fmt::format("FLORN_CONTROL_PORT={}", port),
                                                             "TMPDIR=" + shared.string()})),
                     "shared");
  EXPECT_EQ(child.wait(), 2);
  EXPECT_EQ(child.errors(),
            fmt::format("control credential error: the control credential could not be published at \"{}/"
                        "florn-control-{}.token\": the folder \"{}\" has mode 0755, not 0700\n",
                        folder.string(), port, folder.string()));
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0755)) << "a folder found is left as it is";
}

// Another user took the shared temporary folder's names first: the editor
// starts all the same, its credential and its recovery journal in folders of
// its own beside them, the same ones on the next run, and nothing goes into
// what the other user made.
TEST(EditorProcess, FoldersAnotherUserTookFirstInTheSharedTemporaryFolderAreLeftToThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting a folder for another user needs root";
  Sandbox box;
  const fs::path shared = shared_folder(box);
  // The first choices of the credential and of the recovery journal, both made world-writable, so
  // that only their owner tells the editor to keep out.
  const fs::path planted[] = {own_folder(shared), shared / "florn-recovery"};
  for (const fs::path& folder : planted) {
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0777);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  }
  std::vector<std::string> env = without_runtime_folder(
      box.environment({fmt::format("FLORN_CONTROL_PORT={}", free_port()), "TMPDIR=" + shared.string()}));
  // The sandbox sets all three of these. Without them the recovery journal falls back to the
  // shared temporary folder, where the planted `florn-recovery` is waiting.
  std::erase_if(env, [](const std::string& e) {
    return e.starts_with("HOME=") || e.starts_with("XDG_DATA_HOME=") || e.starts_with("FLORN_RECOVERY_DIR=");
  });
  const auto ours = [&](const std::string& name) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(shared)) {
      const std::string entry_name = entry.path().filename().string();
      // Matches the name followed by "-" and six more characters, which leaves out the planted
      // folder itself. Both tests are needed: as root the credential's name is "florn-0", 7
      // characters, so 14 are asked for, and "florn-recovery" has exactly 14; only the prefix
      // rejects it.
      if (entry_name.size() == name.size() + 7 && entry_name.starts_with(name + "-")) found.push_back(entry.path());
    }
    return found;
  };
  std::vector<fs::path> first_folders;
  // Both runs share the environment and the shared folder. If the second run made new folders
  // instead of finding the first run's, the counts below would be 2.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    auto child = start(box, {}, env, fmt::format("planted{}", run));
    EXPECT_EQ(child.wait(), 1) << "no display: the window cannot start";
    EXPECT_EQ(child.errors(), "");
    const std::string out = child.output();
    EXPECT_NE(out.find("starting florn desktop"), std::string::npos) << out;
    const auto credential_folders = ours(own_folder(shared).filename().string());
    const auto recovery_folders = ours("florn-recovery");
    ASSERT_EQ(credential_folders.size(), 1U);
    ASSERT_EQ(recovery_folders.size(), 1U);
    EXPECT_NE(out.find("journalling unsaved work journal=" + recovery_folders[0].string() + "/"), std::string::npos)
        << out;
    for (const fs::path& folder : {credential_folders[0], recovery_folders[0]}) {
      struct stat info {};
      // lstat does not follow links, so a symbolic link standing in for the folder would be judged
      // by its own mode and fail.
      ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
      EXPECT_EQ(info.st_uid, ::geteuid());
      EXPECT_EQ(info.st_mode & 07777, 0700U);
    }
    // The comparison below is trivially true in the first run; it starts to test something in the
    // second.
    if (run == 0) first_folders = {credential_folders[0], recovery_folders[0]};
    EXPECT_EQ(first_folders, (std::vector<fs::path>{credential_folders[0], recovery_folders[0]})) << "found again";
    for (const fs::path& folder : planted) EXPECT_TRUE(fs::is_empty(folder)) << folder;
  }
}

TEST(EditorProcess, AnInvalidSettingIsAFatalConfigurationError) {
  Sandbox box;
  auto child = start(box, {}, box.environment({"FLORN_RENDER_TARGET_FPS=fast"}), "config");
  EXPECT_EQ(child.wait(), 2);
  EXPECT_EQ(child.errors(), "configuration error: FLORN_RENDER_TARGET_FPS must be a valid positive integer\n")
      << "the text is the configuration's own";
  EXPECT_EQ(child.output(), "");
}

TEST(EditorProcess, McpModeWritesNoLogEvenWhenDebugIsAsked) {
  Sandbox box;
  auto child = start(box, {"mcp", "x"}, box.environment({"FLORN_LOG=debug"}), "mcp");
  // The status is not checked; the wait only makes sure that both output files are complete before
  // they are read.
  child.wait();
  EXPECT_EQ(child.output(), "") << "standard output stays the MCP channel";
  EXPECT_TRUE(child.errors().starts_with("florn mcp: ")) << child.errors();

  // Any other first argument runs the editor, which logs.
  auto editor = start(box, {"MCP"}, box.environment({"FLORN_LOG=debug"}), "MCP");
  EXPECT_EQ(editor.wait(), 1) << "no display: the window cannot start";
  EXPECT_NE(editor.output().find("starting florn desktop"), std::string::npos) << editor.output();
}

TEST(EditorProcess, TheLogFilterAndColourChoice) {
  struct Case {
    std::vector<std::string> env;
    bool start_event;     // INFO "starting florn desktop"
    bool window_error;    // ERROR "editor window exited with an error"
    bool colour;
  };
  // The two events sit at different levels, so "warn" hides the start event and keeps the error.
  // In "warn,x=bogus" the start event is back: one bad directive discards the whole filter, its
  // valid part included. The pair of NO_COLOR rows shows that an empty value counts as not set.
  const Case cases[] = {
      {{}, true, true, true},
      {{"FLORN_LOG=warn"}, false, true, true},
      {{"FLORN_LOG=warn,x=bogus"}, true, true, true},  // a bad directive: "info", silently
      {{"FLORN_LOG=info,x=bogus"}, true, true, true},
      {{"FLORN_LOG="}, false, false, true},  // no directive: nothing at all
      {{"NO_COLOR=1"}, true, true, false},
      {{"NO_COLOR="}, true, true, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    Sandbox box;
    SCOPED_TRACE(c.env.empty() ? std::string("defaults") : c.env[0]);
    auto child = start(box, {}, box.environment(c.env), fmt::format("log{}", n++));
    EXPECT_EQ(child.wait(), 1);
    const std::string out = child.output();
    EXPECT_EQ(out.find("starting florn desktop") != std::string::npos, c.start_event) << out;
    EXPECT_EQ(out.find("editor window exited with an error error=could not start the event loop: ") !=
                  std::string::npos,
              c.window_error)
        << out;
    // The row with an empty filter logs nothing, so there is no colour to look for and its
    // `colour` value is not used.
    if (!out.empty()) {
      EXPECT_EQ(out.find("\x1b[") != std::string::npos, c.colour) << out;
    }
    EXPECT_EQ(child.errors(), "") << "the log goes to standard output; a bad filter says nothing";
  }
}

TEST(EditorProcess, TheStartEventCarriesTheFrameBudget) {
  struct Case {
    std::string fps;
    std::string fields;
  };
  // The budget is a whole-number division: 1000000 / 60 = 16666 and 1000000 / 120 = 8333. A rate
  // of 0 is divided as if it were 1, giving 1000000, while the logged `target_fps` remains 0.
  const Case cases[] = {
      {"", "target_fps=60 frame_budget_us=16666 design_width=1680.0 design_height=1050.0"},
      {"FLORN_RENDER_TARGET_FPS=0", "target_fps=0 frame_budget_us=1000000"},
      {"FLORN_RENDER_TARGET_FPS=120", "target_fps=120 frame_budget_us=8333"},
  };
  int n = 0;
  for (const auto& c : cases) {
    Sandbox box;
    SCOPED_TRACE(c.fps);
    // Colour is off so that no escape sequence splits the `name=value` text searched for. The
    // defaults row has no setting to pass and repeats NO_COLOR in its place, which `environment`
    // reduces to one entry.
    auto child = start(box, {}, box.environment({c.fps.empty() ? "NO_COLOR=1" : c.fps, "NO_COLOR=1"}),
                       fmt::format("fps{}", n++));
    child.wait();
    const std::string out = child.output();
    EXPECT_NE(out.find("INFO florn: starting florn desktop backend_url=http://127.0.0.1:4317 control_port=None"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(c.fields), std::string::npos) << out;
  }
}

TEST(EditorProcess, WithoutHomeTheAgentIsUnavailableAndTheEditorGoesOn) {
  Sandbox box;
  auto env = box.environment({"NO_COLOR=1"});
  std::erase_if(env, [](const std::string& e) { return e.starts_with("HOME=") || e.starts_with("XDG_DATA_HOME="); });
  auto child = start(box, {}, env, "nohome");
  EXPECT_EQ(child.wait(), 1) << "it went on to the window (no display here)";
  EXPECT_NE(child.output().find("ERROR florn: native agent unavailable reason=Could not find the local agent thread "
                                "directory"),
            std::string::npos)
      << child.output();
}

// ------------------------------------------------------------ under Xvfb

class EditorUnderXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    bool missing = false;
    auto server = florn::shell::testing::Xvfb::start(missing, "1280x720x24");
    // Only a missing server skips the test; a server that is there but does not start fails it in
    // the next line.
    if (missing) GTEST_SKIP() << server.error();
    ASSERT_TRUE(server.has_value()) << server.error();
    server_ = std::move(*server);
    florn::gpu::testing::use_lavapipe();
  }

  std::vector<std::string> display_environment(const Sandbox& box, std::vector<std::string> extra) const {
    // These names are copied from the test process after the caller's entries, so where both give
    // one, the test process's value wins. A variable that is not set is left out, not passed on
    // empty.
    for (const char* name : {"DISPLAY", "VK_DRIVER_FILES", "XDG_RUNTIME_DIR", "FONTCONFIG_FILE"}) {
      if (const char* value = std::getenv(name)) extra.push_back(std::string(name) + "=" + value);
    }
    extra.push_back("NO_COLOR=1");
    return box.environment(extra);
  }

  std::unique_ptr<florn::shell::testing::Xvfb> server_;
};

TEST_F(EditorUnderXvfb, TheTokenFileIsPrivateAndSigtermQuitsInOrderRemovingIt) {
  Sandbox box;
  const fs::path token = box.root() / "control.token";
  const auto port = free_port();
  auto child = start(box, {},
                     display_environment(box, {fmt::format("FLORN_CONTROL_PORT={}", port),
                                               "FLORN_CONTROL_TOKEN_FILE=" + token.string()}),
                     "run");
  // Wait for the loop: the open surface is logged just before it runs.
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  // Running out of time does not fail here; the assertion after the loop does, and it prints the
  // log gathered so far.
  while (Clock::now() < deadline && child.output().find("control surface open") == std::string::npos) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(fs::exists(token)) << child.output() << child.errors();
  struct stat info {};
  ASSERT_EQ(::stat(token.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600U);
  const std::string content = slurp(token);
  // 64 characters and a newline. The first character outside the lowercase hexadecimal digits is
  // at index 64, so all those before it are digits and the newline comes last.
  ASSERT_EQ(content.size(), 65U);
  EXPECT_EQ(content.find_first_not_of("0123456789abcdef"), 64U);
  EXPECT_EQ(content.back(), '\n');
  EXPECT_NE(child.output().find(fmt::format("address=127.0.0.1:{}", port)), std::string::npos);
  EXPECT_EQ(child.output().find(content.substr(0, 64)), std::string::npos) << "the token is never logged";

  // The line waited for is written just before the loop runs, so this pause lets the loop begin
  // before the signal arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(::kill(child.pid(), SIGTERM), 0);
  EXPECT_EQ(child.wait(), 0) << child.output() << child.errors();
  EXPECT_FALSE(fs::exists(token)) << "a normal quit removes the token file";
  EXPECT_NE(child.output().find("journalling unsaved work journal="), std::string::npos) << child.output();
}

TEST_F(EditorUnderXvfb, WithoutARuntimeFolderTheTokenGoesWhereNoOtherUserCanPlantAndTheMcpServerFindsIt) {
  Sandbox box;
  const fs::path shared = shared_folder(box);
  const auto port = free_port();
  // What another user could leave at the names a shared folder would give.
  const fs::path planted = shared / fmt::format("florn-control-{}.token", port);
  std::ofstream(planted) << "theirs\n";
  (void)::chown(planted.c_str(), 65534, 65534);
  // The link points to a file that does not exist. An editor that wrote through it would create
  // `elsewhere`, and that is checked further down.
  fs::create_symlink(box.root() / "elsewhere", shared / fmt::format(".florn-control-{}.token.owner", port));
  const std::vector<std::string> settings = {fmt::format("FLORN_CONTROL_PORT={}", port), "TMPDIR=" + shared.string()};

  auto child = start(box, {}, without_runtime_folder(display_environment(box, settings)), "shared");
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < deadline && child.output().find("control surface open") == std::string::npos) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const fs::path token = own_folder(shared) / fmt::format("florn-control-{}.token", port);
  ASSERT_TRUE(fs::exists(token)) << child.output() << child.errors();
  struct stat info {};
  ASSERT_EQ(::lstat(own_folder(shared).c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0700U);
  EXPECT_EQ(slurp(planted), "theirs\n");
  EXPECT_FALSE(fs::exists(box.root() / "elsewhere"));

  // `Florn mcp`, given only the same port and temporary folder, signs in.
  int input[2];
  // With close-on-exec the child does not inherit the write end. Holding a copy of it, the child
  // would never see its input end when the test closes its own.
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  florn::shell::testing::ChildSetup setup;
  setup.in_fd = input[0];
  setup.out = box.root() / "mcp.out";
  setup.err = box.root() / "mcp.err";
  const pid_t mcp = florn::shell::testing::start_child({florn::app::testing::florn_executable(), "mcp"},
                                                        without_runtime_folder(box.environment(settings)), setup);
  ::close(input[0]);
  const std::string lines =
      R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})" "\n"
      R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n"
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_state","arguments":{}}})" "\n";
  ASSERT_EQ(::write(input[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()))
      << std::strerror(errno) << slurp(setup.err);
  const auto answered = Clock::now() + std::chrono::seconds(60);
  // The answer to `initialize` carries id 0, so this waits for the answer to the tool call and not
  // merely for the first line of output.
  while (Clock::now() < answered && slurp(setup.out).find(R"("id":1,)") == std::string::npos) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::close(input[1]);
  // Signed in: the answer is the editor's own, given on the welcome screen.
  const std::string answer = slurp(setup.out);
  EXPECT_NE(answer.find(R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"text":"The editor refused: Choose a project in Welcome before controlling the editor")"),
            std::string::npos)
      << answer;
  // The closed pipe is the server's end of input; it has 30 seconds to exit by itself, with any
  // status.
  EXPECT_TRUE(florn::shell::testing::wait_child(mcp, std::chrono::seconds(30)).has_value());

  ASSERT_EQ(::kill(child.pid(), SIGTERM), 0);
  EXPECT_EQ(child.wait(), 0) << child.output() << child.errors();
  EXPECT_FALSE(fs::exists(token));
}

TEST_F(EditorUnderXvfb, ATakenPortEndsTheWindowWithTheBindErrorAndStatusOne) {
  Sandbox box;
  // Declared before the child and kept to the end of the test, so the port is still taken whenever
  // the editor tries to bind it.
  const Listener taken;
  const fs::path token = box.root() / "control.token";
  auto child = start(box, {},
                     display_environment(box, {fmt::format("FLORN_CONTROL_PORT={}", taken.port),
                                               "FLORN_CONTROL_TOKEN_FILE=" + token.string()}),
                     "taken");
  EXPECT_EQ(child.wait(), 1);
  const std::string out = child.output();
  EXPECT_NE(out.find(fmt::format("ERROR florn: editor window exited with an error error=could not bind the control "
                                 "surface on port {}: Address already in use (os error 98)",
                                 taken.port)),
            std::string::npos)
      << out;
  // The file being there also shows the order of start-up: the credential is published before the
  // port is bound.
  EXPECT_TRUE(fs::exists(token)) << "the error path leaves the token file";
  EXPECT_EQ(child.errors(), "");
}

TEST_F(EditorUnderXvfb, WithoutAVulkanDriverTheWindowEndsWithItsOwnErrorOnceAndStatusOne) {
  Sandbox box;
  std::vector<std::string> env = display_environment(box, {});
  // A driver list naming no driver: the device made ahead of the window
  // fails silently, and the window reports the failure it meets itself (the
  // window shell finds no Vulkan surface support before a renderer is made).
  std::erase_if(env, [](const std::string& e) { return e.starts_with("VK_DRIVER_FILES="); });
  // Set after `display_environment` has run, since that function would put the test process's own
  // driver list over an entry passed to it.
  env.push_back("VK_DRIVER_FILES=" + (box.root() / "no-such-driver.json").string());
  auto child = start(box, {}, env, "no-driver");
  EXPECT_EQ(child.wait(), 1);
  const std::string out = child.output();
  const std::string error = "error=could not create the window: ";
  const auto journal = out.find("journalling unsaved work");
  const auto fatal = out.find("ERROR florn: fatal renderer error " + error);
  const auto ended = out.find("ERROR florn: editor window exited with an error " + error);
  // All three positions must be found before they are compared: a missing line has the largest
  // possible position and could satisfy an ordering check.
  ASSERT_NE(journal, std::string::npos) << out;
  ASSERT_NE(fatal, std::string::npos) << out;
  ASSERT_NE(ended, std::string::npos) << out;
  EXPECT_LT(journal, fatal);
  EXPECT_LT(fatal, ended);
  // The two lines matched above are the only errors, so the device that failed ahead of the window
  // added none of its own.
  EXPECT_EQ(count_of(out, "ERROR"), 2U) << out;
  EXPECT_EQ(out.find("gpu adapter selected"), std::string::npos) << out;
  EXPECT_EQ(child.errors(), "");
}

}  // namespace
}  // namespace FLORN_UNIT

// The real `Florn` under Xvfb on lavapipe, with temporary HOME and XDG
// folders, one approved root and a control port: a package opened over the
// control port, an image imported into it, Ctrl+S pressed with xdotool and
// the package read back from disk; then unsaved work journalled and the
// process killed, and the next run's recovery question brings it back.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/testing/built_paths.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "infrastructure/recovery/file_recovery_store.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "base/uuid/uuid_generator.hpp"
#include "infrastructure/zqv/testing/test_assets.hpp"
#include "protocol/control/envelope.hpp"
#include "protocol/control/line_io.hpp"
#include "protocol/testing/loopback.hpp"
#include "protocol/wire/escape.hpp"
#include "shell/testing/xvfb.hpp"

extern char** environ;

namespace FLORN_UNIT {
namespace {

namespace fs = std::filesystem;
using namespace florn;
using Clock = std::chrono::steady_clock;

// Generous: CI may run this on two busy cores with sanitizers.
constexpr auto kPatience = std::chrono::seconds(120);

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a command with the display's environment and gives its exit status.
int run(const std::vector<std::string>& arguments) {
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

std::string capture(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  ::pclose(pipe);
  return out;
}

class Editor {
 public:
  Editor(const fs::path& folder, const std::vector<std::string>& env, const std::string& tag)
      : out_(folder / (tag + ".out")) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (folder / (tag + ".err")).c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::string executable = florn::app::testing::florn_executable();
    std::vector<char*> argv{executable.data(), nullptr};
    std::vector<std::string> owned = env;
    std::vector<char*> envp;
    for (auto& e : owned) envp.push_back(e.data());
    envp.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&pid_, executable.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Editor() {
    if (pid_ > 0) kill(SIGKILL);
  }
  pid_t pid() const { return pid_; }
  std::string output() const { return slurp(out_); }
  bool wait_for_log(const std::string& text) const {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      if (output().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void kill(int signal) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  fs::path out_;
};

// One authenticated control connection.
class Control {
 public:
  Control(std::uint16_t port, const std::string& token)
      : fd_(protocol::connect_loopback(port, std::chrono::seconds(60))) {
    EXPECT_GE(fd_, 0);
    send("auth\x1f" "1\x1f" + token + "\n");
    EXPECT_EQ(line(), "ok");
  }
  ~Control() { ::close(fd_); }

  // The request's result; the version it carries is kept for the next one.
  protocol::Reply ask(const protocol::Request& request, bool mutate) {
    const auto encoded =
        protocol::encode_control_request(request, mutate ? version_ : std::optional<protocol::ProjectVersion>());
    EXPECT_TRUE(encoded);
    send(protocol::escape_line(*encoded) + "\n");
    const std::string text = line();
    const auto result = protocol::decode_control_result(protocol::unescape_line(text));
    if (const auto* versioned = std::get_if<protocol::ControlResult::Versioned>(&result.value)) {
      version_ = versioned->version;
      return versioned->reply;
    }
    if (const auto* plain = std::get_if<protocol::ControlResult::Plain>(&result.value)) return plain->reply;
    return protocol::Reply::refused("<unreadable: " + text + ">");
  }
  // Asks until the answer is no refusal, reading the version in between.
  protocol::Reply ask_until_served(const protocol::Request& request) {
    const auto deadline = Clock::now() + kPatience;
    protocol::Reply reply = protocol::Reply::refused("<not asked>");
    while (Clock::now() < deadline) {
      (void)ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::ProjectInfo{}}}, false);
      reply = ask(request, true);
      if (!std::holds_alternative<protocol::Reply::Refused>(reply.value)) return reply;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return reply;
  }

 private:
  void send(const std::string& bytes) { ASSERT_TRUE(protocol::control::write_all(fd_, bytes)); }
  std::string line() {
    auto read = reader_.read_line_limited(std::size_t{1} << 26);
    if (auto* text = std::get_if<std::string>(&read)) return std::move(*text);
    return "<eof>";
  }
  int fd_;
  protocol::control::LineReader reader_{fd_};
  std::optional<protocol::ProjectVersion> version_;
};

std::string refusal_of(const protocol::Reply& reply) {
  const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : "<not refused>";
}

bool has_node_named(const domain::Document& document, const std::string& name) {
  for (const auto& scene : document.scenes()) {
    for (const auto& id : scene.subtree(scene.root())) {
      if (scene.node(id)->name == name) return true;
    }
  }
  return false;
}

class EditorEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    bool missing = false;
    auto server = shell::testing::Xvfb::start(missing, "1280x720x24");
    if (missing) GTEST_SKIP() << server.error();
    ASSERT_TRUE(server.has_value()) << server.error();
    server_ = std::move(*server);
    gpu::testing::use_lavapipe();
    std::string pattern = (fs::temp_directory_path() / "florn-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    for (const char* sub : {"home", "data", "config", "Projects"}) fs::create_directories(folder_ / sub);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }

  std::vector<std::string> environment() const {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin",
                                    "HOME=" + (folder_ / "home").string(),
                                    "XDG_DATA_HOME=" + (folder_ / "data").string(),
                                    "XDG_CONFIG_HOME=" + (folder_ / "config").string(),
                                    "FLORN_RECOVERY_DIR=" + recovery().string(),
                                    "FLORN_PROJECT_ROOTS=" + root().string(),
                                    fmt::format("FLORN_CONTROL_PORT={}", port_),
                                    "FLORN_CONTROL_TOKEN_FILE=" + (folder_ / "control.token").string(),
                                    "NO_COLOR=1"};
    for (const char* name : {"DISPLAY", "VK_DRIVER_FILES", "XDG_RUNTIME_DIR", "FONTCONFIG_FILE"}) {
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    return env;
  }
  fs::path root() const { return folder_ / "Projects"; }
  fs::path recovery() const { return folder_ / "data" / "recovery"; }
  std::string token() const { return slurp(folder_ / "control.token").substr(0, 64); }
  std::shared_ptr<infrastructure::storage::ScopedPackageStore> store() const {
    return *infrastructure::storage::ScopedPackageStore::open({root()});
  }
  static application::documents::PackageLocator at(std::string relative) {
    return {*application::documents::ProjectRootId::from_value(1), std::move(relative)};
  }

  std::unique_ptr<shell::testing::Xvfb> server_;
  fs::path folder_;
  std::uint16_t port_ = protocol::free_loopback_port();
};

protocol::Request import_png(const std::string& name) {
  protocol::ImageImport import;
  import.path = "red.png";
  import.x = 40.0F;
  import.y = 40.0F;
  import.name = name;
  return protocol::Request{protocol::Request::PngImport{import}};
}

TEST_F(EditorEndToEnd, OpenImportSaveWithCtrlSThenRecoverAKilledRunsWork) {
  // The prepared project and an image beside it.
  domain::Document prepared = domain::Document::untitled();
  prepared.add_scene(domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  ASSERT_TRUE(store()->save(at("a.florn"), prepared, nullptr));
  const auto& png = infrastructure::zqv::testing::tiny_png();
  std::ofstream(root() / "red.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

  Editor editor(folder_, environment(), "first");
  ASSERT_TRUE(editor.wait_for_log("control surface open")) << editor.output();
  Control control(port_, token());

  // Open the package; the answer comes once its workspace is adopted.
  const protocol::Request open{protocol::Project{protocol::Project::Open{false, at("a.florn").root, "a.florn"}}};
  const protocol::Reply opened = control.ask_until_served(open);
  ASSERT_TRUE(std::holds_alternative<protocol::Reply::Project>(opened.value)) << refusal_of(opened) << editor.output();
  ASSERT_TRUE(editor.wait_for_log("document opened locator=1/a.florn")) << editor.output();

  // The image, once the window has grown into the editor.
  const protocol::Reply imported = control.ask_until_served(import_png("Red"));
  ASSERT_TRUE(std::holds_alternative<protocol::Reply::Batched>(imported.value))
      << refusal_of(imported) << editor.output();

  // Ctrl+S on the editor's window.
  const std::string windows = capture(fmt::format("xdotool search --pid {} 2>/dev/null", editor.pid()));
  ASSERT_FALSE(windows.empty()) << "no window of the editor";
  const std::string window = windows.substr(0, windows.find('\n'));
  run({"xdotool", "windowfocus", "--sync", window});
  const auto deadline = Clock::now() + kPatience;
  bool saved = false;
  while (!saved && Clock::now() < deadline) {
    run({"xdotool", "key", "--clearmodifiers", "ctrl+s"});
    saved = editor.wait_for_log("document saved locator=1/a.florn");
  }
  ASSERT_TRUE(saved) << editor.output();
  auto reopened = store()->open(at("a.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  EXPECT_TRUE(has_node_named(reopened->document, "Red")) << "the saved package holds the image";
  EXPECT_EQ(reopened->document.id(), prepared.id());

  // Unsaved work: journalled within a second or so, then the process dies.
  const protocol::Reply second = control.ask_until_served(import_png("Unsaved"));
  ASSERT_TRUE(std::holds_alternative<protocol::Reply::Batched>(second.value)) << refusal_of(second);
  const auto journal_deadline = Clock::now() + kPatience;
  bool journalled = false;
  while (!journalled && Clock::now() < journal_deadline) {
    std::error_code absent;
    for (const auto& entry : fs::directory_iterator(recovery(), absent)) {
      // Only a committed state counts, never a staged write.
      if (!entry.path().string().ends_with(".recovery.json")) continue;
      journalled |= slurp(entry.path()).find("Unsaved") != std::string::npos;
    }
    if (!journalled) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(journalled) << "the journal never held the unsaved image";
  editor.kill(SIGKILL);

  // The next run finds the killed run's state abandoned and asks about
  // it; "Open the recovered one" (the dialog's first control: Tab, then
  // Return) brings the unsaved image back.
  std::optional<application::recovery::RecoveryId> killed;
  {
    auto reader = infrastructure::recovery::FileRecoveryStore::open_as(
        recovery(), application::recovery::RecoveryId(base::new_v7()));
    ASSERT_TRUE(reader) << reader.error().message();
    auto abandoned = (*reader)->abandoned();
    ASSERT_TRUE(abandoned) << abandoned.error().message();
    for (const auto& state : *abandoned) {
      auto read = (*reader)->read(state.session);
      if (read && has_node_named(read->document, "Unsaved")) killed = state.session;
    }
    ASSERT_TRUE(killed) << "the killed run's unsaved image is waiting in the journal";
    (void)(*reader)->release();
  }
  Editor again(folder_, environment(), "second");
  ASSERT_TRUE(again.wait_for_log("control surface open")) << again.output();
  // The window is made once the loop runs, a little after the surface.
  std::string again_windows;
  const auto window_deadline = Clock::now() + kPatience;
  while (again_windows.empty() && Clock::now() < window_deadline) {
    again_windows = capture(fmt::format("xdotool search --pid {} 2>/dev/null", again.pid()));
    if (again_windows.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_FALSE(again_windows.empty()) << "no window of the second run";
  const std::string welcome = again_windows.substr(0, again_windows.find('\n'));
  const auto still_abandoned = [&] {
    auto reader = infrastructure::recovery::FileRecoveryStore::open_as(
        recovery(), application::recovery::RecoveryId(base::new_v7()));
    if (!reader) return true;
    auto abandoned = (*reader)->abandoned();
    (void)(*reader)->release();
    if (!abandoned) return true;
    for (const auto& state : *abandoned) {
      if (state.session == *killed) return true;
    }
    return false;
  };
  // The question comes with the welcome worker's first findings; a key
  // pressed before it would act on the project list instead.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const auto adopt_deadline = Clock::now() + kPatience;
  bool adopted = false;
  while (!adopted && Clock::now() < adopt_deadline) {
    run({"xdotool", "windowfocus", "--sync", welcome});
    run({"xdotool", "key", "Tab", "Return"});
    const auto settle = Clock::now() + std::chrono::seconds(3);
    while (!adopted && Clock::now() < settle) {
      adopted = !still_abandoned();
      if (!adopted) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ASSERT_TRUE(adopted) << again.output();
  // The adopted work is this run's own state now, and the editor serves it.
  Control again_control(port_, token());
  const protocol::Reply after = again_control.ask_until_served(import_png("After"));
  EXPECT_TRUE(std::holds_alternative<protocol::Reply::Batched>(after.value)) << refusal_of(after) << again.output();
  bool restored = false;
  const auto restore_deadline = Clock::now() + kPatience;
  while (!restored && Clock::now() < restore_deadline) {
    std::error_code absent;
    for (const auto& entry : fs::directory_iterator(recovery(), absent)) {
      if (!entry.path().string().ends_with(".recovery.json")) continue;
      const std::string text = slurp(entry.path());
      restored |= text.find("Unsaved") != std::string::npos && text.find("After") != std::string::npos;
    }
    if (!restored) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(restored) << "the unsaved image came back into the document being edited";
  again.kill(SIGTERM);
}

}  // namespace
}  // namespace FLORN_UNIT

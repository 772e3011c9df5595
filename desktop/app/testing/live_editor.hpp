#pragma once
// `LiveEditor`: the one fixture every end-to-end test starts the real
// `Florn` through. Each test gets a private Xvfb on lavapipe, temporary HOME
// and XDG folders, one approved root ("Projects" in the home folder), a
// control port with its token file and the editor's log captured. Start a
// run with `launch`; drive its window as a person would (`click`, `type`,
// `keys`: xdotool, mouse and keyboard only), look at it with `screenshot`,
// and talk to it as a client through `Control`.

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "application/documents/document_store.hpp"
#include "application/raster/decoded_image.hpp"
#include "domain/document/document.hpp"
#include "editor/panels/bands_host.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "protocol/capture/capture_report.hpp"
#include "protocol/control/envelope.hpp"
#include "protocol/control/line_io.hpp"
#include "protocol/testing/loopback.hpp"
#include "shell/testing/xvfb.hpp"
#include "ui/bands/model_menu/model_menu_model.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::app::testing {

using Clock = std::chrono::steady_clock;

// Generous: CI may run these on two busy cores with sanitizers.
inline constexpr auto kPatience = std::chrono::seconds(120);

// The blue of the "Box" a test's page holds, as the window shows it.
inline constexpr std::array<int, 3> kBoxBlue{51, 102, 230};

// What the editor logs once the welcome screen has listed its projects
// and takes clicks.
inline const std::string kWelcomeListed = "welcome projects listed";

// No session bus for an editor under test (see `kNoSessionBusAddress`).
inline const std::string kNoSessionBus =
    "DBUS_SESSION_BUS_ADDRESS=" + std::string(shell::testing::kNoSessionBusAddress);

// The whole file; empty when it cannot be read.
[[nodiscard]] std::string slurp(const std::filesystem::path& path);
// Runs a program (looked up on PATH) with this process's environment; its
// exit status, or -1 when it could not run or did not exit.
int run(const std::vector<std::string>& arguments);
// What a shell command printed on its standard output.
[[nodiscard]] std::string capture(const std::string& command);

// The resident memory of process `pid` in KiB (VmRSS of its status); 0 when
// it cannot be read.
[[nodiscard]] std::uint64_t resident_kib(pid_t pid);

// One run of the editor: standard output and error go to files beside the
// test's folders; a run still going when destroyed is killed. `program` is
// the command line (the built `Florn` alone when empty).
class EditorProcess {
 public:
  EditorProcess(const std::filesystem::path& folder, const std::vector<std::string>& env, const std::string& tag,
                std::vector<std::string> program = {});
  EditorProcess(const EditorProcess&) = delete;
  EditorProcess& operator=(const EditorProcess&) = delete;
  ~EditorProcess();

  [[nodiscard]] pid_t pid() const { return pid_; }
  // Its log (standard output) so far.
  [[nodiscard]] std::string output() const;
  [[nodiscard]] bool wait_for_log(const std::string& text, Clock::duration patience = kPatience) const;
  // How often the log so far holds `text`.
  [[nodiscard]] std::size_t log_count(const std::string& text) const;
  // Waits until the log holds `text` at least `times` times.
  [[nodiscard]] bool wait_for_log_count(const std::string& text, std::size_t times,
                                        Clock::duration patience = kPatience) const;
  // The first X window the process made, waiting for it; 0 when none came.
  [[nodiscard]] std::uint64_t window(Clock::duration patience = kPatience) const;
  // The process's X window titled exactly `title`, waiting for it; 0 when
  // none came.
  [[nodiscard]] std::uint64_t window_named(const std::string& title, Clock::duration patience = kPatience) const;
  // Sends `signal` and reaps the process.
  void kill(int signal);
  // The exit status once the process ends within `patience` (a signal's
  // number counts as 128 + it); none while it still runs.
  std::optional<int> wait_exit(Clock::duration patience);

 private:
  pid_t pid_ = -1;
  std::filesystem::path out_;
};

// One authenticated control connection.
class Control {
 public:
  // `omnibar` connects in the agent panel's role.
  Control(std::uint16_t port, const std::string& token, bool omnibar = false);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  ~Control();

  // The request's reply; the version it carries is kept for the next one.
  protocol::Reply ask(const protocol::Request& request, bool mutate);
  // Asks until the answer is no refusal, reading the version in between;
  // `mutate` false asks in an observe envelope.
  protocol::Reply ask_until_served(const protocol::Request& request, bool mutate = true);
  // Asks again, reading the version in between, while the editor answers
  // that it is busy and to try again (a journal write, a fit pending).
  protocol::Reply ask_while_busy(const protocol::Request& request, bool mutate = true);
  // Asks as a patient client does when the editor is slow to take a
  // request: one it withdrew unanswered ("the editor did not answer") is
  // asked again; after one whose outcome is unknown (the editor ended the
  // connection) it connects again, re-reads the version and asks again
  // unless the document moved past the version the mutation was sent
  // with (it landed; the re-read's reply is returned). Each such late
  // outcome adds one to `late`.
  protocol::Reply ask_patiently(const protocol::Request& request, bool mutate, std::size_t& late);
  // The request under exactly this envelope version (none: observed).
  protocol::Reply ask_with(const protocol::Request& request, const std::optional<protocol::ProjectVersion>& version);
  // The version the last versioned reply carried.
  [[nodiscard]] const std::optional<protocol::ProjectVersion>& version() const { return version_; }
  // The selected nodes as the "selection" query answers them, in order.
  [[nodiscard]] std::vector<domain::NodeId> selected();

 private:
  // Connects and greets, again while the editor still holds the last
  // controller's slot.
  void connect();
  void send(const std::string& bytes);
  std::string line();

  std::uint16_t port_;
  std::string token_;
  bool omnibar_;
  int fd_ = -1;
  protocol::control::LineReader reader_;
  std::optional<protocol::ProjectVersion> version_;
};

// What a node script of the MCP test client folder printed, and how it ended.
struct ScriptRun {
  int status = -1;  // the exit status; -1 when it did not run or exit
  std::string out;
  std::string err;
  // The SDK client's packages are not installed: `err` says how to install
  // them, and the script did not run.
  bool client_missing = false;
};

// Ends the running test as skipped, saying why and how to install the SDK
// client, when `run` could not start for want of it.
#define FLORN_SKIP_WITHOUT_SDK_CLIENT(run) \
  if (!(run).client_missing) {                \
  } else                                      \
    GTEST_SKIP() << (run).err

[[nodiscard]] std::string refusal_of(const protocol::Reply& reply);

// Request `n` of a client's long run over `nodes` (none empty): a rename, a
// move, a fill, an undo, a redo, the "project" read and the "capabilities"
// read, in turn, with whether it is asked as a mutation. Each turn of seven
// works on the next node and applies three undoable steps.
[[nodiscard]] std::pair<protocol::Request, bool> client_run_request(std::size_t n,
                                                                    const std::vector<domain::NodeId>& nodes);
// How many late outcomes (`Control::ask_patiently`) such a run of
// `requests` may meet: a loaded machine's editor is now and then too slow
// to take a request in time, but not one time in a hundred.
[[nodiscard]] constexpr std::size_t most_late_outcomes(std::size_t requests) { return requests / 100; }

// The middle of a box.
[[nodiscard]] inline float mid_x(const ui::Rect& box) { return box.x + box.width / 2; }
[[nodiscard]] inline float mid_y(const ui::Rect& box) { return box.y + box.height / 2; }
// Where `role` is once `surface` is laid out with the fonts the window uses
// (window points); an empty box, failing the test, when nothing has it.
[[nodiscard]] ui::Rect role_box(ui::WindowSurface& surface, std::string_view role);
// The pixels of `box` (window points) in a screenshot, row by row.
[[nodiscard]] std::vector<std::array<std::uint8_t, 3>> pixels_of(const shell::testing::Screenshot& shot,
                                                                 const ui::Rect& box);
[[nodiscard]] bool has_node_named(const domain::Document& document, const std::string& name);

class LiveEditor : public ::testing::Test {
 public:
  // Where a run's X server and control port go when a machine hands them
  // out: that display number, a port within that range. Unset, the fixture
  // finds a free display and port of its own.
  struct Placement {
    std::optional<int> display;
    std::optional<protocol::PortRange> ports;
  };

  // A package locator in the approved root.
  [[nodiscard]] static application::documents::PackageLocator at(std::string relative);

 protected:
  // Takes effect at the next SetUp.
  void place(Placement placement) { placement_ = placement; }
  // The X server's screen, "WIDTHxHEIGHTxDEPTH"; takes effect at the next
  // SetUp. Most windows fit the default 1280 × 720.
  void use_screen(std::string screen) { screen_ = std::move(screen); }
  void SetUp() override;
  void TearDown() override;

  // ------------------------------------------------------------- the run
  [[nodiscard]] std::vector<std::string> environment() const;
  // A new run of `Florn`; `tag` names its log files. `extra` entries
  // ("NAME=value") are added to the run's environment, each in place of
  // the fixture's own setting of that name.
  [[nodiscard]] std::unique_ptr<EditorProcess> launch(const std::string& tag,
                                                      const std::vector<std::string>& extra = {}) const;
  [[nodiscard]] std::filesystem::path home() const { return folder_ / "home"; }
  [[nodiscard]] std::filesystem::path root() const { return home() / "Projects"; }
  [[nodiscard]] std::filesystem::path recovery() const { return folder_ / "data" / "recovery"; }
  // The test's XDG_CACHE_HOME: every run of one test shares it, no other
  // test sees it.
  [[nodiscard]] std::filesystem::path cache() const { return folder_ / "cache"; }
  [[nodiscard]] std::string token() const;
  [[nodiscard]] std::uint16_t port() const { return port_; }
  [[nodiscard]] std::shared_ptr<infrastructure::storage::ScopedPackageStore> store() const;
  // Waits until the editor has published its credential (65 bytes).
  [[nodiscard]] bool wait_for_token(Clock::duration patience = kPatience) const;
  // A package `relative` in the approved root with one scene "Page" holding
  // the `kBoxBlue` 200 × 200 rectangle "Box" centred on the origin; the document
  // as saved.
  domain::Document save_box_package(const std::string& relative) const;
  // A package `relative` in the approved root with one scene "Page" holding
  // `count` grey 40 × 40 frames ("F0", "F1", …) in rows of 100, 50 scene
  // units apart from the origin on; the document as saved.
  domain::Document save_page_package(const std::string& relative, std::size_t count) const;
  // A package `relative` in the approved root with one scene "Page" laid out
  // as a designer lays a page out, `count` nodes below its root (the
  // document maker's cards with text, shadows, blurs, stars and twelve
  // distinct 640 × 480 photographs in turn, none without `photographs`);
  // the document as saved.
  domain::Document save_design_page_package(const std::string& relative, std::size_t count,
                                            bool photographs = true) const;
  // A package `relative` in the approved root, stored as one zip file, with
  // one scene "Page" holding a 200 × 200 picture of each of `pictures` (its
  // node's name and its one colour), side by side 40 apart from
  // (-220, -100) on; the ids of their assets in that order.
  std::vector<domain::AssetId> save_pictures_package(
      const std::string& relative,
      const std::vector<std::pair<std::string, std::array<int, 3>>>& pictures) const;
  // Damages the entry of `asset` in the zip package `relative` as a failing
  // disk does: the package still opens and lists it, but reading its bytes
  // fails the archive's check.
  void damage_zipped_asset(const std::string& relative, const domain::AssetId& asset) const;
  // A package `relative` in the approved root with one scene "Page" holding
  // a 400 x 300 frame whose name is `name_bytes` bytes of words, and, when
  // `text_bytes` is not 0, inside it a text node 360 wide growing in height
  // whose text is `text_bytes` bytes of words in spans of at most the
  // longest a span may hold; the document as saved.
  domain::Document save_long_text_package(const std::string& relative, std::size_t name_bytes,
                                          std::size_t text_bytes = 0) const;
  // Lists the packages (paths relative to the approved root) as the recent
  // projects the next run's welcome screen finds, most recent first.
  void set_recent_projects(const std::vector<std::string>& relative) const;
  // A new run that opens `relative` from the welcome screen's recent list
  // as a person does (its first row clicked once it shows), waiting until
  // the document is open and the window has grown into the editor; the
  // run and its window (0 when that did not happen).
  [[nodiscard]] std::pair<std::unique_ptr<EditorProcess>, std::uint64_t> open_from_recents(
      const std::string& tag, const std::string& relative) const;

  // Opens the package `relative` over the control port and waits until the
  // window has grown into the editor showing its first scene; the status
  // it last read (all zero when that did not happen).
  [[nodiscard]] protocol::Status open_package(Control& control, const EditorProcess& editor,
                                              const std::string& relative) const;
  // The window's status as the "status" read answers it; all zero when the
  // answer carries none.
  [[nodiscard]] static protocol::Status status_of(Control& control);
  // The window's surface of `kind` as a capture reports it now; none while
  // it does not show.
  [[nodiscard]] static std::optional<protocol::CapturedSurface> surface_of(Control& control,
                                                                          protocol::SurfaceKind kind);

  // Opens the model menu from the omnibar's model button and clicks the
  // built-in agent's model on row `row` as a person does: the button once,
  // then, once the menu shows that row (it lists nothing until the agent
  // has connected), the row once; whether the editor then logs that
  // `model_id` was chosen. `view` is the window's status (scale 1, both
  // panels shown).
  [[nodiscard]] bool choose_native_model(const EditorProcess& editor, std::uint64_t window,
                                         const protocol::Status& view, std::size_t row,
                                         const std::string& model_id) const;
  // The same for row `row` of a menu listing `rows` (as the window lists
  // the models it knows), the editor to log that `provider`'s `model_id`
  // was chosen.
  [[nodiscard]] bool choose_model(const EditorProcess& editor, std::uint64_t window, const protocol::Status& view,
                                  const std::vector<ui::model_menu::ModelMenuRow>& rows, std::size_t row,
                                  const std::string& provider, const std::string& model_id) const;

  // ------------------------------------------------------- MCP clients
  // Runs `node <script> <Florn> <arguments…>` in the MCP test client folder
  // (the pinned SDK client) with this run's environment, so a `Florn mcp`
  // the script starts reaches this editor's control port. Skips the test
  // when the folder's packages are not installed.
  [[nodiscard]] ScriptRun run_client_script(const std::string& script,
                                            const std::vector<std::string>& arguments = {}) const;

  // ---------------------------------------------- the readers of exports
  // A picture file decoded whole (PNG, JPEG or WebP); none when it does not
  // decode.
  [[nodiscard]] static std::optional<application::images::DecodedImage> decoded_file(
      const std::filesystem::path& path);
  // The first page of a PDF file as poppler draws it (`pdftoppm` at 72 dots
  // an inch: one pixel a point); none when it could not.
  [[nodiscard]] std::optional<application::images::DecodedImage> pdf_page(const std::filesystem::path& pdf) const;
  // A page as headless Chromium shows it in a window `width` x `height`
  // pixels at one pixel a CSS pixel; none when Chromium is not installed
  // (`missing` set) or drew nothing.
  [[nodiscard]] std::optional<application::images::DecodedImage> browser_shot(const std::filesystem::path& page,
                                                                             int width, int height,
                                                                             bool& missing) const;

  // ------------------------------------------------------ a person's input
  // A click of `button` (xdotool's numbers: 1 primary, 3 secondary) at
  // (x, y) points from the window's top-left.
  static void click(std::uint64_t window, float x, float y, int button = 1);
  // The pointer moved to (x, y) points from the window's top-left, no
  // button pressed.
  static void move(std::uint64_t window, float x, float y);
  // Two primary clicks at (x, y) in quick succession: a double click.
  static void double_click(std::uint64_t window, float x, float y);
  // A double click at (x, y) whose second click comes while `editor` is
  // stopped, as a window busy with a long frame is, and is read only when
  // it goes on `busy` later: the two presses happen close together and
  // are handled far apart.
  static void double_click_while_busy(std::uint64_t window, float x, float y, const EditorProcess& editor,
                                      Clock::duration busy);
  // Runs `act` while `editor` is stopped, as a window busy with a long
  // frame is, and lets it go on `busy` later: the input `act` makes waits
  // in the X server meanwhile and is read all at once.
  static void while_busy(const EditorProcess& editor, Clock::duration busy, const std::function<void()>& act);
  // The same click with `held` keys ("shift", "ctrl") down around it.
  static void click(std::uint64_t window, float x, float y, const std::vector<std::string>& held);
  // A primary-button drag from `from` to `to` (window points) in `steps`
  // pointer movements, the button held throughout; `while_held`, when
  // given, runs at `to` before the button is let go.
  // `keys` ("space", "ctrl") are held down from before the press to after
  // the release.
  static void drag(std::uint64_t window, std::pair<float, float> from, std::pair<float, float> to, int steps,
                   const std::function<void()>& while_held = {}, const std::vector<std::string>& keys = {});
  // `notches` steps of the mouse wheel at (x, y): down when positive, up
  // when negative; `keys` are held down around them.
  static void wheel(std::uint64_t window, float x, float y, int notches, const std::vector<std::string>& keys = {});
  // The window's inside size in pixels as the X server has it; (0, 0) when
  // it cannot be read.
  [[nodiscard]] static std::pair<std::uint32_t, std::uint32_t> window_size(std::uint64_t window);
  // What the panels are laid out from for `document` in `window`: its first
  // scene open, the select tool, nothing selected, at the window's size.
  [[nodiscard]] static renderer::window::BandsSource window_bands_source(const domain::Document& document,
                                                                         std::uint64_t window);
  // Types `text` into the focused window, one key at a time.
  static void type(std::uint64_t window, const std::string& text);
  // Presses xdotool key chords ("Tab", "ctrl+v") on the focused window.
  static void keys(std::uint64_t window, const std::vector<std::string>& chords);
  // Ctrl+S pressed once on `window`; whether `editor` then logs one more
  // save of the package `relative` within the patience.
  static bool save_with_keys(std::uint64_t window, const EditorProcess& editor, const std::string& relative);
  [[nodiscard]] std::expected<shell::testing::Screenshot, std::string> screenshot(std::uint64_t window) const;
  // The pixels of `box` in a fresh screenshot; empty when none was taken.
  [[nodiscard]] std::vector<std::array<std::uint8_t, 3>> look(std::uint64_t window, const ui::Rect& box) const;
  // Waits, as a person watching the screen does, until `box` no longer
  // shows `before`.
  [[nodiscard]] bool changes(std::uint64_t window, const ui::Rect& box,
                             const std::vector<std::array<std::uint8_t, 3>>& before,
                             Clock::duration patience = std::chrono::seconds(30)) const;
  // Once the spot at (x, y) holds still, clicks it once and waits, as a
  // person watching the screen does, until `box` changes; whether it did.
  [[nodiscard]] bool click_changes(std::uint64_t window, float x, float y, const ui::Rect& box) const;
  // Clicks (x, y) once and waits until the control port reads `wanted` as
  // the selection; whether it came.
  static bool click_selects(Control& control, std::uint64_t window, std::pair<float, float> at,
                            const std::vector<domain::NodeId>& wanted);
  // The same once the spot at `at` holds still (a window still settling
  // into its size draws its rows elsewhere than the click lands).
  bool click_still_selects(Control& control, std::uint64_t window, std::pair<float, float> at,
                           const std::vector<domain::NodeId>& wanted) const;
  // Where the inspector shows `role` once a person has wheeled it into
  // view: the window's inspector is wheeled back to its top, then down as
  // many notches as a mirror of the panels laid out from `source` needs
  // until `role` shows whole; its box in window points. None (and the
  // window left as it was) when it never shows. `notches`, when given, is
  // told how many notches down that took.
  [[nodiscard]] std::optional<ui::Rect> wheel_inspector_to(std::uint64_t window,
                                                           const renderer::window::BandsSource& source,
                                                           std::string_view role, int* notches = nullptr) const;
  // Where a mirror of the panels laid out from `source`, its inspector
  // wheeled `notches` notches down, shows `role` (window points); none when
  // it has no such control.
  [[nodiscard]] static std::optional<ui::Rect> inspector_box(const renderer::window::BandsSource& source,
                                                             int notches, std::string_view role);
  // Waits until `box` shows at least `pixels` pixels apart from its
  // commonest colour (text or a drawn control) and then holds still;
  // whether it came within the patience.
  [[nodiscard]] bool shows_ink(std::uint64_t window, const ui::Rect& box, std::size_t pixels = 20) const;
  // Waits until `box` looks the same in two screenshots 400 ms apart.
  void settle(std::uint64_t window, const ui::Rect& box) const;
  // Waits, as a person waits for a picture to come up, until at least
  // `pixels` pixels of the window are within `tolerance` levels of
  // `colour` in every channel; whether they came within the patience.
  [[nodiscard]] bool shows_colour(std::uint64_t window, const std::array<int, 3>& colour, std::size_t pixels,
                                  int tolerance = 16) const;
  // Clicks a text field, replaces what it holds by `text` and presses
  // Return.
  static void retype(std::uint64_t window, const ui::Rect& field, const std::string& text);
  // Waits until the window has grown past the welcome screen into the
  // editor and holds its size; that size (the last one seen when it never
  // did).
  [[nodiscard]] static std::pair<std::uint32_t, std::uint32_t> grown_into_editor(std::uint64_t window);
  // The window manager's close button, for a display without one.
  void request_close(std::uint64_t window) const;

  std::unique_ptr<shell::testing::Xvfb> server_;
  std::filesystem::path folder_;
  std::uint16_t port_ = 0;
  Placement placement_;
  std::string screen_ = "1280x720x24";
};

}  // namespace florn::app::testing

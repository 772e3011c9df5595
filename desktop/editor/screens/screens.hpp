#pragma once
// `Screens`: the window's full-window screens and the Present window. It
// owns the welcome screen with its chooser sheet and the flow's gate, the
// settings screen with its preference status and viewport, the window fit
// that ends the welcome screen and the Present window's state. Prototype
// playback's own state (`Playback`, editor/screens/playback.hpp) is an
// area of its own beside it, which `PrototypePlayer` changes. The band
// screen that is up is asked through `BandScreen`; how the window's loop
// takes each screen's events is editor/window_screens.hpp's. What needs the rest of the
// editor (opening documents, native windows, renderers) is the welcome
// flow's, the settings screen's and the window's, which call in here. Start
// at `up` and `welcome_intent`.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/welcome/welcome_access.hpp"
#include "base/channel/channel.hpp"
#include "editor/context/shown_stamp.hpp"
#include "editor/screens/present_window_ptr.hpp"
#include "editor/screens/screen.hpp"
#include "editor/screens/welcome_state.hpp"
#include "editor/events/welcome_job.hpp"
#include "platform/chooser/chooser_sheet.hpp"
#include "shell/shell.hpp"
#include "ui/bands/settings/settings.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/text_session.hpp"

namespace florn::renderer::window {

// What the window says, on the welcome screen and as a lasting warning in
// the editing view, when this run journals no unsaved work.
inline constexpr std::string_view kRecoveryOffNotice = "Crash recovery is off: unsaved work will not survive a crash.";


// What the window does after the welcome screen took an intent or an
// outcome: nothing more, show one of its open panels, open the onboarding
// screen, or install the document the outcome carries.
enum class WelcomeFollowUp : std::uint8_t { None, OpenProjectPanel, GrantFolderPanel, OpenOnboarding, Install };

class Screens {
 public:
  Screens();
  ~Screens();
  Screens(const Screens&) = delete;
  Screens& operator=(const Screens&) = delete;

  // ------------------------------------------------------ the screen up
  // The settings screen while open, else the welcome screen while shown,
  // else none. (The onboarding screen is `AgentState`'s.)
  [[nodiscard]] BandScreen* up();
  [[nodiscard]] const BandScreen* up() const;
  [[nodiscard]] const ScreenKind& kind() const { return kind_; }
  // `kind` is the screen up from now on, as the window's end and the
  // onboarding screen's close say.
  void set_kind(ScreenKind kind) {
    if (kind_ != kind) shown_.moved();
    kind_ = kind;
  }
  // Moved each time what a screen shows changes: a screen shown, closed,
  // rebuilt or laid out, an event its band or the chooser sheet took.
  [[nodiscard]] std::uint64_t shown_stamp() const { return shown_.count(); }

  // ------------------------------------------------------------- welcome
  // Shows the welcome screen, its jobs going to `jobs`; `editing` edits its
  // name field (the toolkit's own when none).
  void show_welcome(base::Sender<WelcomeJob> jobs, std::unique_ptr<ui::TextEditing> editing = nullptr);
  [[nodiscard]] const std::optional<WelcomeScreen>& welcome() const { return welcome_; }
  // What the welcome flow and its hosts change on the screen; each does
  // nothing while it is not shown. Busy while a job or an open panel is
  // outstanding; the message line; its palette; a grant opens the folder
  // granted; the folder a panel chose; the recovery question and its offer
  // go together.
  void set_welcome_busy(bool busy);
  void set_welcome_message(std::string message);
  void set_welcome_dark(bool dark);
  void open_after_grant();
  void choose_welcome_folder(std::string folder);
  void drop_recovery_question();
  // The welcome band: a press places its caret (`word`: a double press
  // selects a word); what a text menu at a point finds in its fields (none
  // off them; whether the text has a selection); laid out again at the
  // next refresh; a key for its focused field, answered as intents.
  void place_welcome_text(float x, float y, bool extend, bool word);
  [[nodiscard]] std::optional<bool> welcome_text_context(float x, float y);
  void mark_welcome_dirty();
  // The band's field `role` holds the keyboard focus.
  void focus_welcome_field(std::string_view role);
  [[nodiscard]] std::vector<ui::Intent> welcome_key(const ui::KeyEvent& event);
  // The screen's state is put in as `screen`, taken out, or dropped, and
  // nothing else changes with it (the screen up, the sheet): the window's
  // teardown drops it.
  void put_welcome(WelcomeScreen screen) {
    shown_.moved();
    welcome_.reset();
    welcome_.emplace(std::move(screen));
  }
  [[nodiscard]] std::optional<WelcomeScreen> take_welcome() {
    std::optional<WelcomeScreen> taken;
    if (welcome_) taken.emplace(std::move(*welcome_));
    welcome_.reset();
    return taken;
  }
  void drop_welcome() {
    if (welcome_) shown_.moved();
    welcome_.reset();
  }
  // Unsaved work is not journalled this run: the welcome screen says so
  // whenever it has nothing else to say.
  void set_recovery_off();
  // The chooser sheet over the welcome screen while it is up.
  [[nodiscard]] const std::optional<platform::ChooserSheet>& welcome_chooser() const { return welcome_chooser_; }
  // The sheet goes unanswered (the window is quitting).
  void drop_chooser() {
    if (welcome_chooser_) shown_.moved();
    welcome_chooser_.reset();
  }
  // The sheet over the welcome screen, laid out; it replaces any other.
  void show_chooser(platform::RootChooser chooser, bool dark);
  // One event for the sheet; a finished sheet goes, else it is laid out.
  void chooser_input(const ScreenEvent& event);
  // Preferences applied before the window exists leave the welcome screen
  // to be laid out once the window and its renderer are up.
  void defer_welcome_layout(bool deferred) { welcome_layout_deferred_ = deferred; }
  // Rebuilds and lays out the welcome band from its state.
  void refresh_welcome();
  // Marks the screen busy and sends the job; a worker that has ended leaves
  // the screen idle with "Project worker is unavailable".
  void submit_welcome_job(WelcomeJob::Kind job);
  // One intent of the welcome band behind the screen's gate: the state it
  // changes, the jobs it sends, and what the window does next.
  WelcomeFollowUp welcome_intent(ui::Intent& intent);
  // An outcome of the welcome worker: the screen is idle again and takes
  // findings, a question, a grant and every failure; a project opened,
  // created, imported or adopted is left in `outcome` for the window to
  // install (`Install`). Nothing without the screen.
  WelcomeFollowUp welcome_outcome(WelcomeOutcome& outcome);
  // The shown recovery offer when it is the one named and nothing is
  // outstanding; else "Recovery choice is unavailable; the question is
  // unchanged".
  [[nodiscard]] std::expected<RecoveryOffer, std::string> recovery_choice(const RecoveryId& id) const;
  // Ends the welcome screen and its sheet; the recent projects it found,
  // none when it was not shown.
  std::optional<std::vector<application::welcome::RecentProject>> end_welcome();

  // ------------------------------------------------------------ settings
  // Opens the settings screen at its design size with no status.
  void open_settings();
  // False when it was not open.
  bool close_settings();
  [[nodiscard]] const std::optional<ui::Settings>& settings() const { return settings_; }
  // The open settings screen rebuilt from `model` and laid out; nothing
  // while it is closed.
  void rebuild_settings(const ui::SettingsModel& model);
  // The preference status line, kept only while the screen is open.
  void set_preference_status(std::string text);
  [[nodiscard]] const std::string& preference_status() const { return settings_status_; }
  // Set once a window size other than the design size reached the screen.
  [[nodiscard]] bool settings_viewport_changed() const { return settings_viewport_changed_; }

  // ----------------------------------------------------------- the fit
  [[nodiscard]] const std::optional<WindowFit>& fit() const { return fit_; }
  // The window asked for `fit`'s size; the resize to it completes the fit.
  void await_fit(WindowFit fit) {
    fit_.reset();
    fit_.emplace(fit);
  }
  // No fit waits any more.
  void cancel_fit() { fit_.reset(); }
  [[nodiscard]] bool window_fit_pending() const { return fit_.has_value(); }
  // The fit a resize to `size` completes; none while it is not the size
  // asked for (a late report of the size before is not) or no fit waits.
  std::optional<WindowFit> complete_fit(shell::PhysicalSize size);

  // ------------------------------------------------------------- Present
  // The Present window while it is open, else null.
  [[nodiscard]] const PresentWindowPtr& present() const { return present_; }
  // Present's window is put in as it opens, taken out while one of its
  // events or frames runs (and put back after), and dropped as it closes
  // or the window goes.
  void put_present(PresentWindowPtr present) { present_ = std::move(present); }
  [[nodiscard]] PresentWindowPtr take_present() { return std::move(present_); }
  void drop_present() { present_.reset(); }

 private:
  class WelcomeView;
  class SettingsView;

  ScreenKind kind_ = ScreenKind::None;
  std::optional<WelcomeScreen> welcome_;
  bool recovery_off_ = false;
  bool welcome_layout_deferred_ = false;
  std::optional<platform::ChooserSheet> welcome_chooser_;
  std::optional<ui::Settings> settings_;
  std::string settings_status_;
  bool settings_viewport_changed_ = false;
  std::optional<WindowFit> fit_;
  PresentWindowPtr present_;
  ShownStamp shown_;
  std::unique_ptr<WelcomeView> welcome_view_;
  std::unique_ptr<SettingsView> settings_view_;
};

}  // namespace florn::renderer::window

// The full-window screens' state: the screen up and its interface, the
// welcome flow behind its gate with its jobs, outcomes and chooser sheet,
// the settings screen's opening, size and status, and the window fit.

#include "editor/screens/screens.hpp"

#include <cmath>
#include <utility>

#include "renderer/passes/text/measure.hpp"
#include <spdlog/spdlog.h>

namespace florn::renderer::window {

namespace {

constexpr std::string_view kWorking = "Working\u2026";
constexpr std::string_view kWorkerUnavailable = "Project worker is unavailable";
constexpr std::string_view kGrantFirst = "Choose a folder to grant access, then open a project.";
constexpr std::string_view kRecoveredAvailable =
    "Recovered work is available. Open its project under a folder grant to choose.";
constexpr std::string_view kChoiceUnavailable = "Recovery choice is unavailable; the question is unchanged";

// While a recovery question is up, the gate in `welcome_intent` passes these three kinds and no
// other, so a new way to answer the question must be added here too.
bool is_recovery_answer(const ui::Intent& intent) {
  return intent.get_if<ui::Intent::OpenRecovered>() != nullptr || intent.get_if<ui::Intent::OpenSaved>() != nullptr ||
         intent.get_if<ui::Intent::KeepBoth>() != nullptr;
}

// `ScreenEvent` has just two alternatives, so whatever is not a pointer event is a key event and
// the `std::get` finds it. A third alternative would make it throw.
template <typename Band>
std::vector<ui::Intent> band_input(Band& band, const ScreenEvent& event) {
  if (const auto* pointer = std::get_if<ui::PointerEvent>(&event)) return band.pointer(*pointer);
  return band.key(std::get<ui::KeyEvent>(event));
}

}  // namespace

// --------------------------------------------------------- the screens up

class Screens::WelcomeView final : public BandScreen {
 public:
  explicit WelcomeView(Screens& screens) : screens_(screens) {}
  [[nodiscard]] ScreenKind kind() const override { return ScreenKind::Welcome; }
  // Dereferences `welcome_` unchecked, so the view may be used only while `up()` returns it.
  // `close()` alone copes with a screen that is gone.
  [[nodiscard]] const domain::Scene& scene() const override { return screens_.welcome_->band.surface.scene; }
  std::vector<ui::Intent> input(const ScreenEvent& event) override {
    screens_.shown_.moved();
    return band_input(screens_.welcome_->band, event);
  }
  // The welcome screen keeps its own size.
  bool resize(base::Vec2) override { return false; }
  void close() override {
    // Tested before the resets, which would erase the answer. Closing what is already closed
    // reports no change.
    if (screens_.welcome_ || screens_.welcome_chooser_) screens_.shown_.moved();
    screens_.welcome_.reset();
    screens_.welcome_chooser_.reset();
    // Settings can be opened without dropping the welcome screen, and `kind_` is then `Settings`.
    // Ending the welcome screen underneath must leave that value alone.
    if (screens_.kind_ == ScreenKind::Welcome) screens_.kind_ = ScreenKind::None;
  }

 private:
  Screens& screens_;
};

class Screens::SettingsView final : public BandScreen {
 public:
  explicit SettingsView(Screens& screens) : screens_(screens) {}
  [[nodiscard]] ScreenKind kind() const override { return ScreenKind::Settings; }
  [[nodiscard]] const domain::Scene& scene() const override { return screens_.settings_->surface.scene; }
  std::vector<ui::Intent> input(const ScreenEvent& event) override {
    screens_.shown_.moved();
    return band_input(*screens_.settings_, event);
  }
  // The screen spans the window: a usable size other than its own is taken.
  bool resize(base::Vec2 points) override {
    ui::Settings& settings = *screens_.settings_;
    // Zero, negative, infinite and NaN sizes are refused and the last good size stays: at 760 by
    // 520, a report of 0 by 520 changes nothing and answers false.
    const bool usable = std::isfinite(points.x) && std::isfinite(points.y) && points.x > 0.0F && points.y > 0.0F;
    if (!usable || (points.x == settings.size.x && points.y == settings.size.y)) return false;
    settings.size = points;
    // The new size is only recorded here. Layout waits for `rebuild_settings`, so a caller that
    // gets true still has to bring that about.
    settings.dirty = true;
    screens_.settings_viewport_changed_ = true;
    screens_.shown_.moved();
    return true;
  }
  void close() override {
    if (screens_.settings_) screens_.shown_.moved();
    screens_.settings_.reset();
    if (screens_.kind_ == ScreenKind::Settings) screens_.kind_ = ScreenKind::None;
  }

 private:
  Screens& screens_;
};

// Both views keep a reference to this object, so it must stay at one address for as long as they
// live. They only store the reference here and read no member yet.
Screens::Screens()
    : welcome_view_(std::make_unique<WelcomeView>(*this)), settings_view_(std::make_unique<SettingsView>(*this)) {}

// Defined here because destroying the owned views needs their complete types, which exist only in
// this source file.
Screens::~Screens() = default;

BandScreen* Screens::up() {
  // Settings come first because opening them leaves `welcome_` in place. With both set, input and
  // drawing go to the settings.
  if (settings_) return settings_view_.get();
  if (welcome_) return welcome_view_.get();
  return nullptr;
}

// The non-const overload only reads members, so casting const away shares the choice without
// writing to a const object.
const BandScreen* Screens::up() const { return const_cast<Screens*>(this)->up(); }

// ---------------------------------------------------------------- welcome

void Screens::show_welcome(base::Sender<WelcomeJob> jobs, std::unique_ptr<ui::TextEditing> editing) {
  // Destroys the old screen, with its job sender, before the new one is built. `emplace` alone
  // would build its argument while the old screen still existed.
  welcome_.reset();
  welcome_.emplace(WelcomeScreen{std::move(jobs), std::move(editing)});
  // `recovery_off_` belongs to `Screens`, not to one welcome screen, so a screen shown after
  // `set_recovery_off` carries the notice too.
  if (recovery_off_) welcome_->message = std::string(kRecoveryOffNotice);
  kind_ = ScreenKind::Welcome;
  shown_.moved();
}

void Screens::set_welcome_busy(bool busy) {
  // Like the other small setters here, this changes state without redrawing. The band shows it
  // after the next `refresh_welcome`.
  if (welcome_) welcome_->busy = busy;
}

void Screens::set_welcome_message(std::string message) {
  if (welcome_) welcome_->message = std::move(message);
}

void Screens::set_welcome_dark(bool dark) {
  if (welcome_) welcome_->dark = dark;
}

void Screens::open_after_grant() {
  if (welcome_) welcome_->open_after_grant = true;
}

void Screens::choose_welcome_folder(std::string folder) {
  // A chosen folder narrows the gate to `ConfirmGrant` and `CancelWelcome` until a grant succeeds
  // or the choice is cancelled.
  if (welcome_) welcome_->chosen_folder = std::move(folder);
}

void Screens::drop_recovery_question() {
  if (!welcome_) return;
  // The question and its offer go together: the question holds the gate shut, and the offer is
  // what an answer sends to the worker.
  welcome_->question.reset();
  welcome_->offer.reset();
}

void Screens::place_welcome_text(float x, float y, bool extend, bool word) {
  if (!welcome_) return;
  layout::Shaper measure;
  (void)welcome_->band.place_text(x, y, extend, word, measure);
  shown_.moved();
}

std::optional<bool> Screens::welcome_text_context(float x, float y) {
  // Nullopt means there is no welcome screen, which differs from the band's own answer of false.
  if (!welcome_) return std::nullopt;
  return welcome_->band.text_context(x, y);
}

void Screens::focus_welcome_field(std::string_view role) {
  if (welcome_) welcome_->band.surface.focused = welcome_->band.surface.record_role_name(role);
}

void Screens::mark_welcome_dirty() {
  if (welcome_) welcome_->band.dirty = true;
}

std::vector<ui::Intent> Screens::welcome_key(const ui::KeyEvent& event) {
  if (!welcome_) return {};
  shown_.moved();
  return welcome_->band.key(event);
}

void Screens::set_recovery_off() {
  recovery_off_ = true;
  // Fills only an empty message, so a failure text or the working notice is not overwritten.
  if (welcome_ && welcome_->message.empty()) welcome_->message = std::string(kRecoveryOffNotice);
}

void Screens::show_chooser(platform::RootChooser chooser, bool dark) {
  welcome_chooser_.reset();
  welcome_chooser_.emplace(std::move(chooser), dark);
  layout::Shaper measure;
  welcome_chooser_->surface().layout(measure);
  shown_.moved();
}

void Screens::chooser_input(const ScreenEvent& event) {
  if (!welcome_chooser_) return;
  shown_.moved();
  if (const auto* pointer = std::get_if<ui::PointerEvent>(&event)) {
    welcome_chooser_->pointer(*pointer);
  } else {
    welcome_chooser_->key(std::get<ui::KeyEvent>(event));
  }
  // A finished chooser is dropped at once, which gives input back to the screen below. One still
  // open is laid out again, since the event may have changed it.
  if (welcome_chooser_->finished()) {
    welcome_chooser_.reset();
  } else {
    layout::Shaper measure;
    welcome_chooser_->surface().layout(measure);
  }
}

// Busy stays set after a successful send until `welcome_outcome` clears it, so one job runs at a
// time. Callers refresh afterwards, which shows either the working text or the failure.
void Screens::submit_welcome_job(WelcomeJob::Kind job) {
  if (!welcome_) return;
  welcome_->busy = true;
  welcome_->message = std::string(kWorking);
  if (!welcome_->jobs.send(WelcomeJob{std::move(job)})) {
    welcome_->busy = false;
    welcome_->message = std::string(kWorkerUnavailable);
  }
}

void Screens::refresh_welcome() {
  // While layout is deferred the state still changes but the band does not, so a refresh is needed
  // once the deferral ends.
  if (!welcome_ || welcome_layout_deferred_) return;
  WelcomeScreen& screen = *welcome_;
  ui::WelcomeModel model = welcome_model(screen);
  // Under the chooser sheet the screen keeps its captions: the sheet takes
  // every input until it answers.
  if (welcome_chooser_) model.busy = false;
  // Only the model's copy of busy was cleared above. `screen.busy` still holds the gate shut.
  screen.band.rebuild(std::move(model));
  layout::Shaper measure;
  const ui::TextEditing* session = screen.band.session();
  const auto name_field = screen.band.surface.record_role_name("welcome/name");
  // The name field being typed in is laid out from the live editing session, after the rebuild and
  // before the surface layout. An empty session leaves the field as the rebuild made it.
  if (screen.band.editing && screen.band.surface.scene.nodes().size() > 1 &&
      screen.band.surface.focused == name_field && session != nullptr && !session->text().empty()) {
    screen.band.surface.relayout_text_field("welcome/name", *session, false, measure);
  }
  screen.band.surface.layout(measure);
  shown_.moved();
}

// Carries out what this state can do itself and returns a follow-up for what the window must do,
// such as opening a panel. The intent is not const because names are moved out of it.
WelcomeFollowUp Screens::welcome_intent(ui::Intent& intent) {
  if (!welcome_) return WelcomeFollowUp::None;
  WelcomeScreen& s = *welcome_;
  const bool question = s.question.has_value();
  const bool waiting = s.chosen_folder.has_value();

  // Two kinds pass their own checks.
  if (auto* edited = std::get_if<ui::Intent::ProjectNameEdited>(&intent.kind)) {
    // `name` and the band's `name_text` are set together so that the two stay equal across the
    // rebuild.
    if (s.new_project && !s.busy && !question && !waiting) {
      s.name = std::move(edited->name);
      s.band.name_text = s.name;
      refresh_welcome();
    }
    return WelcomeFollowUp::None;
  }
  if (intent.get_if<ui::Intent::OfferGrant>() != nullptr) {
    if (!s.busy && !question && !waiting) {
      s.open_after_grant = true;
      s.message = std::string(kGrantFirst);
      refresh_welcome();
    }
    return WelcomeFollowUp::None;
  }

  // The gate.
  if (s.busy) return WelcomeFollowUp::None;
  // This drops `CancelWelcome` as well: a recovery question has to be answered, not backed out of.
  if (question && !is_recovery_answer(intent)) return WelcomeFollowUp::None;
  if (waiting && intent.get_if<ui::Intent::ConfirmGrant>() == nullptr &&
      intent.get_if<ui::Intent::CancelWelcome>() == nullptr) {
    return WelcomeFollowUp::None;
  }

  if (const auto* recent = intent.get_if<ui::Intent::OpenRecent>()) {
    // The index comes from a drawn row, and the list may have been replaced since. With three
    // recents, index 3 is refused.
    if (s.new_project || s.open_after_grant || recent->index >= s.recents.size()) return WelcomeFollowUp::None;
    if (!s.recents[recent->index].available) {
      // No job is sent for an unavailable project. The flag lets a later `ChooseFolder` through,
      // and a successful grant then leads to the project panel.
      s.open_after_grant = true;
    } else {
      submit_welcome_job(WelcomeJob::Open{s.recents[recent->index].path.string()});
    }
    refresh_welcome();
  } else if (intent.get_if<ui::Intent::NewProject>() != nullptr) {
    s.new_project = true;
    s.open_after_grant = false;
    s.name.clear();
    // Forgets the earlier grant, so `CreateProject` sends no job until a folder is granted for
    // this new project.
    s.granted_folder.reset();
    s.message.clear();
    refresh_welcome();
  } else if (intent.get_if<ui::Intent::OpenDocument>() != nullptr) {
    return WelcomeFollowUp::OpenProjectPanel;
  } else if (intent.get_if<ui::Intent::ConfirmGrant>() != nullptr) {
    if (!s.chosen_folder) return WelcomeFollowUp::None;
    submit_welcome_job(WelcomeJob::Grant{*s.chosen_folder});
    refresh_welcome();
  } else if (auto* choose = std::get_if<ui::Intent::ChooseFolder>(&intent.kind)) {
    if (!s.new_project && !s.open_after_grant) return WelcomeFollowUp::None;
    // Keeps the name typed so far, so that it is still there when the folder panel has been
    // answered.
    s.name = std::move(choose->name);
    return WelcomeFollowUp::GrantFolderPanel;
  } else if (auto* create = std::get_if<ui::Intent::CreateProject>(&intent.kind)) {
    if (!s.new_project) return WelcomeFollowUp::None;
    s.name = std::move(create->name);
    if (s.granted_folder) submit_welcome_job(WelcomeJob::Create{*s.granted_folder, s.name});
    refresh_welcome();
  } else if (intent.get_if<ui::Intent::CancelWelcome>() != nullptr) {
    // Cancel goes back one step at a time. The first drops a chosen folder and keeps the
    // new-project form; the next leaves the form and asks the worker for a fresh list.
    if (s.chosen_folder) {
      s.chosen_folder.reset();
    } else {
      s.new_project = false;
      s.open_after_grant = false;
      submit_welcome_job(WelcomeJob::Refresh{});
    }
    refresh_welcome();
  } else if (is_recovery_answer(intent)) {
    if (!s.offer) return WelcomeFollowUp::None;
    const bool saved = intent.get_if<ui::Intent::OpenSaved>() != nullptr;
    const bool both = intent.get_if<ui::Intent::KeepBoth>() != nullptr;
    // Opening the saved version needs a locator for it. The two flags encode the answer:
    // `OpenSaved` sends true, false; `KeepBoth` false, true; `OpenRecovered` false, false.
    if (saved && !s.offer->state.summary.locator) return WelcomeFollowUp::None;
    submit_welcome_job(WelcomeJob::RecoveryChoice{*s.offer, saved, both});
    refresh_welcome();
  } else if (intent.get_if<ui::Intent::ConnectAgent>() != nullptr) {
    return WelcomeFollowUp::OpenOnboarding;
  }
  return WelcomeFollowUp::None;
}

WelcomeFollowUp Screens::welcome_outcome(WelcomeOutcome& outcome) {
  if (!welcome_) return WelcomeFollowUp::None;
  WelcomeScreen& s = *welcome_;
  // Cleared before the outcome is looked at, so a failed job opens the gate again just as a
  // successful one does.
  s.busy = false;
  // A failed result shows its text; a successful one is the window's to
  // install.
  const auto install_or_fail = [&](const auto& result) {
    if (result) return WelcomeFollowUp::Install;
    s.message = result.error();
    refresh_welcome();
    return WelcomeFollowUp::None;
  };
  return std::visit(
      [&](auto& o) {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, WelcomeOutcome::Findings>) {
          // A failed listing replaces only the message; the recents and any question already shown
          // remain.
          if (!o.result) {
            s.message = o.result.error();
          } else {
            s.recents = std::move(o.result->recents);
            s.generation += 1;
            // Abandoned work outranks the recovery-off notice. With neither, the empty string
            // clears the working text.
            s.message = o.result->any_abandoned ? std::string(kRecoveredAvailable)
                        : recovery_off_          ? std::string(kRecoveryOffNotice)
                                                 : std::string();
            if (o.result->offer) {
              // The summary has to be taken before the next line moves the offer away.
              s.question = question_summary(*o.result->offer);
              s.offer = std::move(o.result->offer);
            }
          }
          refresh_welcome();
          // The screen takes clicks again from here; the log says so for
          // whoever waits on it.
          spdlog::info("welcome projects listed recents={}", s.recents.size());
          return WelcomeFollowUp::None;
        } else if constexpr (std::is_same_v<T, WelcomeOutcome::RecoveryQuestion>) {
          s.generation += 1;
          s.question = question_summary(o.offer);
          s.offer = std::move(o.offer);
          s.message.clear();
          refresh_welcome();
          return WelcomeFollowUp::None;
        } else if constexpr (std::is_same_v<T, WelcomeOutcome::Granted>) {
          if (!o.result) {
            // `chosen_folder` survives a failed grant, so the same folder can be confirmed again
            // or cancelled.
            s.message = o.result.error();
            refresh_welcome();
            return WelcomeFollowUp::None;
          }
          s.chosen_folder.reset();
          s.granted_folder = o.result->display_path.string();
          s.message.clear();
          refresh_welcome();
          return s.open_after_grant ? WelcomeFollowUp::OpenProjectPanel : WelcomeFollowUp::None;
        } else {
          // Every other outcome kind lands here and must have a `result` that tests true on
          // success and holds its error text otherwise.
          return install_or_fail(o.result);
        }
      },
      outcome.kind);
}

std::expected<RecoveryOffer, std::string> Screens::recovery_choice(const RecoveryId& id) const {
  // The id must match the offer now held, so an answer to an earlier question is refused. The
  // caller gets a copy, and the question stays up.
  if (welcome_ && !welcome_->busy && welcome_->offer && welcome_->offer->state.summary.session == id) {
    return *welcome_->offer;
  }
  return std::unexpected(std::string(kChoiceUnavailable));
}

std::optional<std::vector<application::welcome::RecentProject>> Screens::end_welcome() {
  std::optional<std::vector<application::welcome::RecentProject>> recents;
  // Copied before `close()` destroys the screen. Nullopt says no welcome screen was up, while an
  // empty list says it had no recents.
  if (welcome_) recents = welcome_->recents;
  welcome_view_->close();
  return recents;
}

// --------------------------------------------------------------- settings

void Screens::open_settings() {
  settings_.emplace();
  // A starting size, which holds until `resize` reports a usable one that differs.
  settings_->size = {760.0F, 520.0F};
  settings_status_.clear();
  kind_ = ScreenKind::Settings;
  shown_.moved();
}

void Screens::rebuild_settings(const ui::SettingsModel& model) {
  if (!settings_) return;
  settings_->rebuild(model);
  layout::Shaper measure;
  settings_->surface.layout(measure);
  shown_.moved();
}

bool Screens::close_settings() {
  if (!settings_) return false;
  settings_view_->close();
  return true;
}

void Screens::set_preference_status(std::string text) {
  // Text that arrives after the settings closed is dropped, and opening them again starts with an
  // empty status.
  if (settings_) settings_status_ = std::move(text);
}

// ---------------------------------------------------------------- the fit

std::optional<WindowFit> Screens::complete_fit(shell::PhysicalSize size) {
  // A zero width or height leaves the fit pending instead of completing it.
  if (!fit_ || size.width == 0 || size.height == 0) return std::nullopt;
  // A late report of the old size.
  if (size == fit_->inner_before && size != fit_->target) return std::nullopt;
  // Hands the fit out once and clears it. Going from 800 by 600 to a target of 1000 by 700, a
  // report of 800 by 600 is skipped but 990 by 700 completes it: the target need not be met
  // exactly.
  return std::exchange(fit_, std::nullopt);
}

}  // namespace florn::renderer::window

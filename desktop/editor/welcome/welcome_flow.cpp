// The welcome screen's model, and its flow: the access kept for the
// worker, the band's intents handed to the screens one by one, the two
// choosers and their answers, and the projects an outcome installs. The
// screen's own state and gate are in screens/screens.cpp. Nothing here
// touches the disk.

#include "editor/events/user_event.hpp"
#include "editor/welcome/welcome_flow.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include <spdlog/spdlog.h>

#include "editor/documents/document_session.hpp"
#include "editor/welcome/approved_root_paths.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "editor/screens/screens.hpp"
#include "editor/settings/upkeep_actions.hpp"
#include "editor/documents/welcome_paths.hpp"
#include "editor/screens/welcome_state.hpp"
#include "editor/workers/welcome_worker.hpp"
#include "editor/workers/background_work.hpp"
#include "editor/documents/document_edits.hpp"
#include "platform/chooser/chooser_sheet.hpp"

namespace florn::renderer::window {

namespace {

// Whole milliseconds since the epoch, with the fraction cut off. A time at or before the epoch
// gives 0, because a negative count would become a huge number in the unsigned cast.
std::uint64_t welcome_millis(std::chrono::system_clock::time_point at) {
  const auto since = at.time_since_epoch();
  if (since.count() <= 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace

// ------------------------------------------------------------- the model

QuestionSummary question_summary(const RecoveryOffer& offer) {
  const auto& summary = offer.state.summary;
  QuestionSummary out;
  out.saved_at_millis = offer.saved_at_millis;
  out.display_name = summary.name;
  // A document without a locator has no package, and the path then keeps its default.
  if (summary.locator) out.package_path = summary.locator->relative;
  out.written_at_millis = welcome_millis(summary.written);
  return out;
}

// Copies the screen's state into a plain value for the interface; nothing in the model points back
// at the screen.
ui::WelcomeModel welcome_model(const WelcomeScreen& screen) {
  ui::WelcomeModel model;
  for (const auto& recent : screen.recents) {
    const std::string text = recent.path.string();
    // The row's flag is the reverse of the stored one: true marks a project that isn't available.
    model.recents.push_back(ui::RecentRow{recent_name(text), lossy_utf8(text), !recent.available});
  }
  if (screen.question) {
    model.recovery = ui::RecoveryQuestion{screen.question->saved_at_millis, screen.question->display_name,
                                          screen.question->package_path, screen.question->written_at_millis};
  }
  model.revision = screen.generation;
  model.project_name = screen.name;
  model.folder = screen.granted_folder;
  model.grant_path = screen.chosen_folder;
  model.status = screen.message;
  model.creating = screen.new_project;
  model.grant_offer = screen.open_after_grant;
  model.busy = screen.busy;
  model.dark = screen.dark;
  return model;
}

// ---------------------------------------------------- access and worker

WelcomeFlow::WelcomeFlow(EditorContext& context, BackgroundWork& work, Screens& screens, DocumentEdits& document,
                         WelcomeHost& host, UpkeepActions& upkeep,
                         const std::shared_ptr<shell::Window>& window, const std::optional<EventProxy>& proxy,
                         const std::shared_ptr<const application::documents::DocumentStore>& documents,
                         const std::shared_ptr<const application::recovery::RecoveryStore>& recovery,
                         const std::optional<ImportPorts>& imports, const ui::Palette& palette)
    : context_(context),
      work_(work),
      screens_(screens),
      document_(document),
      host_(host),
      upkeep_(upkeep),
      window_(window),
      proxy_(proxy),
      documents_(documents),
      recovery_(recovery),
      imports_(imports),
      palette_(palette) {}

// Splits a new job channel in two: the screens get the sending end, and the receiving end waits
// here beside the access until `start_worker` takes it. Jobs submitted before that stay in the
// queue.
void WelcomeFlow::show(std::shared_ptr<const application::welcome::WelcomeAccess> access,
                       std::unique_ptr<ui::TextEditing> editing) {
  auto [sender, receiver] = base::channel<WelcomeJob>();
  keep_access(std::move(access), std::move(receiver));
  screens_.show_welcome(std::move(sender), std::move(editing));
}

void WelcomeFlow::keep_access(std::shared_ptr<const application::welcome::WelcomeAccess> access,
                              base::Receiver<WelcomeJob> jobs) {
  // Drops the previous access and its receiver before the new pair moves in, so the two are never
  // held together.
  access_.reset();
  access_.emplace(WelcomeAccessSlot{std::move(access), std::move(jobs)});
}

// Takes a job without waiting. With no slot, before an access is kept or after the worker took it,
// the answer is the same as for a closed channel.
std::expected<WelcomeJob, base::RecvError> WelcomeFlow::next_queued_job() {
  if (!access_) return std::unexpected(base::RecvError::Disconnected);
  return access_->jobs.try_recv();
}

void WelcomeFlow::start_worker() {
  // Without a proxy the slot stays in place, so a later call can still start the worker. After a
  // successful start the slot is empty and another call does nothing.
  if (!access_ || !proxy_) return;
  WelcomeAccessSlot slot = std::move(*access_);
  access_.reset();
  // The access is shared before the next line moves it to the worker; this copy is what
  // `recents_access` returns from then on.
  recents_access_ = slot.access;
  spawn_welcome_worker(std::move(slot.jobs), *proxy_, WelcomePorts{std::move(slot.access), recovery_, documents_});
}

// Returns a reference into the slot or to the kept copy, so it must not be held across
// `keep_access` or `start_worker`.
const std::shared_ptr<const application::welcome::WelcomeAccess>& WelcomeFlow::recents_access() const {
  return access_ ? access_->access : recents_access_;
}

// An absent access, a failed read and an empty list all give an empty string; the caller can't
// tell them apart.
std::string WelcomeFlow::first_recent_project_path() const {
  const std::shared_ptr<const application::welcome::WelcomeAccess>& access = recents_access();
  if (!access) return {};
  auto recents = access->recents();
  if (!recents || recents->empty()) return {};
  return recents->front().path.string();
}

// --------------------------------------------------------------- intents

void WelcomeFlow::intents(std::vector<ui::Intent> intents) {
  // Without a welcome screen the whole batch is dropped, and the bands aren't rebuilt either.
  if (!screens_.welcome()) return;
  for (ui::Intent& intent : intents) {
    // Checked again for each intent, because handling the one before may have closed the screen;
    // the rest of the batch is then skipped.
    if (!screens_.welcome()) break;
    switch (screens_.welcome_intent(intent)) {
      case WelcomeFollowUp::OpenProjectPanel:
        open_project_panel();
        break;
      case WelcomeFollowUp::GrantFolderPanel:
        grant_folder_panel();
        break;
      case WelcomeFollowUp::OpenOnboarding:
        host_.open_onboarding();
        break;
      case WelcomeFollowUp::None:
      case WelcomeFollowUp::Install:
        break;
    }
  }
  // Once for the batch, also after an early break, so the bands reflect whatever the handled
  // intents changed.
  upkeep_.rebuild_overlay_bands();
}

// --------------------------------------------------------------- choosers

void WelcomeFlow::open_project_panel() {
  std::vector<application::documents::ProjectRoot> roots;
  if (documents_) roots = documents_->roots();
  if (!screens_.welcome()) return;
  // With no approved root there is nowhere to choose from, so the screen is told to ask for a
  // folder first. `apply_outcome` comes back to this method when the screens answer with
  // `OpenProjectPanel`.
  if (!documents_ || roots.empty()) {
    screens_.open_after_grant();
    screens_.refresh_welcome();
    return;
  }
  if (!proxy_ || !window_) return;
  std::vector<std::string> paths;
  paths.reserve(roots.size());
  for (const auto& root : roots) paths.push_back(lossy_utf8(root.display_path.string()));
  // Stays set while the chooser is open, since `file_chosen` ignores any answer that arrives when
  // the screen isn't busy.
  screens_.set_welcome_busy(true);
  if (auto shown = open_chooser(false, std::move(paths)); !shown) {
    // No chooser opened, so no answer will come to clear the flag; left set, it would keep the
    // screen busy.
    screens_.set_welcome_busy(false);
    screens_.set_welcome_message(shown.error());
  }
  screens_.refresh_welcome();
}

void WelcomeFlow::grant_folder_panel() {
  // The same course as the project chooser, but it needs no existing root.
  if (!screens_.welcome() || !proxy_ || !window_) return;
  screens_.set_welcome_busy(true);
  if (auto shown = open_chooser(true, {}); !shown) {
    screens_.set_welcome_busy(false);
    screens_.set_welcome_message(shown.error());
  }
  screens_.refresh_welcome();
}

// Builds the chooser for a folder grant or a project file and hands it to the screens, which own
// it from then on. `roots` matters only when `grant` is false. An error comes back as text for the
// screen's message, and busy is left to the caller.
std::expected<void, std::string> WelcomeFlow::open_chooser(bool grant, std::vector<std::string> roots) {
  if (!proxy_) return std::unexpected(platform::Error(platform::Error::Kind::ImagePickerUnavailable).message());
  EventProxy proxy = *proxy_;
  // Holds its own copy of the proxy and no pointer to this flow. The answer travels as an event
  // carrying `grant`, so `file_chosen` knows which chooser it came from.
  auto done = [proxy, grant](std::optional<std::string> path) {
    // A loop that has ended drops the answer.
    (void)proxy.send_event(UserEvent(WelcomeFileChosenEvent{std::move(path), grant}));
  };
  std::expected<platform::RootChooser, platform::Error> chooser =
      grant ? platform::RootChooser::folder_grant(std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/", done)
            : platform::RootChooser::open(std::move(roots),
                                           platform::ChooserOptions{platform::ChooserOptions::Pick::Files,
                                                                    {"florn", "zqv"}, "Open project", true},
                                           done);
  if (!chooser) return std::unexpected(chooser.error().message());
  screens_.show_chooser(std::move(*chooser), is_dark(palette_));
  return {};
}

void WelcomeFlow::file_chosen(WelcomeFileChosenEvent event) {
  // An answer can arrive after the user has left the screen or when no chooser is awaited; it is
  // then ignored without touching any state.
  if (screens_.kind() != ScreenKind::Welcome || !screens_.welcome() || !screens_.welcome()->busy) return;
  screens_.set_welcome_busy(false);
  // An answer without a path only ends the busy state.
  if (event.path) {
    const std::filesystem::path path(*event.path);
    // Tested before the extension, so a granted folder whose name ends in ".zqv" is still treated
    // as a folder.
    if (event.grant) {
      screens_.choose_welcome_folder(*event.path);
    } else if (path.extension() == ".zqv") {
      // An import takes a root and a relative path, not the absolute one: with root /a, the choice
      // /a/b/x.zqv becomes "b/x.zqv". Without documents it stays empty and the message below is
      // shown.
      std::optional<PackageLocator> located;
      if (documents_) located = approved_root_relative(documents_->roots(), *event.path);
      if (located && imports_ && imports_->import_source && imports_->zqv) {
        screens_.submit_welcome_job(WelcomeJob::Import{
            ZqvImportRequest{*located, imports_->zqv, imports_->import_source, imports_->workspaces}});
      } else {
        screens_.set_welcome_message("Tovrek source is not approved or unavailable");
      }
    } else {
      // Any other extension goes to the worker as an absolute path. The comparison above is exact,
      // so ".ZQV" ends up here as well.
      screens_.submit_welcome_job(WelcomeJob::Open{*event.path});
    }
  }
  screens_.refresh_welcome();
}

// --------------------------------------------------------------- outcomes

void WelcomeFlow::apply_outcome(WelcomeOutcome outcome) {
  // The screens see the outcome first and decide what follows; only `Install` goes on to replace
  // the document. In the visit below, kinds without a branch do nothing.
  switch (screens_.welcome_outcome(outcome)) {
    case WelcomeFollowUp::Install:
      break;
    case WelcomeFollowUp::OpenProjectPanel:
      open_project_panel();
      return;
    default:
      return;
  }
  // A project opened, created, imported or adopted: the window installs it.
  std::visit(
      [&](auto&& o) {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, WelcomeOutcome::Adopted>) {
          AdoptedRecovery adopted = std::move(*o.result);
          auto assets = adopted.assets;
          // A journal write inside the replacement finds no worker.
          std::unique_ptr<RecoveryWorker> worker = work_.take_worker<RecoveryWorker>();
          auto replaced = document_.replace_document(std::move(adopted.document), adopted.locator, assets);
          // Put back before the result is checked, so a failed replacement doesn't lose the
          // worker, and before `journal_document` further down is called.
          work_.put_worker(std::move(worker));
          if (!replaced) {
            screens_.set_welcome_message(replaced.error().message());
            screens_.refresh_welcome();
            return;
          }
          host_.rotate_asset_source(assets);
          // A recovered document with unsaved changes must still count as changed. Otherwise the
          // session is marked clean and the document is journalled in its adopted state.
          if (adopted.unsaved) {
            document_.mark_dirty();
          } else {
            context_.session.mark_clean();
            document_.journal_document();
          }
          host_.fit_window_to_screen();
        } else if constexpr (std::is_same_v<T, WelcomeOutcome::Opened>) {
          auto assets = o.result->opened.assets;
          // Name and locator are copied out first, because the document is moved away two lines
          // down and the log lines still need them.
          const std::string name = o.result->opened.document.name();
          const PackageLocator locator = o.result->locator;
          auto replaced = document_.replace_document(std::move(o.result->opened.document), locator, assets);
          // Leaves before the asset source is rotated, so after a refused replacement the window
          // keeps its current source and the welcome screen shows the reason.
          if (!replaced) {
            screens_.set_welcome_message(replaced.error().message());
            screens_.refresh_welcome();
            return;
          }
          if (o.created) {
            spdlog::info("new document name={}", name);
          } else {
            spdlog::info("document opened locator={}/{}", locator.root.value(), locator.relative);
          }
          host_.rotate_asset_source(std::move(assets));
          host_.fit_window_to_screen();
        } else if constexpr (std::is_same_v<T, WelcomeOutcome::Imported>) {
          std::shared_ptr<const application::assets::AssetSource> assets = o.result->workspace;
          // An import is installed without a locator, as it has no package of its own yet; marking
          // it dirty afterwards records that it is unsaved.
          auto replaced = document_.replace_document(std::move(o.result->document), std::nullopt, assets);
          if (!replaced) {
            screens_.set_welcome_message(replaced.error().message());
            screens_.refresh_welcome();
            return;
          }
          host_.rotate_asset_source(std::move(assets));
          document_.mark_dirty();
          // No client waits here: no report goes back.
          host_.announce_import(o.result->warnings);
          host_.fit_window_to_screen();
        }
      },
      std::move(outcome.kind));
}

}  // namespace florn::renderer::window

// The welcome screen's flow on the main thread: the intents its band emits,
// the jobs sent to the welcome worker and the outcomes it posts back, the
// two choosers, and the band's refresh. Nothing here touches the disk.

#include <chrono>
#include <utility>

#include <spdlog/spdlog.h>

#include "editor/editor_window.hpp"
#include "editor/welcome/welcome_paths.hpp"
#include "editor/welcome/welcome_state.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window {

namespace {

constexpr std::string_view kWorking = "Working\u2026";
constexpr std::string_view kWorkerUnavailable = "Project worker is unavailable";
constexpr std::string_view kGrantFirst = "Choose a folder to grant access, then open a project.";
constexpr std::string_view kRecoveredAvailable =
    "Recovered work is available. Open its project under a folder grant to choose.";
constexpr std::string_view kChoiceUnavailable = "Recovery choice is unavailable; the question is unchanged";

std::uint64_t welcome_millis(std::chrono::system_clock::time_point at) {
  const auto since = at.time_since_epoch();
  if (since.count() <= 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

bool is_recovery_answer(const ui::Intent& intent) {
  return intent.get_if<ui::Intent::OpenRecovered>() != nullptr || intent.get_if<ui::Intent::OpenSaved>() != nullptr ||
         intent.get_if<ui::Intent::KeepBoth>() != nullptr;
}

}  // namespace

// ------------------------------------------------------------- the model

QuestionSummary question_summary(const RecoveryOffer& offer) {
  const auto& summary = offer.state.summary;
  QuestionSummary out;
  out.saved_at_millis = offer.saved_at_millis;
  out.display_name = summary.name;
  if (summary.locator) out.package_path = summary.locator->relative;
  out.written_at_millis = welcome_millis(summary.written);
  return out;
}

ui::WelcomeModel welcome_model(const WelcomeScreen& screen) {
  ui::WelcomeModel model;
  for (const auto& recent : screen.recents) {
    const std::string text = recent.path.string();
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

// ----------------------------------------------------------------- jobs

void EditorWindow::submit_welcome_job(WelcomeJob::Kind job) {
  if (!welcome_) return;
  welcome_->busy = true;
  welcome_->message = std::string(kWorking);
  if (!welcome_->jobs.send(WelcomeJob{std::move(job)})) {
    welcome_->busy = false;
    welcome_->message = std::string(kWorkerUnavailable);
  }
}

void EditorWindow::refresh_welcome() {
  if (!welcome_ || welcome_layout_deferred_) return;
  WelcomeScreen& screen = *welcome_;
  ui::WelcomeModel model = welcome_model(screen);
  // Under the chooser sheet the screen keeps its captions: the sheet takes
  // every input until it answers.
  if (welcome_chooser_) model.busy = false;
  screen.band.rebuild(std::move(model));
  layout::Shaper measure;
  const ui::TextEditing* session = screen.band.session();
  const auto name_field = screen.band.surface.record_role_name("welcome/name");
  if (screen.band.editing && screen.band.surface.scene.nodes().size() > 1 && screen.band.surface.focused == name_field &&
      session != nullptr && !session->text().empty()) {
    screen.band.surface.relayout_text_field("welcome/name", *session, false, measure);
  }
  screen.band.surface.layout(measure);
}

// --------------------------------------------------------------- intents

void EditorWindow::handle_welcome_intents(std::vector<ui::Intent> intents) {
  if (!welcome_) return;
  for (ui::Intent& intent : intents) {
    if (!welcome_) break;
    WelcomeScreen& s = *welcome_;
    const bool question = s.question.has_value();
    const bool waiting = s.chosen_folder.has_value();

    // Two kinds pass their own checks.
    if (auto* edited = std::get_if<ui::Intent::ProjectNameEdited>(&intent.kind)) {
      if (s.new_project && !s.busy && !question && !waiting) {
        s.name = std::move(edited->name);
        s.band.name_text = s.name;
        refresh_welcome();
      }
      continue;
    }
    if (intent.get_if<ui::Intent::OfferGrant>() != nullptr) {
      if (!s.busy && !question && !waiting) {
        s.open_after_grant = true;
        s.message = std::string(kGrantFirst);
        refresh_welcome();
      }
      continue;
    }

    // The gate.
    if (s.busy) continue;
    if (question && !is_recovery_answer(intent)) continue;
    if (waiting && intent.get_if<ui::Intent::ConfirmGrant>() == nullptr &&
        intent.get_if<ui::Intent::CancelWelcome>() == nullptr) {
      continue;
    }

    if (const auto* recent = intent.get_if<ui::Intent::OpenRecent>()) {
      if (s.new_project || s.open_after_grant || recent->index >= s.recents.size()) continue;
      if (!s.recents[recent->index].available) {
        s.open_after_grant = true;
      } else {
        submit_welcome_job(WelcomeJob::Open{s.recents[recent->index].path.string()});
      }
      refresh_welcome();
    } else if (intent.get_if<ui::Intent::NewProject>() != nullptr) {
      s.new_project = true;
      s.open_after_grant = false;
      s.name.clear();
      s.granted_folder.reset();
      s.message.clear();
      refresh_welcome();
    } else if (intent.get_if<ui::Intent::OpenDocument>() != nullptr) {
      open_project_panel();
    } else if (intent.get_if<ui::Intent::ConfirmGrant>() != nullptr) {
      if (!s.chosen_folder) continue;
      submit_welcome_job(WelcomeJob::Grant{*s.chosen_folder});
      refresh_welcome();
    } else if (auto* choose = std::get_if<ui::Intent::ChooseFolder>(&intent.kind)) {
      if (!s.new_project && !s.open_after_grant) continue;
      s.name = std::move(choose->name);
      grant_folder_panel();
    } else if (auto* create = std::get_if<ui::Intent::CreateProject>(&intent.kind)) {
      if (!s.new_project) continue;
      s.name = std::move(create->name);
      if (s.granted_folder) submit_welcome_job(WelcomeJob::Create{*s.granted_folder, s.name});
      refresh_welcome();
    } else if (intent.get_if<ui::Intent::CancelWelcome>() != nullptr) {
      if (s.chosen_folder) {
        s.chosen_folder.reset();
      } else {
        s.new_project = false;
        s.open_after_grant = false;
        submit_welcome_job(WelcomeJob::Refresh{});
      }
      refresh_welcome();
    } else if (is_recovery_answer(intent)) {
      if (!s.offer) continue;
      const bool saved = intent.get_if<ui::Intent::OpenSaved>() != nullptr;
      const bool both = intent.get_if<ui::Intent::KeepBoth>() != nullptr;
      if (saved && !s.offer->state.summary.locator) continue;
      submit_welcome_job(WelcomeJob::RecoveryChoice{*s.offer, saved, both});
      refresh_welcome();
    } else if (intent.get_if<ui::Intent::ConnectAgent>() != nullptr) {
      open_onboarding();
    }
  }
  rebuild_overlay_bands();
  request_redraw();
}

// --------------------------------------------------------------- choosers

void EditorWindow::open_project_panel() {
  std::vector<application::documents::ProjectRoot> roots;
  if (document_store_) roots = document_store_->roots();
  if (!welcome_) return;
  if (!document_store_ || roots.empty()) {
    welcome_->open_after_grant = true;
    refresh_welcome();
    return;
  }
  if (!proxy_ || !native_window_) return;
  std::vector<std::string> paths;
  paths.reserve(roots.size());
  for (const auto& root : roots) paths.push_back(lossy_utf8(root.display_path.string()));
  welcome_->busy = true;
  if (auto shown = open_welcome_chooser(false, std::move(paths)); !shown) {
    welcome_->busy = false;
    welcome_->message = shown.error();
  }
  refresh_welcome();
}

void EditorWindow::grant_folder_panel() {
  if (!welcome_ || !proxy_ || !native_window_) return;
  welcome_->busy = true;
  if (auto shown = open_welcome_chooser(true, {}); !shown) {
    welcome_->busy = false;
    welcome_->message = shown.error();
  }
  refresh_welcome();
}

// --------------------------------------------------------------- outcomes

void EditorWindow::apply_welcome_outcome(WelcomeOutcome outcome) {
  if (!welcome_) return;
  welcome_->busy = false;
  std::visit(
      [&](auto&& o) {
        using T = std::decay_t<decltype(o)>;
        WelcomeScreen& s = *welcome_;
        if constexpr (std::is_same_v<T, WelcomeOutcome::Findings>) {
          if (!o.result) {
            s.message = o.result.error();
          } else {
            s.recents = std::move(o.result->recents);
            s.generation += 1;
            s.message = o.result->any_abandoned ? std::string(kRecoveredAvailable) : std::string();
            if (o.result->offer) {
              s.question = question_summary(*o.result->offer);
              s.offer = std::move(o.result->offer);
            }
          }
          refresh_welcome();
        } else if constexpr (std::is_same_v<T, WelcomeOutcome::RecoveryQuestion>) {
          s.generation += 1;
          s.question = question_summary(o.offer);
          s.offer = std::move(o.offer);
          s.message.clear();
          refresh_welcome();
        } else if constexpr (std::is_same_v<T, WelcomeOutcome::Adopted>) {
          if (!o.result) {
            s.message = o.result.error();
            refresh_welcome();
            return;
          }
          AdoptedRecovery adopted = std::move(*o.result);
          auto assets = adopted.assets;
          // A journal write inside the replacement finds no worker.
          std::unique_ptr<RecoveryWorker> worker = std::move(work_.recovery_worker());
          auto replaced = replace_document(std::move(adopted.document), adopted.locator, assets);
          work_.recovery_worker() = std::move(worker);
          if (!replaced) {
            welcome_->message = replaced.error().message();
            refresh_welcome();
            return;
          }
          rotate_asset_source(assets);
          if (adopted.unsaved) {
            mark_dirty();
          } else {
            session_.mark_clean();
            journal_document();
          }
          fit_window_to_screen();
        } else if constexpr (std::is_same_v<T, WelcomeOutcome::Granted>) {
          if (!o.result) {
            s.message = o.result.error();
            refresh_welcome();
            return;
          }
          s.chosen_folder.reset();
          s.granted_folder = o.result->display_path.string();
          s.message.clear();
          refresh_welcome();
          if (s.open_after_grant) open_project_panel();
        } else if constexpr (std::is_same_v<T, WelcomeOutcome::Opened>) {
          if (!o.result) {
            s.message = o.result.error();
            refresh_welcome();
            return;
          }
          auto assets = o.result->opened.assets;
          const std::string name = o.result->opened.document.name();
          const PackageLocator locator = o.result->locator;
          auto replaced = replace_document(std::move(o.result->opened.document), locator, assets);
          if (!replaced) {
            welcome_->message = replaced.error().message();
            refresh_welcome();
            return;
          }
          if (o.created) {
            spdlog::info("new document name={}", name);
          } else {
            spdlog::info("document opened locator={}/{}", locator.root.value(), locator.relative);
          }
          rotate_asset_source(std::move(assets));
          fit_window_to_screen();
        } else if constexpr (std::is_same_v<T, WelcomeOutcome::Imported>) {
          if (!o.result) {
            s.message = o.result.error();
            refresh_welcome();
            return;
          }
          std::shared_ptr<const application::assets::AssetSource> assets = o.result->workspace;
          auto replaced = replace_document(std::move(o.result->document), std::nullopt, assets);
          if (!replaced) {
            welcome_->message = replaced.error().message();
            refresh_welcome();
            return;
          }
          rotate_asset_source(std::move(assets));
          mark_dirty();
          // No client waits here: the report is dropped.
          (void)announce_import(o.result->warnings);
          fit_window_to_screen();
        }
      },
      std::move(outcome.kind));
}

// ------------------------------------------------------- control's choice

std::expected<RecoveryOffer, std::string> EditorWindow::recovery_choice_for_control(const RecoveryId& id) const {
  if (welcome_ && !welcome_->busy && welcome_->offer && welcome_->offer->state.summary.session == id) {
    return *welcome_->offer;
  }
  return std::unexpected(std::string(kChoiceUnavailable));
}

}  // namespace florn::renderer::window

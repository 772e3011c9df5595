// The welcome screen's model, and the window's side of its flow: the band's
// intents handed to the screens one by one, the two choosers, and the
// projects an outcome installs. The screen's own state and gate are in
// screens/screens.cpp. Nothing here touches the disk.

#include <chrono>
#include <utility>

#include <spdlog/spdlog.h>

#include "editor/editor_window.hpp"
#include "editor/welcome/welcome_paths.hpp"
#include "editor/welcome/welcome_state.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window {

namespace {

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

// --------------------------------------------------------------- intents

void EditorWindow::handle_welcome_intents(std::vector<ui::Intent> intents) {
  if (!screens_.welcome()) return;
  for (ui::Intent& intent : intents) {
    if (!screens_.welcome()) break;
    switch (screens_.welcome_intent(intent)) {
      case WelcomeFollowUp::OpenProjectPanel:
        open_project_panel();
        break;
      case WelcomeFollowUp::GrantFolderPanel:
        grant_folder_panel();
        break;
      case WelcomeFollowUp::OpenOnboarding:
        open_onboarding();
        break;
      case WelcomeFollowUp::None:
      case WelcomeFollowUp::Install:
        break;
    }
  }
  rebuild_overlay_bands();
  request_redraw();
}

// --------------------------------------------------------------- choosers

void EditorWindow::open_project_panel() {
  std::vector<application::documents::ProjectRoot> roots;
  if (document_store_) roots = document_store_->roots();
  if (!screens_.welcome()) return;
  if (!document_store_ || roots.empty()) {
    screens_.welcome()->open_after_grant = true;
    screens_.refresh_welcome();
    return;
  }
  if (!proxy_ || !native_window_) return;
  std::vector<std::string> paths;
  paths.reserve(roots.size());
  for (const auto& root : roots) paths.push_back(lossy_utf8(root.display_path.string()));
  screens_.welcome()->busy = true;
  if (auto shown = open_welcome_chooser(false, std::move(paths)); !shown) {
    screens_.welcome()->busy = false;
    screens_.welcome()->message = shown.error();
  }
  screens_.refresh_welcome();
}

void EditorWindow::grant_folder_panel() {
  if (!screens_.welcome() || !proxy_ || !native_window_) return;
  screens_.welcome()->busy = true;
  if (auto shown = open_welcome_chooser(true, {}); !shown) {
    screens_.welcome()->busy = false;
    screens_.welcome()->message = shown.error();
  }
  screens_.refresh_welcome();
}

// --------------------------------------------------------------- outcomes

void EditorWindow::apply_welcome_outcome(WelcomeOutcome outcome) {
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
          std::unique_ptr<RecoveryWorker> worker = std::move(work_.recovery_worker());
          auto replaced = replace_document(std::move(adopted.document), adopted.locator, assets);
          work_.recovery_worker() = std::move(worker);
          if (!replaced) {
            screens_.welcome()->message = replaced.error().message();
            screens_.refresh_welcome();
            return;
          }
          persistence_.rotate_asset_source(assets);
          if (adopted.unsaved) {
            mark_dirty();
          } else {
            session_.mark_clean();
            journal_document();
          }
          fit_window_to_screen();
        } else if constexpr (std::is_same_v<T, WelcomeOutcome::Opened>) {
          auto assets = o.result->opened.assets;
          const std::string name = o.result->opened.document.name();
          const PackageLocator locator = o.result->locator;
          auto replaced = replace_document(std::move(o.result->opened.document), locator, assets);
          if (!replaced) {
            screens_.welcome()->message = replaced.error().message();
            screens_.refresh_welcome();
            return;
          }
          if (o.created) {
            spdlog::info("new document name={}", name);
          } else {
            spdlog::info("document opened locator={}/{}", locator.root.value(), locator.relative);
          }
          persistence_.rotate_asset_source(std::move(assets));
          fit_window_to_screen();
        } else if constexpr (std::is_same_v<T, WelcomeOutcome::Imported>) {
          std::shared_ptr<const application::assets::AssetSource> assets = o.result->workspace;
          auto replaced = replace_document(std::move(o.result->document), std::nullopt, assets);
          if (!replaced) {
            screens_.welcome()->message = replaced.error().message();
            screens_.refresh_welcome();
            return;
          }
          persistence_.rotate_asset_source(std::move(assets));
          mark_dirty();
          // No client waits here: the report is dropped.
          (void)persistence_.announce_import(o.result->warnings);
          fit_window_to_screen();
        }
      },
      std::move(outcome.kind));
}

}  // namespace florn::renderer::window

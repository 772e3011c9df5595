// Stand-ins for members and worker bodies that other areas of the window
// define. Each does the least the loop needs; delete this file once those
// areas are merged.

#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <spdlog/spdlog.h>

#include "base/variant/overloaded.hpp"
#include "renderer/gpu/gpu.hpp"
#include "renderer/window/editor_window.hpp"

namespace florn::renderer::window {

// ------------------------------------------------------------------ screens

void EditorWindow::resumed(shell::ActiveEventLoop& loop) {
  if (native_window_) return;
  shell::WindowAttributes attributes;
  attributes.title = config_.application_name;
  attributes.width = static_cast<std::uint32_t>(logical_size_.width);
  attributes.height = static_cast<std::uint32_t>(logical_size_.height);
  auto window = loop.create_window(attributes);
  if (!window) {
    pending_error_ = WindowError::Window{window.error().message()};
    loop.exit();
    return;
  }
  native_window_ = *window;
  auto gpu = Gpu::create(native_window_, config_.grid);
  if (!gpu) {
    pending_error_ = WindowError::Gpu{gpu.error().message()};
    loop.exit();
    return;
  }
  gpu_ = std::make_unique<Gpu>(std::move(*gpu));
  if (welcome_access_ && welcome_) submit_welcome_job(WelcomeJob::Refresh{});
}

void EditorWindow::window_event(shell::ActiveEventLoop& loop, shell::WindowId, const shell::WindowEvent& event) {
  if (std::holds_alternative<shell::events::CloseRequested>(event)) loop.exit();
}

void EditorWindow::set_preferences(std::shared_ptr<const application::preferences::Preferences> preferences) {
  if (auto theme = preferences->theme()) {
    theme_ = *theme;
  } else {
    spdlog::warn("theme preference could not be read error={}", theme.error());
  }
  preferences_ = std::move(preferences);
}

void EditorWindow::rebuild_overlay_bands() {}
void EditorWindow::update_tooltip(std::uint64_t, bool) {}
void EditorWindow::apply_welcome_outcome(WelcomeOutcome) {}
void EditorWindow::refresh_welcome() {}
void EditorWindow::submit_welcome_job(WelcomeJob::Kind job) {
  if (!welcome_) return;
  (void)welcome_->jobs.send(WelcomeJob{std::move(job)});
}
void EditorWindow::set_preference_status(std::string) {}

std::optional<PackageLocator> locate_under_roots(const std::vector<application::documents::ProjectRoot>& roots,
                                                 const std::filesystem::path& path) {
  for (const auto& root : roots) {
    auto relative = path.lexically_relative(root.display_path);
    if (relative.empty() || *relative.begin() == "..") continue;
    return PackageLocator{root.id, relative.generic_string()};
  }
  return std::nullopt;
}

// ------------------------------------------------------------------ present

void EditorWindow::open_present(shell::ActiveEventLoop&) {}
void EditorWindow::close_present() { present_open_ = false; }
shell::Window* EditorWindow::present_native_window() const { return nullptr; }

// -------------------------------------------------------------- persistence

void EditorWindow::finish_save_staging(PendingPersistence pending, PersistenceEvent event) {
  discard_stale_persistence(std::move(event));
  answer_pending(std::move(pending.request), protocol::Reply::refused("saving is not available in this build"));
}

void EditorWindow::fail_persistence(protocol::Reply reply) {
  if (!pending_persistence_) return;
  PendingPersistence pending = std::move(*pending_persistence_);
  pending_persistence_.reset();
  if (!pending.request.claim || !pending.request.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
  answer_pending(std::move(pending.request), std::move(reply));
}

void EditorWindow::fail_save_commit(protocol::Reply reply) { fail_persistence(std::move(reply)); }

void EditorWindow::finish_save_commit(PendingPersistence pending, PersistenceEvent) {
  answer_pending(std::move(pending.request), protocol::Reply{protocol::Reply::Ok{}});
}

void EditorWindow::finish_open(PendingPersistence pending, PersistenceEvent) {
  answer_pending(std::move(pending.request), protocol::Reply::refused("opening is not available in this build"));
}

void EditorWindow::finish_import(PendingPersistence pending, PersistenceEvent) {
  answer_pending(std::move(pending.request), protocol::Reply::refused("importing is not available in this build"));
}

void EditorWindow::discard_stale_persistence(PersistenceEvent event) {
  auto* prepared = std::get_if<PersistenceOutcome::Prepared>(&event.outcome.kind);
  if (prepared == nullptr || !prepared->result || !*prepared->result) return;
  std::unique_ptr<application::documents::PreparedSave> staged = std::move(*prepared->result);
  auto submitted = PersistenceWorker::submit(
      persistence_worker_.get(),
      PersistenceJob{PersistenceJob::Abort{event.locator, std::move(staged)}, event.store, event.operation,
                     event.context});
  if (submitted) return;
  auto* refused = std::get_if<PersistenceJob::Abort>(&submitted.error().job.kind);
  std::thread([handle = std::move(refused->prepared)]() mutable {
    name_current_thread("florn-persistence-abort");
    std::move(*handle).abort();
  }).detach();
}

// ------------------------------------------------------------------ exports

void EditorWindow::finish_export(ExportOutcome) {}
void EditorWindow::poll_export_worker() {}
void EditorWindow::restore_capture_surface() {}
void EditorWindow::handle_image_event(ImageOutcome) {}
void EditorWindow::handle_colour_sampled() {}
void EditorWindow::handle_image_file_chosen(ImageFileChosenEvent) {}

// ------------------------------------------------------------------ control

void EditorWindow::handle_control_event(ControlEvent event) {
  if (!event.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
  answer_pending(PendingRequest{std::move(event.reply), event.claim}, control(event.envelope.request));
}

std::expected<void, std::string> start_control_listener(ListenerInputs inputs) {
  try {
    std::thread([inputs = std::move(inputs)] {
      name_current_thread("florn-control");
      while (inputs.running->load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      ::close(inputs.socket);
    }).detach();
  } catch (const std::system_error& error) {
    return std::unexpected(thread_start_error(error));
  }
  return {};
}

// ------------------------------------------------------------ worker bodies

void persistence_worker_body(WorkerInbox<PersistenceJob> inbox, EventProxy proxy) {
  while (auto job = inbox.next()) {
    if (inbox.stopping()) return;
    PersistenceOutcome outcome{PersistenceOutcome::Aborted{}};
    PackageLocator locator = std::visit(
        base::Overloaded{
            [&](PersistenceJob::Import& import) {
              outcome.kind = PersistenceOutcome::Imported{std::unexpected(std::string("import unavailable"))};
              return import.request.source;
            },
            [&](PersistenceJob::Prepare& prepare) {
              outcome.kind = PersistenceOutcome::Prepared{
                  job->store->prepare_save(prepare.target, prepare.document, prepare.assets)};
              return prepare.target;
            },
            [&](PersistenceJob::Commit& commit) {
              outcome.kind = PersistenceOutcome::Committed{std::move(*commit.prepared).commit_with_assets()};
              return commit.target;
            },
            [&](PersistenceJob::Abort& abort) {
              std::move(*abort.prepared).abort();
              return abort.target;
            },
            [&](PersistenceJob::Open& open) {
              outcome.kind = PersistenceOutcome::Opened{job->store->open(open.locator)};
              return open.locator;
            },
        },
        job->kind);
    (void)proxy.send_event(PersistenceEvent{std::move(outcome), locator, job->operation, job->context, job->store});
  }
}

void image_worker_body(WorkerInbox<ImageJob> inbox, EventProxy proxy,
                       std::shared_ptr<const application::assets::AssetImportSource> import_source,
                       std::shared_ptr<const application::assets::AssetWorkspaceFactory> workspaces,
                       std::shared_ptr<const application::images::PngDecoder> decoder) {
  while (auto job = inbox.next()) {
    if (inbox.stopping()) return;
    (void)proxy.send_event(
        ImageEvent{image_assets::run_image_job(std::move(*job), *decoder, *import_source, workspaces.get())});
  }
}

void capture_worker_body(WorkerInbox<CaptureJob> inbox, EventProxy proxy, std::chrono::nanoseconds) {
  while (auto job = inbox.next()) {
    (void)proxy.send_event(CaptureEvent{CaptureOutcome{{CaptureResult::Cancelled{}}, job->capture, job->context}});
  }
}

void export_worker_body(WorkerInbox<ExportJob> inbox, EventProxy proxy) {
  while (auto job = inbox.next()) {
    std::uint64_t operation = 0;
    OperationContext context;
    std::visit([&](auto& kind) { operation = kind.operation, context = kind.context; }, job->kind);
    (void)proxy.send_event(ExportEvent{ExportOutcome{{ExportResult::Cancelled{}}, operation, context}});
  }
}

void recovery_worker_body(WorkerInbox<RecoveryJob> inbox, EventProxy proxy) {
  while (auto job = inbox.next()) {
    if (inbox.stopping()) return;
    const auto text = [](auto result) -> std::expected<void, std::string> {
      if (!result) return std::unexpected(result.error().message());
      return {};
    };
    RecoveryOutcome outcome{RecoveryOutcome::Done{}};
    std::visit(base::Overloaded{
                   [&](RecoveryJob::Record& record) {
                     outcome.kind = RecoveryOutcome::Done{text(job->store->record_with_origin(
                         record.document, record.locator, record.assets, record.origin))};
                   },
                   [&](RecoveryJob::Release&) { outcome.kind = RecoveryOutcome::Done{text(job->store->release())}; },
                   [&](RecoveryJob::List&) {
                     outcome.kind = RecoveryOutcome::Listed{std::unexpected(std::string("listing unavailable"))};
                   },
                   [&](RecoveryJob::Adopt&) {
                     outcome.kind = RecoveryOutcome::Adopted{std::unexpected(std::string("adoption unavailable"))};
                   },
                   [&](RecoveryJob::Check&) {
                     outcome.kind = RecoveryOutcome::Checked{std::unexpected(std::string("adoption unavailable"))};
                   },
                   [&](RecoveryJob::Discard& discard) {
                     outcome.kind = RecoveryOutcome::Discarded{text(job->store->discard(discard.id))};
                   },
               },
               job->kind);
    (void)proxy.send_event(RecoveryEvent{std::move(outcome), job->token});
  }
}

void preferences_thread_body(std::shared_ptr<const application::preferences::Preferences> preferences,
                             base::Receiver<application::preferences::ThemeChoice> jobs, EventProxy proxy) {
  while (auto choice = jobs.recv()) {
    auto saved = preferences->set_theme(*choice);
    (void)proxy.send_event(ThemeSavedEvent{saved ? std::expected<void, std::string>{}
                                                 : std::expected<void, std::string>{std::unexpect, saved.error()}});
  }
}

}  // namespace florn::renderer::window

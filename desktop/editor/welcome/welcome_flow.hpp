#pragma once
// `WelcomeFlow`: the welcome screen's flow around the state `Screens` keeps.
// It holds the welcome access until the worker starts with it (then the
// access the recent projects come from), hands the band's intents to the
// screen one by one, shows the two choosers (open a project, grant a
// folder) and takes their answers, and installs the project a worker
// outcome carries. What only the window can do (installing a document,
// fitting the window, rebuilding the screens, the palette) it asks of its `WelcomeHost`. Start at `intents`
// and `apply_outcome`.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/documents/document_store.hpp"
#include "application/recovery/recovery_store.hpp"
#include "application/welcome/welcome_access.hpp"
#include "application/zqv/zqv_importer.hpp"
#include "base/channel/channel.hpp"
#include "domain/document/document.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/context/mutation_error.hpp"
#include "editor/events/event_proxy.hpp"
#include "editor/events/welcome_job.hpp"
#include "editor/screens/recent_projects.hpp"
#include "editor/welcome/welcome_outcomes.hpp"
#include "shell/shell.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/text_session.hpp"

namespace florn::ui {
class Palette;
}  // namespace florn::ui

namespace florn::renderer::window {

class DocumentEdits;

class Screens;
class UpkeepActions;
class BackgroundWork;
struct ImportPorts;

// The welcome access and the receiving end of the welcome job queue, kept
// until the start hook starts the welcome worker with them.
struct WelcomeAccessSlot {
  std::shared_ptr<const application::welcome::WelcomeAccess> access;
  base::Receiver<WelcomeJob> jobs;
};

// What the welcome flow asks of the editor; the window implements it.
class WelcomeHost {
 public:
  // Ends the welcome screen and fits the window to the editor's screen.
  virtual void fit_window_to_screen() = 0;
  // Opens the onboarding screen.
  virtual void open_onboarding() = 0;
  // Image and imported-mesh loading switch to the installed document's
  // `source`; the visible images load again.
  virtual void rotate_asset_source(std::shared_ptr<const application::assets::AssetSource> source) = 0;
  // The "Imported" toast for the installed (imported) document.
  virtual void announce_import(const std::vector<application::zqv::ZqvWarning>& warnings) = 0;

 protected:
  ~WelcomeHost() = default;
};

class WelcomeFlow final : public WelcomeOutcomes, public RecentProjects {
 public:
  // `window`, `proxy`, `documents`, `recovery` and `imports` are the
  // window's, read when used.
  WelcomeFlow(EditorContext& context, BackgroundWork& work, Screens& screens, DocumentEdits& document, WelcomeHost& host,
              UpkeepActions& upkeep,
              const std::shared_ptr<shell::Window>& window, const std::optional<EventProxy>& proxy,
              const std::shared_ptr<const application::documents::DocumentStore>& documents,
              const std::shared_ptr<const application::recovery::RecoveryStore>& recovery,
              const std::optional<ImportPorts>& imports, const ui::Palette& palette);

  // Shows the welcome screen, `editing` editing its name field; its jobs
  // wait for `start_worker`.
  void show(std::shared_ptr<const application::welcome::WelcomeAccess> access,
            std::unique_ptr<ui::TextEditing> editing);
  // Starts the welcome worker with the kept access and queue; nothing
  // without them or without a loop.
  void start_worker();
  // The welcome band's intents, in order, behind the screen's gate.
  void intents(std::vector<ui::Intent> intents);
  // An outcome that arrives after the welcome screen ended is dropped.
  void apply_outcome(WelcomeOutcome outcome) override;
  // The answer of a chooser the flow showed; dropped unless the welcome
  // screen is up and waits for it.
  void file_chosen(WelcomeFileChosenEvent event);
  // Keeps `access` and the receiving end of the job queue until the worker
  // starts with them, in place of any kept before.
  void keep_access(std::shared_ptr<const application::welcome::WelcomeAccess> access, base::Receiver<WelcomeJob> jobs);
  // The kept queue goes, as when its worker ends.
  void drop_job_queue() { access_.reset(); }
  // The next job queued for the worker; `Disconnected` when no queue is kept.
  [[nodiscard]] std::expected<WelcomeJob, base::RecvError> next_queued_job();
  // Where the recent projects come from: the kept access, else the one the
  // worker started with; none before the welcome screen was shown.
  [[nodiscard]] const std::shared_ptr<const application::welcome::WelcomeAccess>& recents_access() const;
  [[nodiscard]] std::string first_recent_project_path() const override;

 private:
  void open_project_panel();
  void grant_folder_panel();
  std::expected<void, std::string> open_chooser(bool grant, std::vector<std::string> roots);

  EditorContext& context_;
  BackgroundWork& work_;
  Screens& screens_;
  DocumentEdits& document_;
  WelcomeHost& host_;
  UpkeepActions& upkeep_;
  const std::shared_ptr<shell::Window>& window_;
  const std::optional<EventProxy>& proxy_;
  const std::shared_ptr<const application::documents::DocumentStore>& documents_;
  const std::shared_ptr<const application::recovery::RecoveryStore>& recovery_;
  const std::optional<ImportPorts>& imports_;
  // The chooser sheet follows the palette.
  const ui::Palette& palette_;
  std::optional<WelcomeAccessSlot> access_;
  // The recent projects once the welcome worker has taken the slot.
  std::shared_ptr<const application::welcome::WelcomeAccess> recents_access_;
};

}  // namespace florn::renderer::window

#pragma once
// `ProjectMenu`: the breadcrumb's project menu, opened under the breadcrumb
// with the first five recent projects and the context it was made in; an
// entry becomes the project request a control client could send (its
// answer polled each frame), or a refusal shown as "Refused: {text}" on the
// next frame. It also keeps the open panels' picks (Open… and the library
// file panel), queued from any thread and taken by the next frame's band
// upkeep, and the File rows of the shortcut table. An open panel needs
// the native window it is handed.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "application/documents/document_store.hpp"
#include "application/welcome/welcome_access.hpp"
#include "base/channel/channel.hpp"
#include "base/uuid/uuid.hpp"
#include "domain/document/document.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/context/shown_stamp.hpp"
#include "platform/chooser/root_chooser.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"
#include "protocol/control/control_claim.hpp"
#include "shell/shell.hpp"
#include "ui/intent.hpp"

namespace florn::renderer::canvas_chrome {
class Toast;
}  // namespace florn::renderer::canvas_chrome

namespace florn::ui {
class Palette;
}  // namespace florn::ui

namespace florn::renderer::window {

class RequestIntake;
class PanelRequests;
class Bands;
class ProtocolEdits;
enum class ScreenKind : std::uint8_t;
class TextTyping;

// What the project menu asks of the persistence roads, which answer its
// project requests, and of the approved-root sheet it opens; the window
// answers it from them.
class ProjectMenuHost {
 public:
  // Save on the File row's shortcut; the refusal text when there is
  // nothing to save it to. Its answer joins the project replies.
  [[nodiscard]] virtual std::optional<std::string> save_shortcut() = 0;
  // The answer of a project request the menu posted joins the project
  // replies.
  virtual void await_project_reply(base::Receiver<protocol::ControlOutcome> receiver) = 0;
  // A refusal of the menu's own joins the project replies.
  virtual void note_project_refusal(std::string text) = 0;
  // The project replies that arrived since the last call, in order.
  [[nodiscard]] virtual std::vector<protocol::Reply> take_project_replies() = 0;
  // The sheet over the approved `roots`, answering `done`; the error text
  // when it cannot be shown.
  [[nodiscard]] virtual std::optional<std::string> show_root_sheet(
      const std::vector<application::documents::ProjectRoot>& roots, platform::ChooserOptions options,
      platform::ChooserCompletion done) = 0;

 protected:
  ~ProjectMenuHost() = default;
};

class ProjectMenu {
 public:
  enum class Entry : std::uint8_t { New, Open, Save, SaveAs, Recent, Close };
  // The session, document and revision a project menu or an open panel was
  // made for; a pick or a Recent row from another context is dropped.
  struct Context {
    base::Uuid session;
    domain::DocumentId document;
    std::uint64_t revision = 0;
    bool operator==(const Context&) const = default;
  };
  // A file chosen in an open panel (none: cancelled).
  struct ProjectPick {
    Context context;
    std::optional<std::string> path;
  };
  struct LibraryPick {
    base::Uuid session;
    std::string path;
  };
  struct PickQueues {
    std::mutex lock;
    std::vector<ProjectPick> projects;
    std::vector<LibraryPick> libraries;
  };

  // `panel_controller` carries the panels' upkeep and the File rows' intents.
  ProjectMenu(EditorContext& context, Bands& bands, PanelRequests& panel_controller, const ScreenKind& screen_up,
              ProjectMenuHost& host, ProtocolEdits& edits, TextTyping& typing, canvas_chrome::Toast& toast,
              RequestIntake& intake, const std::shared_ptr<shell::Window>& native_window,
              const std::shared_ptr<const application::documents::DocumentStore>& documents,
              const ui::Palette& palette)
      : context_(context),
        bands_(bands),
        panel_controller_(panel_controller),
        screen_up_(screen_up),
        host_(host),
        edits_(edits),
        typing_(typing),
        toast_(toast),
        intake_(intake),
        native_window_(native_window),
        documents_(documents),
        palette_(palette) {}
  ProjectMenu(const ProjectMenu&) = delete;
  ProjectMenu& operator=(const ProjectMenu&) = delete;

  // The recent projects the welcome screen handed over; the menu lists the
  // first five.
  void set_recent_projects(std::vector<application::welcome::RecentProject> recents) {
    recent_projects_ = std::move(recents);
  }
  void open();
  void action(Entry entry, std::uint64_t index = 0);
  // Whether the menu was made in another context than the current one (or
  // never made).
  [[nodiscard]] bool stale() const { return context_made_ != current_context(); }
  [[nodiscard]] Context current_context() const;
  // The File rows of the shortcut table (New project…, Open…, Save, Save
  // as…) with `modifiers`: the menu's entry for each, then the panels
  // follow; false for any other key.
  bool file_shortcut(const shell::LogicalKey& key, shell::Modifiers modifiers);
  // Open… and the library file panel: the sheet over the approved roots,
  // whose answer waits in the pick queues for the next frame. The error
  // text when it cannot be shown.
  [[nodiscard]] std::optional<std::string> open_project_chooser(
      const std::vector<application::documents::ProjectRoot>& roots);
  [[nodiscard]] std::optional<std::string> open_library_chooser(
      const std::vector<application::documents::ProjectRoot>& roots);
  [[nodiscard]] const std::shared_ptr<PickQueues>& pick_queues() const { return pick_queues_; }
  // Takes the queued picks and the project requests' answers; a refusal
  // among them (the last answer of the frame) is toasted.
  void take_picks_and_notice();
  // Moved each time the menu has a notice to show: a refusal of its own,
  // which the next frame's `take_picks_and_notice` toasts, and the toast.
  [[nodiscard]] std::uint64_t shown_stamp() const { return shown_.count(); }

 private:
  // Posts `request` to the window's own control handling as a client's,
  // under the current project version; its answer joins the project
  // replies.
  void post_request(protocol::Request request);
  [[nodiscard]] std::vector<application::documents::ProjectRoot> roots() const;

  EditorContext& context_;
  Bands& bands_;
  PanelRequests& panel_controller_;
  const ScreenKind& screen_up_;
  ProjectMenuHost& host_;
  ProtocolEdits& edits_;
  // Text being typed on the canvas lands before the menu opens.
  TextTyping& typing_;
  canvas_chrome::Toast& toast_;
  // The approved-root chooser, the one modal sheet over the editor.
  // Where the menu's project requests are posted, as a client's are.
  RequestIntake& intake_;
  const std::shared_ptr<shell::Window>& native_window_;
  const std::shared_ptr<const application::documents::DocumentStore>& documents_;
  const ui::Palette& palette_;
  std::optional<Context> context_made_;
  std::vector<application::welcome::RecentProject> recent_projects_;
  std::vector<application::welcome::RecentProject> menu_recents_;
  std::shared_ptr<PickQueues> pick_queues_ = std::make_shared<PickQueues>();
  ShownStamp shown_;
};

}  // namespace florn::renderer::window

// The breadcrumb's project menu: built from the recent projects and placed
// under the breadcrumb; its entries as the project requests a control
// client could send, handed to the window's own control handling. Every
// refusal reaches the person as "Refused: {text}" on the next frame. Also
// the File rows of the shortcut table, which act as the menu's entries.

#include "editor/bands/project_menu.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>

#include <spdlog/spdlog.h>

#include "editor/events/panel_requests.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/bands/project_paths.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/welcome/approved_root_paths.hpp"
#include "editor/documents/text_typing.hpp"
#include "editor/screens/screen.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "editor/documents/welcome_paths.hpp"
#include "renderer/canvas/canvas_chrome/toast.hpp"
#include "renderer/interaction/shortcuts/binding.hpp"

namespace florn::renderer::window {

namespace {

constexpr std::string_view kOpenNeedsRoot = "Open requires an approved project root; choose a folder in Welcome";
constexpr std::string_view kOpenUnsaved =
    "The open project has unsaved changes; save it before opening another project";
constexpr std::string_view kOpenNoWindow = "Open project picker is unavailable without a native window";
constexpr std::string_view kSaveAsUnavailable = "Save as is unavailable: the platform has no save destination picker";
constexpr std::string_view kRecentStale = "Recent project menu is stale; reopen it";
constexpr std::string_view kRecentUnavailable = "Recent project row is unavailable";
constexpr std::string_view kRecentMissing = "Recent project is missing; choose its folder in Welcome";
constexpr std::string_view kCloseUnavailable = "Close project is unavailable: Welcome access is not retained after handoff";

}  // namespace

// Equality covers all three parts, so a menu made at revision 7 no longer matches once the same
// document reaches revision 8.
ProjectMenu::Context ProjectMenu::current_context() const {
  const DocumentSession& session = context_.session;
  return Context{session.project_id(), session.document().id(), session.revision()};
}

// Reads the store afresh on each call, since `documents_` refers to the window's own pointer and
// may be null. Without a store the list is empty, which Open refuses and the path lookup finds
// nothing in.
std::vector<application::documents::ProjectRoot> ProjectMenu::roots() const {
  return documents_ ? documents_->roots() : std::vector<application::documents::ProjectRoot>{};
}

void ProjectMenu::post_request(protocol::Request request) {
  auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
  // The receiver goes to the host before the request is handled, so an answer sent during the
  // handling already has its reader.
  host_.await_project_reply(std::move(receiver));
  intake_.handle_control_event(
      ControlEvent{protocol::RequestEnvelope{std::move(request), context_.session.project_version()}, std::move(sender),
                   protocol::ControlClaim::posted()});
}

void ProjectMenu::open() {
  // Typing ends before the context is taken at the bottom of this method. Text that lands may move
  // the revision, and a context taken earlier would make each Recent row stale at once.
  typing_.end();
  panel_controller_.sync();
  bands_.close_floating();
  // A copy of the rows shown, so a row's index keeps its meaning even if `set_recent_projects`
  // replaces the full list while the menu is up. The minimum keeps the end iterator in range: 3
  // recents copy 3, 8 copy `kRecentLimit`.
  menu_recents_.assign(recent_projects_.begin(),
                       recent_projects_.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                                      recent_projects_.size(), ui::top_bar::ProjectMenu::kRecentLimit)));
  ui::top_bar::ProjectMenuModel model;
  for (const auto& recent : menu_recents_) model.recent_projects.push_back(recent_name(recent.path.string()));
  model.can_save = screen_up_ != ScreenKind::Welcome;
  model.dark = is_dark(palette_);
  bands_.open_project_menu(std::move(model));
  context_made_ = current_context();
}

void ProjectMenu::action(Entry entry, std::uint64_t index) {
  bands_.close_floating();
  // Comes before the unsaved-changes check and the context comparison below, so both see any text
  // that lands here.
  typing_.end();
  // Only queues the text and moves the stamp; `take_picks_and_notice` does the toasting. It
  // returns nothing, which lets a case write `return refuse(...)` to leave at once.
  const auto refuse = [&](std::string_view text) {
    host_.note_project_refusal(std::string(text));
    shown_.moved();
  };
  switch (entry) {
    case Entry::New:
      post_request(protocol::Request{protocol::Project{protocol::Project::New{false, "Untitled"}}});
      return;
    case Entry::Open: {
      const std::vector<application::documents::ProjectRoot> roots = this->roots();
      // The first failing check is the one reported: with no roots and unsaved changes, the person
      // reads about the root.
      if (roots.empty()) return refuse(kOpenNeedsRoot);
      if (context_.session.dirty()) return refuse(kOpenUnsaved);
      if (!native_window_) return refuse(kOpenNoWindow);
      // An error means the sheet was not shown. Without one, the choice arrives later through the
      // pick queue.
      if (std::optional<std::string> error = open_project_chooser(roots)) return refuse(*error);
      return;
    }
    case Entry::Save:
      if (auto refusal = host_.save_shortcut()) refuse(*refusal);
      return;
    case Entry::SaveAs: return refuse(kSaveAsUnavailable);
    case Entry::Recent: {
      // The context is checked before the index. An action sent before the first `open()` has no
      // context and is refused as stale too.
      if (!context_made_ || *context_made_ != current_context()) return refuse(kRecentStale);
      // Compared at full 64-bit width before the cast below. With 3 rows, 0 to 2 pass and 3 is
      // refused.
      if (index >= menu_recents_.size()) return refuse(kRecentUnavailable);
      const auto& recent = menu_recents_[static_cast<std::size_t>(index)];
      if (!recent.available) return refuse(kRecentMissing);
      // A recent row gets the same root and extension checks as a file picked in the chooser;
      // having been opened before does not exempt it.
      auto request = bands::project_open_request(documents_.get(), recent.path.string());
      if (auto* refusal = std::get_if<std::string>(&request)) return refuse(*refusal);
      post_request(std::move(std::get<protocol::Request>(request)));
      return;
    }
    case Entry::Close: return refuse(kCloseUnavailable);
  }
  // Each case above returns. Reaching this line is undefined behaviour, so a new `Entry` needs its
  // own returning case.
  std::unreachable();
}

bool ProjectMenu::file_shortcut(const shell::LogicalKey& key, shell::Modifiers modifiers) {
  using Kind = shortcuts::Action::Kind;
  // A key whose first matching row is not a File action returns false, even if a later row would
  // match it.
  for (const auto& binding : shortcuts::bindings()) {
    if (!binding.matches(key, modifiers)) continue;
    // The first row the key matches decides.
    const Kind kind = binding.action.kind;
    if (kind == Kind::NewProject) {
      panel_controller_.apply_intents({ui::Intent{ui::Intent::NewProject{}}});
    } else if (kind == Kind::Open) {
      panel_controller_.apply_intents({ui::Intent{ui::Intent::OpenProject{}}});
    } else if (kind == Kind::Save) {
      panel_controller_.apply_intents({ui::Intent{ui::Intent::SaveProject{}}});
    } else if (kind == Kind::SaveAs) {
      // Save as goes straight to the menu's entry, while the other three travel as panel intents.
      action(Entry::SaveAs);
    } else {
      return false;
    }
    panel_controller_.sync();
    return true;
  }
  return false;
}

std::optional<std::string> ProjectMenu::open_project_chooser(
    const std::vector<application::documents::ProjectRoot>& roots) {
  // Every answer, a cancel too, waits for the next frame with the context
  // the sheet opened in.
  auto done = [queues = pick_queues_, context = current_context()](std::optional<std::string> path) {
    std::lock_guard held(queues->lock);
    queues->projects.push_back(ProjectPick{context, std::move(path)});
  };
  return host_.show_root_sheet(
      roots, platform::ChooserOptions{platform::ChooserOptions::Pick::Files, {"florn", "zqv"}, "Open project", true},
      std::move(done));
}

std::optional<std::string> ProjectMenu::open_library_chooser(
    const std::vector<application::documents::ProjectRoot>& roots) {
  // Only a chosen file waits; a cancel leaves the queue as it is.
  auto done = [queues = pick_queues_, session = context_.session.project_id()](std::optional<std::string> path) {
    if (!path) return;
    std::lock_guard held(queues->lock);
    queues->libraries.push_back(LibraryPick{session, std::move(*path)});
  };
  return host_.show_root_sheet(
      roots, platform::ChooserOptions{platform::ChooserOptions::Pick::Files, {"florn"}, "Choose library file", true},
      std::move(done));
}

void ProjectMenu::take_picks_and_notice() {
  std::vector<ProjectPick> projects;
  std::vector<LibraryPick> libraries;
  {
    // The lock covers just the two swaps, so a chooser answering on another thread never waits for
    // the requests and edits below. A pick arriving after the swap stays for the next call.
    std::lock_guard held(pick_queues_->lock);
    projects.swap(pick_queues_->projects);
    libraries.swap(pick_queues_->libraries);
  }
  // Taken once, before any request is posted, so each project pick is compared with the state this
  // call began with.
  const Context now = current_context();
  for (ProjectPick& pick : projects) {
    // The document moved on while the panel was open, or it was cancelled.
    if (pick.context != now || !pick.path) continue;
    auto request = bands::project_open_request(documents_.get(), *pick.path);
    if (auto* refusal = std::get_if<std::string>(&request)) {
      // Joins the replies taken further down, so this refusal can be toasted in the same call.
      host_.note_project_refusal(std::move(*refusal));
      continue;
    }
    post_request(std::move(std::get<protocol::Request>(request)));
  }
  for (LibraryPick& pick : libraries) {
    if (pick.session != context_.session.project_id()) continue;
    // The roots are read again here, so the file must lie in a root approved now, not just when
    // the sheet opened. The located result serves as a check only; the reference below keeps the
    // full path.
    if (!approved_root_relative(roots(), pick.path)) {
      spdlog::warn("band intent refused: choose a .florn file within an approved project root intent=OpenAttachLibrary");
      continue;
    }
    const std::filesystem::path path(pick.path);
    domain::LibraryRef library;
    // The stem drops the folder and the last extension: "/roots/a/Icons.florn" is named "Icons".
    library.name = lossy_utf8(path.stem().string());
    library.source = domain::LibrarySource{domain::LibrarySource::File{pick.path}};
    const std::optional<protocol::Reply> reply = edits_.apply_edit(protocol::Edit{protocol::Edit::AttachLibrary{library}});
    if (reply) {
      // A refused attach is logged and does not join the project replies, so it raises no toast.
      if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply->value)) {
        spdlog::warn("band intent refused intent={} reason={}", "OpenAttachLibrary", refused->message);
      }
    }
  }
  // Of this frame's answers only the last is the notice; only a refusal
  // shows.
  std::vector<protocol::Reply> replies = host_.take_project_replies();
  if (replies.empty()) return;
  // A refusal followed by an Ok in the same frame shows nothing; an Ok followed by a refusal shows
  // the refusal.
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&replies.back().value)) {
    if (canvas_chrome::Toast::validate(refused->message)) {
      toast_.show(true, refused->message, false, context_.clock.now());
    }
    shown_.moved();
  }
}

}  // namespace florn::renderer::window

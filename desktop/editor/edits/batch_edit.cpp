// The "batch" edit: its members translated one after another, each against
// the document with the earlier ones applied, then applied together as one
// undo step; the first member that is refused or answers for itself ends
// the batch with nothing applied.

#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "domain/scene/command/command_kinds.hpp"
#include "editor/editor_window.hpp"

namespace florn::renderer::window {

namespace {

constexpr std::size_t kBatchLimit = 256;
constexpr std::string_view kTooManyEdits = "a batch may carry at most {} edits";
constexpr std::string_view kTravelsAlone = "{} cannot travel inside a batch; send it on its own";

// Verbs that change more than one node's worth of state, or the history
// itself, and so never travel inside a batch.
constexpr std::string_view kSolitaryVerbs[] = {
    "newscene2d", "erasescene",   "renamescene",    "newstyle",       "setstyle",          "renamestyle",
    "erasestyle", "boolean",      "pathpoint",      "pathhandle",     "addpathpoint",      "delpathpoint",
    "set_point_kind", "connect_points", "insert_path_point", "scalenodes", "documentgrid", "batch",
    "erase",      "duplicate",    "copy",           "paste",          "addinteraction",    "removeinteraction",
    "restack",    "undo",         "redo"};

bool travels_alone(std::string_view verb) {
  for (std::string_view solitary : kSolitaryVerbs) {
    if (verb == solitary) return true;
  }
  return false;
}

}  // namespace

protocol::Reply EditorWindow::apply_batch_edit(std::vector<protocol::Edit> edits, const EditTranslator& translate) {
  if (!panel_batch_ && edits.size() > kBatchLimit) return protocol::Reply::refused(fmt::format(fmt::runtime(kTooManyEdits), kBatchLimit));
  for (const protocol::Edit& edit : edits) {
    std::string verb = edit.verb();
    if (travels_alone(verb)) return protocol::Reply::refused(fmt::format(fmt::runtime(kTravelsAlone), verb));
  }
  if (edits.empty()) return protocol::Reply{protocol::Reply::Batched{}};

  // Each member is translated against the document with the earlier ones
  // applied, so that [move, rotate] of one node keeps both; the document is
  // put back before the members are applied as one step.
  domain::Document before = document_;
  std::vector<domain::NodeId> subjects;
  std::vector<domain::command::Command> commands;
  subjects.reserve(edits.size());
  commands.reserve(edits.size());
  for (protocol::Edit& edit : edits) {
    EditTranslation translated = translate(std::move(edit));
    if (auto* reply = std::get_if<protocol::Reply>(&translated)) {
      document_ = std::move(before);
      return std::move(*reply);
    }
    auto& member = std::get<TranslatedEdit>(translated);
    auto applied = domain::command::Command::apply(member.command.clone(), document_);
    if (!applied) {
      document_ = std::move(before);
      return protocol::Reply::refused(applied.error().message());
    }
    subjects.push_back(member.subject);
    commands.push_back(std::move(member.command));
  }
  document_ = std::move(before);

  auto done = apply_command(domain::command::Batch(std::move(commands)));
  if (!done) return protocol::Reply::refused(done.error().message());
  return protocol::Reply{protocol::Reply::Batched{std::move(subjects)}};
}

}  // namespace florn::renderer::window

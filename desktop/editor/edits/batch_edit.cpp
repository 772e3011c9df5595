// The "batch" edit: its members translated one after another, each against
// the document with the earlier ones applied, then applied together as one
// undo step; the first member that is refused or answers for itself ends
// the batch with nothing applied.

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "base/text/format.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/command/history.hpp"
#include "editor/documents/outline_stamps.hpp"
#include "editor/documents/edit_texts.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "editor/documents/document_edits.hpp"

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

std::optional<protocol::Reply> EditVerbs::inspector_batch(std::vector<protocol::Edit> edits) {
  panel_batch_ = true;
  std::optional<protocol::Reply> reply = apply_edit(protocol::Edit{protocol::Edit::Batch{std::move(edits)}});
  panel_batch_ = false;
  return reply;
}

protocol::Reply EditVerbs::apply_batch_edit(std::vector<protocol::Edit> edits, const EditTranslator& translate) {
  if (!panel_batch_ && edits.size() > kBatchLimit) return protocol::Reply::refused(fmt::format(fmt::runtime(kTooManyEdits), kBatchLimit));
  for (const protocol::Edit& edit : edits) {
    std::string verb = edit.verb();
    if (travels_alone(verb)) return protocol::Reply::refused(fmt::format(fmt::runtime(kTravelsAlone), verb));
  }
  if (edits.empty()) return protocol::Reply{protocol::Reply::Batched{}};

  // Each member is translated against the document with the earlier ones
  // applied, so that [move, rotate] of one node keeps both.
  std::vector<domain::NodeId> subjects;
  subjects.reserve(edits.size());
  // Outside a gesture and a followed step, each member is recorded as the
  // history would record it when translated, and the reversals already
  // made become the step: every member is applied once. An ending reply
  // or refusal takes the recorded members back, so no copy of the document
  // is kept meanwhile (one would make every edited node a copy). Should
  // recording refuse a member, the batch is translated again the other
  // way, which then answers the refusal.
  if (!session_.gesture() && !canvas_.follow) {
    std::vector<protocol::Edit> kept = edits;
    bool recorded = true;
    session_.open_members();
    for (protocol::Edit& edit : kept) {
      EditTranslation translated = translate(std::move(edit));
      if (auto* reply = std::get_if<protocol::Reply>(&translated)) {
        session_.take_back_members();
        return std::move(*reply);
      }
      auto& member = std::get<TranslatedEdit>(translated);
      if (!session_.record_member(std::move(member.command))) {
        recorded = false;
        break;
      }
      subjects.push_back(member.subject);
    }
    if (recorded) {
      auto closed = session_.close_members(document_.session_locks());
      if (!closed) return protocol::Reply::refused(closed.error().message());
      document_.document_changed(*closed, StepHint{});
      return protocol::Reply{protocol::Reply::Batched{std::move(subjects)}};
    }
    session_.take_back_members();
    subjects.clear();
  }

  session_.open_trial();
  std::vector<domain::command::Command> commands;
  commands.reserve(edits.size());
  for (protocol::Edit& edit : edits) {
    EditTranslation translated = translate(std::move(edit));
    if (auto* reply = std::get_if<protocol::Reply>(&translated)) {
      session_.end_trial();
      return std::move(*reply);
    }
    auto& member = std::get<TranslatedEdit>(translated);
    auto applied = session_.try_member(member.command.clone());
    if (!applied) {
      session_.end_trial();
      return protocol::Reply::refused(edit_texts::refusal(applied.error(), session_.document(), session_.open_scene()));
    }
    subjects.push_back(member.subject);
    commands.push_back(std::move(member.command));
  }
  // The document is put back before the members are applied as one step.
  session_.end_trial();

  auto done = document_.apply_command(domain::command::Batch(std::move(commands)));
  if (!done) return protocol::Reply::refused(edit_texts::refusal(done.error(), session_.document(), session_.open_scene()));
  return protocol::Reply{protocol::Reply::Batched{std::move(subjects)}};
}

}  // namespace florn::renderer::window

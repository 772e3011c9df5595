/*
 * Keeps undo and redo as two stacks of entries, each of which puts back one earlier state.
 * Recording a command applies it and answers the entry that undoes it; reverting an entry applies
 * that and answers the entry for the opposite direction, so undo and redo share one path. Kinds
 * whose former state is stored raw have their own overloads here, and the rest go through
 * Command::apply. Batches are applied whole or not at all and end as one flat entry.
 */
#include "domain/scene/command/history.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/scene/command/internal/command_steps.hpp"
#include "domain/scene/instance_edits.hpp"
#include "domain/scene/interaction_edits.hpp"
#include "domain/scene/node_setters.hpp"

namespace florn::domain::command {

// Defined here, where HistoryEntry is complete: a batch holds a vector of entries, so the type
// contains itself.
HistoryEntry::~HistoryEntry() = default;

bool operator==(const HistoryEntry& a, const HistoryEntry& b) { return a.value_ == b.value_; }

HistoryEntry::Batch::Batch() = default;
HistoryEntry::Batch::Batch(std::vector<HistoryEntry> list) : entries(std::move(list)) {}
HistoryEntry::Batch::Batch(Batch&&) noexcept = default;
HistoryEntry::Batch& HistoryEntry::Batch::operator=(Batch&&) noexcept = default;
HistoryEntry::Batch::~Batch() = default;

bool operator==(const HistoryEntry::Batch& a, const HistoryEntry::Batch& b) { return a.entries == b.entries; }

namespace {

using internal::find_scene;
using EntryAnswer = base::Result<HistoryEntry, DocumentError>;

// Whether `start` lies strictly below `frame`: its parent chain meets the
// frame within as many steps as the scene has nodes, plus one.
bool lies_strictly_below(const Scene& scene, const NodeId& start, const NodeId& frame) {
  // The walk begins at the parent, so a frame does not lie below itself. The step limit ends the
  // walk even if the parent chain loops: with three nodes at most four parents are looked at.
  const Node* node = scene.node(start);
  if (node == nullptr) return false;
  std::optional<NodeId> current = node->parent;
  for (std::size_t steps = 0; current && steps <= scene.nodes().size(); ++steps) {
    if (*current == frame) return true;
    const Node* up = scene.node(*current);
    if (up == nullptr) return false;
    current = up->parent;
  }
  return false;
}

// Runs the members of a batch in order with `step` (recording commands or
// reverting entries). A refused member reverts what was collected so far,
// newest first, and answers the refusal; otherwise the collected entries,
// newest first, are one batch entry.
template <typename Member, typename Step>
EntryAnswer run_batch(std::vector<Member> members, Document& document, Step&& step) {
  std::vector<HistoryEntry> collected;
  // Lives as long as this batch, so transforms are merged only among its members.
  History::TransformRun run;
  for (Member& member : members) {
    EntryAnswer done = step(std::move(member), document);
    if (!done) {
      // Each reversal either succeeds or changes nothing; there is nothing
      // better to do with one that fails now.
      for (auto at = collected.rbegin(); at != collected.rend(); ++at) {
        static_cast<void>(History::revert(std::move(*at), document));
      }
      return std::unexpected(std::move(done).error());
    }
    History::record_into_batch(collected, run, std::move(*done));
  }
  // Entries were collected oldest first, but an undo has to run newest first. Renaming x to A and
  // then to B collects "to x", "to A"; reversed, the undo goes to A and then to x.
  std::reverse(collected.begin(), collected.end());
  return HistoryEntry::Batch{std::move(collected)};
}

EntryAnswer record_batch(std::vector<Command> commands, Document& document) {
  return run_batch(std::move(commands), document,
                   [](Command command, Document& doc) { return History::record(std::move(command), doc); });
}

// ---------------------------------------------------------------------------
// Recording the kinds the history applies itself

EntryAnswer record_kind(SetScrollBehaviour kind, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  // Only a start that names a layer needs the check, and it comes before the write so that a
  // refusal changes nothing.
  if (const auto* layer = std::get_if<ScrollStart::Layer>(&kind.behaviour.start.kind)) {
    if (!lies_strictly_below(*scene, layer->node, kind.node)) {
      return std::unexpected(SceneError::InvalidField{"scroll.start", "must name a descendant of the frame"});
    }
  }
  FLORN_TRY(FrameScrollBehaviour previous,
            write_frame_scroll_behaviour(*scene, kind.node, std::move(kind.behaviour)));
  return HistoryEntry::RestoreScrollBehaviour{kind.scene, kind.node, std::move(previous)};
}

EntryAnswer record_kind(ClearOverride kind, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  FLORN_TRY(std::optional<OverrideValue> removed, clear_override(*scene, kind.node, kind.path, kind.key));
  // Nothing was stored under the key, so there is no value to restore and clearing again serves as
  // the reversal.
  if (!removed) return HistoryEntry(Command(std::move(kind)));
  return HistoryEntry::RestoreOverride{kind.scene, kind.node, std::move(kind.path), std::move(*removed)};
}

EntryAnswer record_kind(SetNodeStyleAt kind, Document& document) {
  FLORN_TRY(std::optional<StyleId> previous,
            document.set_node_style_at(kind.scene, kind.node, kind.style, kind.slot));
  return HistoryEntry::RestoreStyleRef{kind.scene, kind.node, kind.slot, previous};
}

EntryAnswer record_kind(SetNodeStyle kind, Document& document) {
  // The slot depends on the node as well as the style, so it is settled before the edit and the
  // entry then names it outright.
  FLORN_TRY(StyleKind slot, internal::node_style_slot(document, kind.scene, kind.node, kind.style));
  return record_kind(SetNodeStyleAt{kind.scene, kind.node, slot, kind.style}, document);
}

EntryAnswer record_kind(ClearNodeStyle kind, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  FLORN_TRY(std::optional<StyleId> removed, clear_style(*scene, kind.node, kind.slot));
  return HistoryEntry::RestoreStyleRef{kind.scene, kind.node, kind.slot, removed};
}

// One step putting back the node's own value, then the reference.
EntryAnswer record_kind(DetachStyle kind, Document& document) {
  // Has to be read before the detach, since it captures the value the undo must put back.
  FLORN_TRY(std::optional<Command> own, internal::own_value_command(document, kind.scene, kind.node, kind.slot));
  FLORN_TRY(std::optional<StyleId> detached, document.detach_style(kind.scene, kind.node, kind.slot));
  HistoryEntry::Batch batch;
  if (own) batch.entries.emplace_back(std::move(*own));
  batch.entries.emplace_back(HistoryEntry::RestoreStyleRef{kind.scene, kind.node, kind.slot, detached});
  return batch;
}

EntryAnswer record_kind(RemoveInteraction kind, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  FLORN_TRY(Interaction removed, remove_interaction(*scene, kind.node, kind.index));
  return HistoryEntry::RestoreInteraction{kind.scene, kind.node, kind.index, std::move(removed)};
}

EntryAnswer record_kind(ScaleNodes kind, Document& document) {
  FLORN_TRY(Batch batch, internal::scale_batch(document, kind));
  return record_batch(std::move(batch.commands), document);
}

EntryAnswer record_kind(Batch kind, Document& document) { return record_batch(std::move(kind.commands), document); }

// ---------------------------------------------------------------------------
// Reverting the raw restores

EntryAnswer revert_kind(HistoryEntry::CommandStep entry, Document& document) {
  // Goes through `record` and not Command::apply, so the answer can again be a raw restore.
  return History::record(std::move(entry.command), document);
}

EntryAnswer revert_kind(HistoryEntry::RestoreScrollBehaviour entry, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, entry.scene));
  // Writes the stored behaviour back without the descendant check made when recording.
  FLORN_TRY(FrameScrollBehaviour previous,
            write_frame_scroll_behaviour(*scene, entry.node, std::move(entry.behaviour)));
  return HistoryEntry::RestoreScrollBehaviour{entry.scene, entry.node, std::move(previous)};
}

EntryAnswer revert_kind(HistoryEntry::RestoreStyleRef entry, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, entry.scene));
  // An empty `style` means the slot was unbound before. Both branches answer the reference they
  // displace, which becomes the opposite entry.
  FLORN_TRY(std::optional<StyleId> previous, scene->edit_node(entry.node, [&](Node& node) {
    return entry.style ? node.styles.set(entry.slot, *entry.style) : node.styles.clear(entry.slot);
  }));
  return HistoryEntry::RestoreStyleRef{entry.scene, entry.node, entry.slot, previous};
}

EntryAnswer revert_kind(HistoryEntry::RestoreOverride entry, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, entry.scene));
  // Read first, because the value is moved away in the next call.
  const OverrideKey key = entry.value->key();
  FLORN_TRY(std::optional<OverrideValue> previous,
            set_override(*scene, entry.node, entry.path, std::move(*entry.value)));
  if (!previous) return HistoryEntry(Command(ClearOverride{entry.scene, entry.node, std::move(entry.path), key}));
  return HistoryEntry::RestoreOverride{entry.scene, entry.node, std::move(entry.path), std::move(*previous)};
}

EntryAnswer revert_kind(HistoryEntry::RestoreInteraction entry, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, entry.scene));
  const Node* node = scene->node(entry.node);
  if (node == nullptr) return std::unexpected(SceneError::NodeNotFound{entry.node});
  // An index equal to the size appends: with two interactions, 0 to 2 are accepted and 3 is
  // refused.
  if (entry.index > node->interactions.size()) {
    return std::unexpected(SceneError::NoInteractionAt{entry.node, entry.index});
  }
  FLORN_TRY(std::uint64_t used, add_interaction(*scene, entry.node, entry.index, std::move(*entry.interaction)));
  // Uses the index that the insertion answered, so the removal hits the entry just added.
  return HistoryEntry(Command(RemoveInteraction{entry.scene, entry.node, used}));
}

EntryAnswer revert_kind(HistoryEntry::Batch entry, Document& document) {
  return run_batch(std::move(entry.entries), document,
                   [](HistoryEntry member, Document& doc) { return History::revert(std::move(member), doc); });
}

}  // namespace

// ---------------------------------------------------------------------------
// History

base::Result<void, DocumentError> History::apply(Document& document, Command command) {
  FLORN_TRY(HistoryEntry entry, record(std::move(command), document));
  push(std::move(entry));
  return {};
}

// Each push adds one entry, so dropping one from the front is enough to keep the limit. With a
// limit of 2, pushing c onto a, b leaves b, c. A new edit also makes the undone ones unreachable.
void History::push(HistoryEntry reversal) {
  undo_.push_back(std::move(reversal));
  if (undo_.size() > limit_) undo_.pop_front();
  redo_.clear();
}

// Answers false, with the document untouched, when there is nothing to undo.
base::Result<bool, DocumentError> History::undo(Document& document) {
  if (undo_.empty()) return false;
  HistoryEntry entry = std::move(undo_.back());
  undo_.pop_back();
  FLORN_TRY(HistoryEntry reversal, revert(std::move(entry), document));
  redo_.push_back(std::move(reversal));
  return true;
}

base::Result<bool, DocumentError> History::redo(Document& document) {
  if (redo_.empty()) return false;
  HistoryEntry entry = std::move(redo_.back());
  redo_.pop_back();
  FLORN_TRY(HistoryEntry reversal, revert(std::move(entry), document));
  // Not done through `push`, which would clear the redo steps still waiting.
  undo_.push_back(std::move(reversal));
  return true;
}

base::Result<HistoryEntry, DocumentError> History::record(Command command, Document& document) {
  return std::visit(
      [&](auto&& kind) -> EntryAnswer {
        using K = std::decay_t<decltype(kind)>;
        // A kind listed here needs a `record_kind` overload. Batch must be among them so that its
        // members are recorded as history entries too.
        if constexpr (std::is_same_v<K, ScaleNodes> || std::is_same_v<K, SetScrollBehaviour> ||
                      std::is_same_v<K, ClearOverride> || std::is_same_v<K, SetNodeStyle> ||
                      std::is_same_v<K, SetNodeStyleAt> || std::is_same_v<K, ClearNodeStyle> ||
                      std::is_same_v<K, DetachStyle> || std::is_same_v<K, RemoveInteraction> ||
                      std::is_same_v<K, Batch>) {
          return record_kind(std::move(kind), document);
        } else {
          FLORN_TRY(Command reversal, Command::apply(Command(std::move(kind)), document));
          return HistoryEntry(std::move(reversal));
        }
      },
      std::move(command.variant()));
}

base::Result<HistoryEntry, DocumentError> History::revert(HistoryEntry entry, Document& document) {
  return std::visit([&](auto&& kind) { return revert_kind(std::move(kind), document); }, std::move(entry.variant()));
}

// Appends to a list kept oldest first. A nested batch is stored newest first, so it is unpacked
// from its end to fit that order.
void History::record_into_batch(std::vector<HistoryEntry>& entries, TransformRun& run, HistoryEntry entry) {
  if (auto* nested = std::get_if<HistoryEntry::Batch>(&entry.variant())) {
    for (auto at = nested->entries.rbegin(); at != nested->entries.rend(); ++at) {
      record_into_batch(entries, run, std::move(*at));
    }
    return;
  }
  if (const auto* step = entry.get_if<HistoryEntry::CommandStep>()) {
    if (const auto* transform = step->command.get_if<SetTransform>()) {
      // Of several transforms of one node in a run, only the first reversal counts. Moving from 0
      // to 5 to 9 gives "to 0" and "to 5"; the second is dropped and the undo goes straight to 0.
      // Transforms of other nodes in between do not end the run.
      if (!run.emplace(transform->scene, transform->node).second) return;
      entries.push_back(std::move(entry));
      return;
    }
  }
  // Any other kind of entry ends the run, so no transform is merged across it.
  run.clear();
  entries.push_back(std::move(entry));
}

}  // namespace florn::domain::command

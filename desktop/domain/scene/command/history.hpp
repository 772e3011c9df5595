#pragma once
// `History`: makes document edits undoable. It applies each command, keeps
// the entry that reverses it on its undo list and moves entries between the
// undo and redo lists as steps are undone and redone; a `Batch` is one step.
// Entries are moved between the lists, never copied, and documents are
// never copied at all: a reversal holds only the values an edit replaced.

#include <cstdint>
#include <deque>
#include <set>
#include <utility>
#include <vector>

#include "base/error/error.hpp"
#include "domain/document/document_error.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/command/history_entry.hpp"
#include "domain/scene/ids.hpp"

namespace florn::domain {
class Document;
}  // namespace florn::domain

namespace florn::domain::command {

class History {
 public:
  // The (scene, node) pairs whose transform restore a batch under
  // construction already holds.
  using TransformRun = std::set<std::pair<SceneId, NodeId>>;

  // Both lists empty; `undo` keeps at most `limit` entries (the editor uses
  // 200, a gesture's preview history the largest count).
  explicit History(std::uint64_t limit) : limit_(limit) {}

  // ---------------------------------------------------------------- queries

  // The steps that can be undone, oldest first.
  [[nodiscard]] const std::deque<HistoryEntry>& undo_entries() const { return undo_; }
  // The steps that can be redone, the one redone next last.
  [[nodiscard]] const std::deque<HistoryEntry>& redo_entries() const { return redo_; }
  [[nodiscard]] std::uint64_t limit() const { return limit_; }

  // --------------------------------------------------------------- mutators

  // Applies `command` as one step: its reversal becomes the newest undo
  // entry (the oldest is dropped past the limit) and the redo list is
  // emptied. A refusal changes neither list nor the document.
  [[nodiscard]] base::Result<void, DocumentError> apply(Document& document, Command command);

  // Keeps `reversal`, the entry reversing a step already made on the
  // document (by `record`), as `apply` keeps the reversal of its step.
  void push(HistoryEntry reversal);

  // Takes the newest step back and keeps its redoing entry; false (nothing
  // changed) when there is none. A refused revert loses the entry.
  [[nodiscard]] base::Result<bool, DocumentError> undo(Document& document);

  // Puts the newest undone step back as the newest undo entry, without a
  // limit check; false when there is none. A refused revert loses the entry.
  [[nodiscard]] base::Result<bool, DocumentError> redo(Document& document);

  // ------------------------------------------------------------ entry steps

  // Applies a command for the history and answers the entry reversing it.
  // Scroll behaviours, style references, cleared overrides, removed
  // interactions and style detachments are applied here so that their
  // reversal restores without the document's checks; node scaling and
  // batches record one batch entry. A refused batch reverts what it had
  // applied.
  [[nodiscard]] static base::Result<HistoryEntry, DocumentError> record(Command command, Document& document);

  // Performs `entry` on the document and answers the entry reversing it.
  // Consumes the entry; a refusal leaves the document's content as it was.
  [[nodiscard]] static base::Result<HistoryEntry, DocumentError> revert(HistoryEntry entry, Document& document);

  // Adds one reversing entry to a batch under construction. Within a run of
  // transform restores only a node's first is kept (the one holding the
  // transform from before the batch); a nested batch is flattened, its
  // members taken oldest first; any other entry ends the run.
  static void record_into_batch(std::vector<HistoryEntry>& entries, TransformRun& run, HistoryEntry entry);

 private:
  // Double-ended, so that dropping the oldest step past the limit moves
  // none of the others.
  std::deque<HistoryEntry> undo_;
  std::deque<HistoryEntry> redo_;
  std::uint64_t limit_;
};

}  // namespace florn::domain::command

#pragma once
// `HistoryEntry`: one step the undo history can take back. Mostly the
// reversing command of an edit; for a few edits a raw restore that puts the
// old value back without the document-level checks the forward edit passed
// (a scroll start, a style reference, an override, an interaction), so that
// undo still works once a reference inside the old value has gone stale.

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "domain/scene/command/boxed.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/overrides.hpp"
#include "domain/scene/style_kind.hpp"

namespace florn::domain::command {

class HistoryEntry {
 public:
  // The reversing command of a step.
  struct CommandStep {
    Command command;
    friend bool operator==(const CommandStep&, const CommandStep&) = default;
  };
  // Puts a frame's scroll behaviour back, whether or not its start still
  // names a descendant.
  struct RestoreScrollBehaviour {
    SceneId scene;
    NodeId node;
    FrameScrollBehaviour behaviour;
    friend bool operator==(const RestoreScrollBehaviour&, const RestoreScrollBehaviour&) = default;
  };
  // Sets (a style given) or clears the slot, without the style table's
  // checks.
  struct RestoreStyleRef {
    SceneId scene;
    NodeId node;
    StyleKind slot = StyleKind::Color;
    std::optional<StyleId> style;
    friend bool operator==(const RestoreStyleRef&, const RestoreStyleRef&) = default;
  };
  // Sets one override with the scene's own setter, without checking the
  // path against the instance's main.
  struct RestoreOverride {
    SceneId scene;
    NodeId node;
    std::vector<NodeId> path;
    Boxed<OverrideValue> value;
    friend bool operator==(const RestoreOverride&, const RestoreOverride&) = default;
  };
  // Puts an interaction back at exactly `index`, without checking its
  // action against the document.
  struct RestoreInteraction {
    SceneId scene;
    NodeId node;
    std::uint64_t index = 0;
    Boxed<Interaction> interaction;
    friend bool operator==(const RestoreInteraction&, const RestoreInteraction&) = default;
  };
  // Several steps taken back together, in list order.
  // Move-only like its entries; defined where `HistoryEntry` is complete.
  struct Batch {
    Batch();
    explicit Batch(std::vector<HistoryEntry> list);
    Batch(Batch&&) noexcept;
    Batch& operator=(Batch&&) noexcept;
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    ~Batch();

    std::vector<HistoryEntry> entries;
    friend bool operator==(const Batch&, const Batch&);
  };

  using Variant =
      std::variant<CommandStep, RestoreScrollBehaviour, RestoreStyleRef, RestoreOverride, RestoreInteraction, Batch>;

  // Implicit from any variant.
  template <typename V>
    requires std::is_constructible_v<Variant, V&&> && (!std::is_same_v<std::remove_cvref_t<V>, HistoryEntry>) &&
             (!std::is_same_v<std::remove_cvref_t<V>, Command>)
  HistoryEntry(V&& value)  // NOLINT(google-explicit-constructor)
      : value_(std::forward<V>(value)) {}
  // A step whose reversal is `command`.
  HistoryEntry(Command command)  // NOLINT(google-explicit-constructor)
      : value_(CommandStep{std::move(command)}) {}

  HistoryEntry(HistoryEntry&&) noexcept = default;
  HistoryEntry& operator=(HistoryEntry&&) noexcept = default;
  HistoryEntry(const HistoryEntry&) = delete;
  HistoryEntry& operator=(const HistoryEntry&) = delete;
  ~HistoryEntry();

  [[nodiscard]] const Variant& variant() const { return value_; }
  [[nodiscard]] Variant& variant() { return value_; }
  template <typename V>
  [[nodiscard]] const V* get_if() const {
    return std::get_if<V>(&value_);
  }

  friend bool operator==(const HistoryEntry& a, const HistoryEntry& b);

 private:
  Variant value_;
};

}  // namespace florn::domain::command

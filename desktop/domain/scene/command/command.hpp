#pragma once
// `command::Command`: one undoable edit of a `Document`, one kind per kind of
// edit (command_kinds.hpp). `Command::apply` performs it through the
// validated operations of the scene and the document and answers the command
// that reverses it, built from the values the edit replaced. Commands are
// move-only values holding identities, never references into a document;
// `clone` copies one explicitly.

#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/error/error.hpp"
#include "base/variant/alternative.hpp"
#include "domain/document/document_error.hpp"
#include "domain/scene/command/command_kinds.hpp"

namespace florn::domain {
class Document;
}  // namespace florn::domain

namespace florn::domain::command {

class Command {
 public:
  // In tag order.
  using Variant =
      std::variant<AttachLibrary, DetachLibrary, InsertScene, RemoveScene, RenameScene, InsertNode, RemoveNode,
                   RestoreNode, InsertCopy, ReparentNode, SetTransform, SetSize, ScaleNodes, SetName, SetSizing,
                   SetExports, SetAutoLayout, SetConstraints, SetTextStyle, SetTextSpans, SetTurnMessage,
                   SetCommentState, SetNoteText, SetText, SetVisible, SetLocked, SetFill, SetFillColors, SetShape,
                   RestorePath, SetPathGeometry, SetStrokes, SetCornerRadius, SetMask, SetClipsContent,
                   SetFrameScroll, SetScrollBehaviour, SetScrollPosition, SetPrototypeDevice, SetOpacity,
                   SetBlendMode, SetEffects, AddInteraction, SwapInstance, SetOverride, ClearOverride, SetPixelGrid,
                   SetSnapToPixel, SetActiveTheme, SetThemes, InsertStyle, RemoveStyle, SetStyleValue, RenameStyle,
                   SetNodeStyle, SetNodeStyleAt, ClearNodeStyle, DetachStyle, RemoveInteraction, Batch>;

  // Implicit from any kind, so `Command(SetOpacity{...})` and a plain
  // `SetOpacity{...}` where a command is wanted both read as the edit.
  // A kind itself is built out of line (base/variant/alternative.hpp).
  template <typename K>
    requires base::AlternativeOf<K, Variant>
  Command(K&& kind)  // NOLINT(google-explicit-constructor)
      : value_(variant_from(base::kAlternativeIndex<std::remove_cvref_t<K>, Variant>,
                            std::remove_cvref_t<K>(std::forward<K>(kind)))) {}
  template <typename K>
    requires(!base::AlternativeOf<K, Variant>) && std::is_constructible_v<Variant, K&&> &&
            (!std::is_same_v<std::remove_cvref_t<K>, Command>)
  Command(K&& kind)  // NOLINT(google-explicit-constructor)
      : value_(std::forward<K>(kind)) {}

  // Defined beside `apply`: a move visits every kind.
  Command(Command&&) noexcept;
  Command& operator=(Command&&) noexcept;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  ~Command();

  // A deep copy, batches included.
  [[nodiscard]] Command clone() const;

  [[nodiscard]] const Variant& variant() const { return value_; }
  // For the history, which takes some kinds apart to apply them itself.
  [[nodiscard]] Variant& variant() { return value_; }
  // The kind if it is a `K`, else null.
  template <typename K>
  [[nodiscard]] const K* get_if() const {
    return std::get_if<K>(&value_);
  }
  template <typename K>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<K>(value_);
  }

  // Performs the edit on `document` and answers the command that reverses
  // it when applied to the document as it then stands (and that in turn
  // answers a command redoing the edit). Consumes the command. A refusal
  // leaves the document's content as it was: operations check before they
  // change anything, and a refused batch reverts what it had applied.
  [[nodiscard]] static base::Result<Command, DocumentError> apply(Command command, Document& document);

  // Same kind, equal fields; batches member by member.
  friend bool operator==(const Command& a, const Command& b);

 private:
  // The variant holding kind `index`, moved from `kind`.
  static Variant variant_from(std::size_t index, void* kind);
  template <typename K>
  static Variant variant_from(std::size_t index, K&& kind) {
    return variant_from(index, static_cast<void*>(&kind));
  }

  Variant value_;
};

}  // namespace florn::domain::command

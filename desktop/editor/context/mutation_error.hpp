#pragma once
// `MutationError`: why the window refuses to change the open document: the
// document model's own refusal (shown as its text alone), an exhausted
// revision, a save commit, playback, a gesture or gizmo drag in the way, or
// an edit that would leave the document too large to be saved.
// Each variant's `message()` is its text, written once in the .cpp.

#include <cstdint>
#include <string>
#include <variant>

#include "base/error/error_family.hpp"
#include "base/text/format.hpp"
#include "domain/document/document_error.hpp"

namespace florn::renderer::window {

struct MutationErrorCases {
  struct Document {
    domain::DocumentError error;
    std::string message() const;
    bool operator==(const Document&) const = default;
  };
  struct RevisionExhausted {
    std::string message() const;
    bool operator==(const RevisionExhausted&) const = default;
  };
  struct SaveInProgress {
    std::string message() const;
    bool operator==(const SaveInProgress&) const = default;
  };
  struct PlaybackReplacement {
    std::string message() const;
    bool operator==(const PlaybackReplacement&) const = default;
  };
  struct GestureOpen {
    std::string message() const;
    bool operator==(const GestureOpen&) const = default;
  };
  struct NoGesture {
    std::string message() const;
    bool operator==(const NoGesture&) const = default;
  };
  struct GizmoDrag {
    std::string message() const;
    bool operator==(const GizmoDrag&) const = default;
  };
  // The edit would take the document's files past the byte limit a save
  // writes within.
  struct WriteLimit {
    std::uint64_t limit = 0;
    std::string message() const;
    bool operator==(const WriteLimit&) const = default;
  };
  using Variant = std::variant<Document, RevisionExhausted, SaveInProgress, PlaybackReplacement, GestureOpen,
                               NoGesture, GizmoDrag, WriteLimit>;
};

class MutationError : public base::ErrorVariant<MutationErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

// The error's text (the same as `message()`).
[[nodiscard]] std::string mutation_error_to_string(const MutationError& error);

}  // namespace florn::renderer::window

template <>
struct fmt::formatter<florn::renderer::window::MutationError> : fmt::formatter<std::string> {
  auto format(const florn::renderer::window::MutationError& error, fmt::format_context& ctx) const {
    return fmt::formatter<std::string>::format(error.message(), ctx);
  }
};

/*
 * Gives each refusal of a document change its text. Callers reach these through the variant's
 * `message()`, and tests compare some of them word for word, so a changed wording has to be
 * changed there too.
 */
#include "editor/context/mutation_error.hpp"

namespace florn::renderer::window {

// Passes the document model's text on without a prefix.
std::string MutationErrorCases::Document::message() const { return error.message(); }
std::string MutationErrorCases::RevisionExhausted::message() const { return "the document revision is exhausted"; }
std::string MutationErrorCases::SaveInProgress::message() const { return "a save commit is in progress"; }
std::string MutationErrorCases::PlaybackReplacement::message() const {
  return "document replacement is disabled during prototype playback";
}
std::string MutationErrorCases::GestureOpen::message() const { return "a gesture is already open"; }
std::string MutationErrorCases::NoGesture::message() const { return "there is no open gesture"; }
std::string MutationErrorCases::GizmoDrag::message() const { return "a gizmo drag is in progress"; }
// The one text built from a value: a limit of 1000 reads "the 1000-byte write limit".
std::string MutationErrorCases::WriteLimit::message() const {
  return fmt::format("the document would exceed the {}-byte write limit", limit);
}

std::string mutation_error_to_string(const MutationError& error) { return error.message(); }

}  // namespace florn::renderer::window

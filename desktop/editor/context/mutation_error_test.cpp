/*
 * Pins the exact wording of the errors that refuse a document change, by building one error per
 * row and comparing both its message() and its fmt output with the expected text.
 */
#include "editor/context/mutation_error.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"

namespace FLORN_UNIT {
namespace {

using florn::renderer::window::MutationError;

TEST(MutationError, EveryVariantGivesItsWholeText) {
  struct Case {
    MutationError error;
    std::string text;
  };
  const std::vector<Case> cases = {
      {MutationError::Document{florn::domain::DocumentError::InvalidTheme{}},
       "invalid theme: check version, names, unique style names, kinds, values and limits"},
      {MutationError::RevisionExhausted{}, "the document revision is exhausted"},
      {MutationError::SaveInProgress{}, "a save commit is in progress"},
      {MutationError::PlaybackReplacement{}, "document replacement is disabled during prototype playback"},
      {MutationError::GestureOpen{}, "a gesture is already open"},
      {MutationError::NoGesture{}, "there is no open gesture"},
      {MutationError::GizmoDrag{}, "a gizmo drag is in progress"},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ does not end the loop on a mismatch, so the trace tells which row failed.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.error.message(), c.text);
    // A formatter that added a prefix or quotes would fail here even when message() is right.
    EXPECT_EQ(fmt::format("{}", c.error), c.text);
  }
}

}  // namespace
}  // namespace FLORN_UNIT

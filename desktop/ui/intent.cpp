#include "ui/intent.hpp"

#include <ostream>

#include "base/text/format.hpp"

namespace florn::ui {

// The copies and moves, each visiting every alternative, are compiled in
// intent_copy.cpp and intent_move.cpp: in one unit with the rest they took
// over 2 GB.
Intent::Intent() : kind(Unavailable{}) {}
Intent::~Intent() = default;
bool operator==(const Intent&, const Intent&) = default;

bool operator==(const Intent::OpenChoiceMenu& a, const Intent::OpenChoiceMenu& b) {
  return a.options == b.options && a.field == b.field;
}

bool operator==(const Intent::ShowContextMenu& a, const Intent::ShowContextMenu& b) {
  return a.items == b.items && a.anchor == b.anchor;
}

std::string describe(const Intent& intent) {
  if (const auto* save = intent.get_if<Intent::SaveProviderKey>()) {
    return fmt::format("SaveProviderKey {{ provider: {}, key: <redacted> }}", save->provider);
  }
  if (const auto* approval = intent.get_if<Intent::AnswerApproval>()) {
    return fmt::format("AnswerApproval {{ approval: {}, answer: {} }}", approval->approval, approval->answer);
  }
  return fmt::format("Intent #{}", intent.kind.index());
}

void PrintTo(const Intent& intent, std::ostream* out) { *out << describe(intent); }

}  // namespace florn::ui

#include "ui/intent.hpp"

#include <ostream>

#include <fmt/format.h>

namespace florn::ui {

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

/*
 * Filters the menu's rows by the search text, orders them by provider and adds up the height they
 * take. `list_height` calls `matching_rows` itself, so the height is computed from the same
 * filtered order that function gives its other callers. Nothing is kept between calls, and the
 * results are indices into the caller's rows, not copies.
 */
#include "ui/bands/model_menu/model_menu_model.hpp"

#include <algorithm>
#include <utility>

namespace florn::ui::model_menu {

namespace {

int group_order(std::string_view group) {
  if (group == "ANTHROPIC") return 0;
  if (group == "OPENAI") return 1;
  return 2;
}

// ASCII lower case: provider words and model labels are matched bytewise.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::string_view effort_word(Effort effort) {
  switch (effort) {
    case Effort::Low: return "Low";
    case Effort::Medium: return "Medium";
    case Effort::High: return "High";
    case Effort::XHigh: return "Very high";
    case Effort::Max: return "Max";
  }
  // A value outside the five levels gets here, which is undefined behaviour, so a number must be
  // known to lie in 0 to 4 before it is cast to `Effort`.
  std::unreachable();
}

bool provider_before(std::span<const ModelMenuRow> rows, std::size_t a, std::size_t b) {
  return group_order(rows[a].group) < group_order(rows[b].group);
}

std::vector<std::size_t> matching_rows(std::string_view search, std::span<const ModelMenuRow> rows) {
  const std::string needle = lowered(search);
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (lowered(rows[i].label).find(needle) != std::string::npos ||
        lowered(rows[i].group).find(needle) != std::string::npos) {
      found.push_back(i);
    }
  }
  // `found` is in ascending index order, and the stable sort keeps that order among rows of equal
  // rank.
  std::stable_sort(found.begin(), found.end(),
                   [rows](std::size_t a, std::size_t b) { return provider_before(rows, a, b); });
  return found;
}

float list_height(std::string_view search, const ModelMenuModel& model) {
  const std::vector<std::size_t> found = matching_rows(search, model.rows);
  if (found.empty()) return 40.0F;
  float height = 4.0F;
  const std::string* group = nullptr;
  for (const std::size_t i : found) {
    // Two ANTHROPIC rows and one OPENAI row give 4 + 28 + 32 + 32 + 33 + 32 = 161.
    if (group == nullptr) {
      height += 28.0F;
    } else if (*group != model.rows[i].group) {
      height += 33.0F;
    }
    group = &model.rows[i].group;
    height += 32.0F;
  }
  return height;
}

}  // namespace florn::ui::model_menu

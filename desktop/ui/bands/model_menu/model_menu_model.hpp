#pragma once
// The model menu's view model: `Effort` levels, one `ModelMenuRow` per
// model of the window's list, and `ModelMenuModel`, what the host hands the
// menu on every rebuild. Also the order of the rows the menu lists:
// `provider_before`, `matching_rows` and `list_height`.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace florn::ui::model_menu {

enum class Effort : std::uint8_t { Low = 0, Medium = 1, High = 2, XHigh = 3, Max = 4 };

// "Low", "Medium", "High", "Very high", "Max".
[[nodiscard]] std::string_view effort_word(Effort effort);

enum class ParallelMode : std::uint8_t { Split = 0, SideBySide = 1 };

struct ModelMenuRow {
  std::string label;
  std::string detail;  // carried for the host; the menu does not show it
  std::string group;   // "ANTHROPIC", "OPENAI" or another provider text
  std::vector<Effort> levels;
  bool available = false;
  bool selected = false;

  friend bool operator==(const ModelMenuRow&, const ModelMenuRow&) = default;
};

struct ModelMenuModel {
  std::array<std::optional<std::size_t>, 3> agent_models;  // agents 2, 3 and 4
  std::vector<ModelMenuRow> rows;
  std::uint32_t parallel_count = 1;  // 0 counts as 1, at most 4 shown
  ParallelMode parallel_mode = ParallelMode::Split;
  Effort effort = Effort::High;

  friend bool operator==(const ModelMenuModel&, const ModelMenuModel&) = default;
};

// The sort's "is less" test: rows of exactly "ANTHROPIC" before rows of
// exactly "OPENAI" before every other group (other letter cases included).
// `a` and `b` are below `rows.size()`.
[[nodiscard]] bool provider_before(std::span<const ModelMenuRow> rows, std::size_t a, std::size_t b);

// The indices of the rows whose lower-cased label or group contains the
// lower-cased search, sorted stably by `provider_before`; an empty search
// matches every row.
[[nodiscard]] std::vector<std::size_t> matching_rows(std::string_view search, std::span<const ModelMenuRow> rows);

// The list's content height: 40 when nothing matches; else 28 for the
// first group header, 33 for each later one, 32 per row, plus 4.
[[nodiscard]] float list_height(std::string_view search, const ModelMenuModel& model);

}  // namespace florn::ui::model_menu

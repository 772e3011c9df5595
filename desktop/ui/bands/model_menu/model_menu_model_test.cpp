/*
 * Pins the order, the search and the height arithmetic of the model list without building a
 * surface. Rows are made by `row` and handed straight to the free functions, and expected results
 * are indices into the list as it was written, so moving a row in a fixture changes the expected
 * numbers.
 */
#include "ui/bands/model_menu/model_menu_model.hpp"

#include <gtest/gtest.h>

namespace florn::ui::model_menu {
namespace FLORN_UNIT {

ModelMenuRow row(std::string label, std::string group) {
  ModelMenuRow r;
  r.label = std::move(label);
  r.group = std::move(group);
  r.available = true;
  return r;
}

TEST(ModelMenuOrder, GroupsFollowAnthropicOpenAiThenOthersInRegistryOrder) {
  const std::vector<ModelMenuRow> rows = {row("o-1", "OPENAI"),    row("c-1", "Anthropic"), row("a-1", "ANTHROPIC"),
                                          row("o-2", "OPENAI"),    row("x-1", "mistral"),   row("a-2", "ANTHROPIC"),
                                          row("c-2", "Anthropic")};
  // The ranks by index are 1, 2, 0, 1, 2, 0, 2. "Anthropic" and "mistral" share rank 2, so 1, 4, 6
  // stay in list order.
  EXPECT_EQ(matching_rows("", rows), (std::vector<std::size_t>{2, 5, 0, 3, 1, 4, 6}));
  // The other letter case is another group, after both named ones.
  EXPECT_FALSE(provider_before(rows, 1, 0));
  EXPECT_TRUE(provider_before(rows, 0, 1));
  EXPECT_TRUE(provider_before(rows, 2, 1));
  // Two rows of one group are before each other in neither direction, the equivalence the stable
  // sort relies on.
  EXPECT_FALSE(provider_before(rows, 2, 5));
  EXPECT_FALSE(provider_before(rows, 5, 2));
}

TEST(ModelMenuOrder, SearchMatchesLabelsAndGroupWordsWithoutCase) {
  const std::vector<ModelMenuRow> rows = {row("Sonnet", "ANTHROPIC"), row("GPT fast", "OPENAI"),
                                          row("Opus", "ANTHROPIC"), row("mini", "OPENAI")};
  const struct {
    std::string search;
    // "n" finds all four rows, Opus only through its group word ANTHROPIC.
    std::vector<std::size_t> found;
  } cases[] = {{"openai", {1, 3}}, {"OPUS", {2}}, {"fast", {1}}, {"n", {0, 2, 1, 3}}, {"nothing", {}}, {"anthropic", {0, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    EXPECT_EQ(matching_rows(c.search, rows), c.found);
  }
}

TEST(ModelMenuOrder, ListHeightCountsHeadersAndRows) {
  ModelMenuModel model;
  EXPECT_EQ(list_height("", model), 40.0F);
  model.rows = {row("one", "OPENAI"), row("two", "ANTHROPIC"), row("six", "ANTHROPIC")};
  EXPECT_EQ(list_height("", model), 28.0F + 33.0F + 3 * 32.0F + 4.0F);
  EXPECT_EQ(list_height("six", model), 28.0F + 32.0F + 4.0F);
  EXPECT_EQ(list_height("zzz", model), 40.0F);
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui::model_menu

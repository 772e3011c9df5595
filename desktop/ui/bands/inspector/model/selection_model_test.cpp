/*
 * Pins down how SelectionModel compares, copies, merges, lists its sections and hashes them. Most
 * cases build a model with of_kind, change a few fields, then pass one or more to intersection and
 * read the merged values and mixed keys. Two notions of sameness run through the tests: operator==
 * follows float rules, while canonical text, and with it the mixed keys, tells -0 from +0 and
 * treats NaNs as alike.
 */
#include "ui/bands/inspector/model/selection_model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ui/bands/inspector/model/canonical_text.hpp"

namespace florn::ui::inspector {
namespace FLORN_UNIT {

// Leaves every field but x and width as of_kind made it, so merging two of these frames can differ
// only in those two values.
SelectionModel frame_at(float x, float width) {
  SelectionModel m = SelectionModel::of_kind(SelectionKind::Frame);
  m.common.x = x;
  m.common.width = width;
  return m;
}

// Copies the views into owned strings so that a section list compares directly with a vector of
// strings. The braces reach the range constructor, because the iterators do not convert to
// strings.
std::vector<std::string> names(const std::vector<std::string_view>& list) {
  return {list.begin(), list.end()};
}

// Black and enabled every time, so two of these paints differ only when their alphas do.
domain::Paint solid(float alpha) { return domain::Paint{domain::Paint::Solid{domain::Rgba{0, 0, 0, alpha}, true}}; }

TEST(CommonModel, DefaultReadsAsListed) {
  const CommonModel m;
  EXPECT_EQ(m.name, "Frame");
  EXPECT_EQ(m.count, 1U);
  EXPECT_EQ(m.width, 100.0F);
  EXPECT_EQ(m.opacity, 1.0F);
  EXPECT_TRUE(m.visible);
  EXPECT_FALSE(m.editor_flag);
  EXPECT_TRUE(m.all_flag);
  ASSERT_TRUE(m.corner_radius.has_value());
  ASSERT_TRUE(m.sizing.width.has_value());
  EXPECT_EQ(m.sizing.width->mode, 0);
  ASSERT_TRUE(m.fills && m.strokes);
  EXPECT_TRUE(m.fills->empty());
  EXPECT_FALSE(m.effects.has_value());
  EXPECT_EQ(m.export_path, "exports/Export.png");
  EXPECT_EQ(m.prototype.device.finish, "black");
  // An engaged but empty effects list is not the same as no list, so equality has to compare
  // presence as well as contents.
  CommonModel empty_effects;
  empty_effects.effects.emplace();
  EXPECT_NE(m, empty_effects);
}

TEST(SelectionModel, CopiesShareNothingAndNaNNeverEqualsItsCopy) {
  SelectionModel m = SelectionModel::of_kind(SelectionKind::Frame);
  m.common.bound_styles[0] = "Brand";
  SelectionModel copy = m.clone();
  EXPECT_EQ(copy, m);
  // Both a map entry and a vector behind an optional are changed in the copy, since either could
  // be shared by a shallow clone.
  copy.common.bound_styles[0] = "Other";
  copy.common.fills->push_back(solid(1.0F));
  EXPECT_EQ(m.common.bound_styles.at(0), "Brand");
  EXPECT_TRUE(m.common.fills->empty());

  // A NaN never equals itself, so one NaN field makes a model unequal to its own clone. Code that
  // uses == to detect changes will see one every time; the section hash does not behave this way.
  SelectionModel nan = m.clone();
  nan.common.rotation = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE(nan.clone(), nan);
  SelectionModel zero = m.clone();
  zero.common.x = -0.0F;
  EXPECT_EQ(zero, m);  // equality: +0 equals -0

  // The same two paints in the other order make a different model, because the position in the
  // stack counts.
  SelectionModel swapped = m.clone();
  swapped.common.fills = std::vector<domain::Paint>{solid(0.5F), solid(1.0F)};
  SelectionModel other = swapped.clone();
  std::swap((*other.common.fills)[0], (*other.common.fills)[1]);
  EXPECT_NE(other, swapped);
}

// Canonical text is stricter than == on signed zero and looser on NaN, whose sign and payload must
// not reach the text.
TEST(CanonicalText, FloatsTextsAndLists) {
  EXPECT_NE(canonical::text_of(0.0F), canonical::text_of(-0.0F));
  EXPECT_EQ(canonical::text_of(std::numeric_limits<float>::quiet_NaN()),
            canonical::text_of(-std::numeric_limits<float>::signaling_NaN()));
  // A comma inside one string must not read like the boundary between two strings, or different
  // lists would share a text.
  EXPECT_NE(canonical::text_of(std::vector<std::string>{"a,b"}),
            canonical::text_of(std::vector<std::string>{"a", "b"}));
  EXPECT_NE(canonical::text_of(std::optional<std::vector<float>>{}),
            canonical::text_of(std::optional<std::vector<float>>{std::vector<float>{}}));
}

// The boxes run from 0 to 100 and from 50 to 150, so the union starts at 0 and is 150 wide.
TEST(SelectionModelMerge, BoxAndMixedKeys) {
  const std::vector<SelectionModel> models = {frame_at(0, 100), frame_at(50, 100)};
  const auto merged = SelectionModel::intersection(models);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->common.x, 0.0F);
  EXPECT_EQ(merged->common.width, 150.0F);
  EXPECT_EQ(merged->common.count, 2U);
  EXPECT_TRUE(merged->is_mixed("position/x"));
  // Mixed keys compare the source values, 100 and 100, and not the merged width of 150.
  EXPECT_FALSE(merged->is_mixed("size/width"));
  // With no models there is nothing to merge, so the result is an empty optional and callers have
  // to check it.
  EXPECT_FALSE(SelectionModel::intersection({}).has_value());
}

// The two zeros are equal under ==, yet x is reported as mixed because their canonical texts
// differ.
TEST(SelectionModelMerge, NegativeZeroIsMixedAndNaNBoxSkipped) {
  std::vector<SelectionModel> models = {frame_at(-0.0F, 100), frame_at(0.0F, 100)};
  EXPECT_TRUE(SelectionModel::intersection(models)->is_mixed("position/x"));
  models[0].common.x = std::numeric_limits<float>::quiet_NaN();
  models[1].common.x = 20.0F;
  const auto merged = SelectionModel::intersection(models);
  // Only the second model adds to the union, from 20 to 120. Had the NaN entered the minimum or
  // maximum, x or width could have been lost.
  EXPECT_EQ(merged->common.x, 20.0F);
  EXPECT_EQ(merged->common.width, 100.0F);
  // NaN texts agree with each other.
  models[1].common.x = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(SelectionModel::intersection(models)->is_mixed("position/x"));
}

// Different kinds fall back to Other, and optional data that only one of them carries is dropped
// together with its sections.
TEST(SelectionModelMerge, FrameAndTextMergeToOther) {
  SelectionModel text = SelectionModel::of_kind(SelectionKind::Text);
  const std::vector<SelectionModel> models = {SelectionModel::of_kind(SelectionKind::Frame), text};
  const auto merged = SelectionModel::intersection(models);
  EXPECT_EQ(merged->kind, SelectionKind::Other);
  EXPECT_FALSE(merged->clips_content.has_value());
  EXPECT_FALSE(merged->text.has_value());
  const auto sections = names(merged->section_list(false));
  for (const char* absent : {"auto-layout", "text", "stroke", "export", "shape", "component"}) {
    EXPECT_EQ(std::count(sections.begin(), sections.end(), absent), 0) << absent;
  }
  // Compares the order too, which the counting loop above does not look at.
  EXPECT_EQ(sections, (std::vector<std::string>{"transform", "sizing", "appearance", "fill", "styles"}));
}

TEST(SelectionModelMerge, FillsTruncateToShortestAndCountIsMixed) {
  std::vector<SelectionModel> models;
  for (int n : {2, 3, 1}) {
    SelectionModel m = SelectionModel::of_kind(SelectionKind::Frame);
    // The alpha depends only on the index, so the first paint is 0.1 in all three models although
    // the stacks hold 2, 3 and 1 paints.
    for (int i = 0; i < n; ++i) m.common.fills->push_back(solid(0.1F * static_cast<float>(i + 1)));
    models.push_back(m);
  }
  const auto merged = SelectionModel::intersection(models);
  ASSERT_EQ(merged->common.fills->size(), 1U);
  EXPECT_EQ(merged->common.fills->front(), models[0].common.fills->front());
  // The stack itself is mixed because the lengths differ, while the surviving first paint agrees
  // in every model and its alpha is not.
  EXPECT_TRUE(merged->is_mixed("fill"));
  EXPECT_FALSE(merged->is_mixed("fill/0/alpha"));
}

TEST(SelectionModelMerge, StylesFlagsOmittedAndOwnMixedKeys) {
  SelectionModel a = SelectionModel::of_kind(SelectionKind::Frame);
  SelectionModel b = SelectionModel::of_kind(SelectionKind::Text);
  a.common.bound_styles = {{0, "Brand"}, {3, "Line"}};
  b.common.bound_styles = {{0, "Brand"}, {3, "Other"}};
  a.omitted = {"position/x", "size/width"};
  b.omitted = {"size/width", "appearance/blend"};
  b.mixed = {"appearance/opacity"};
  const std::vector<SelectionModel> models = {a, b};
  const auto merged = SelectionModel::intersection(models);
  // Slot 0 has the same name in both and survives; slot 3 holds "Line" and "Other" and is dropped.
  EXPECT_EQ(merged->common.bound_styles, (std::map<std::uint8_t, std::string>{{0, "Brand"}}));
  EXPECT_FALSE(merged->common.all_flag);
  // Omitted keys are joined in order of first appearance, so "size/width", present in both, is
  // listed once.
  EXPECT_EQ(merged->omitted, (std::vector<std::string>{"position/x", "size/width", "appearance/blend"}));
  // A key already mixed in one source stays mixed after the merge, even if the plain values happen
  // to agree.
  EXPECT_TRUE(merged->is_mixed("appearance/opacity"));

  // A single model keeps its values and its own mixed keys.
  SelectionModel single = SelectionModel::of_kind(SelectionKind::Text);
  single.mixed = {"text/family"};
  const auto alone = SelectionModel::intersection(std::span(&single, 1));
  EXPECT_EQ(alone->common, single.common);
  EXPECT_EQ(alone->mixed, (std::vector<std::string>{"text/family"}));
  EXPECT_TRUE(alone->sections.has_value());
}

TEST(SelectionModelSections, PerKindLists) {
  SelectionModel group = SelectionModel::of_kind(SelectionKind::Group);
  EXPECT_EQ(names(group.section_list(false)), (std::vector<std::string>{"transform", "appearance"}));
  // Passing true puts "prototype" in front and leaves the rest of the list as it was.
  EXPECT_EQ(names(group.section_list(true)), (std::vector<std::string>{"prototype", "transform", "appearance"}));

  SelectionModel line = SelectionModel::of_kind(SelectionKind::Path);
  // Having a shape is not enough for the "shape" section: a line has none, while a star does.
  line.path->shape = domain::Shape{domain::Shape::Line{}};
  SelectionModel star = line.clone();
  star.path->shape = domain::Shape{domain::Shape::Star{}};
  auto has = [](const SelectionModel& m, std::string_view name) {
    const auto list = m.section_list(false);
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  EXPECT_FALSE(has(line, "shape"));
  EXPECT_TRUE(has(star, "shape"));

  SelectionModel frame = SelectionModel::of_kind(SelectionKind::Frame);
  // Constraints and effects are switched on so that the expected list also fixes where these two
  // conditional sections go.
  frame.common.constraints_apply = true;
  frame.common.effects.emplace();
  EXPECT_EQ(names(frame.section_list(false)),
            (std::vector<std::string>{"transform", "constraints", "auto-layout", "sizing", "appearance", "fill",
                                      "stroke", "effects", "styles", "export"}));
  // Merged, even shared data never shows shape, component or export.
  SelectionModel instance = SelectionModel::of_kind(SelectionKind::Instance);
  const std::vector<SelectionModel> two = {instance, instance};
  const auto merged = SelectionModel::intersection(two);
  EXPECT_FALSE(has(*merged, "component"));
  EXPECT_FALSE(has(*merged, "export"));
  // The control case: one instance does show "component", so its absence above comes from merging
  // and not from the kind.
  EXPECT_TRUE(has(instance, "component"));
}

// Each pair changes one thing and checks that the hash moves for the section that shows it and,
// where tested, stays put for another.
TEST(SelectionModelHash, ChangesOnlyWithTheSectionsOwnValues) {
  SelectionModel m = SelectionModel::of_kind(SelectionKind::Frame);
  SelectionModel moved = m.clone();
  moved.common.x = 10.0F;
  EXPECT_EQ(m.section_hash("fill"), moved.section_hash("fill"));
  EXPECT_NE(m.section_hash("transform"), moved.section_hash("transform"));
  SelectionModel mixed = m.clone();
  // The paints are unchanged here; the mixed key alone has to alter the hash, because the row
  // would read differently.
  mixed.mixed = {"fill/0/kind"};
  EXPECT_NE(m.section_hash("fill"), mixed.section_hash("fill"));
  EXPECT_EQ(m.section_hash("stroke"), mixed.section_hash("stroke"));
  SelectionModel radius = m.clone();
  // The radius key starts with "position/" but counts towards "appearance", so a key's prefix does
  // not always name its section.
  radius.mixed = {"position/radius"};
  EXPECT_NE(m.section_hash("appearance"), radius.section_hash("appearance"));
  EXPECT_NE(m.section_hash("fill", false), m.section_hash("fill", true));
  SelectionModel nan = m.clone();
  nan.common.opacity = std::numeric_limits<float>::quiet_NaN();
  // Equal hashes for a NaN model and its clone, although == calls the two unequal.
  EXPECT_EQ(nan.section_hash("appearance"), nan.clone().section_hash("appearance"));
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui::inspector

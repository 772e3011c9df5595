/*
 * Checks that each listed word reads as its variant, that the variant writes the same word, and
 * that texts close to the word are refused. `check_table` does this for one enumeration, drawing
 * the refused texts from `near_misses`; the tests feed it tables written out by hand, independent
 * of those in wire_names.cpp. Single expectations between the tables cover spellings that
 * `near_misses` does not produce. The last test covers words that several enumerations share.
 */
#include "domain/scene/wire_names.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace florn::domain {
namespace FLORN_UNIT {

// Texts that are near a word but not it: capitalised, padded, cut short,
// hyphenated, with doubled spaces or with no space at all.
std::vector<std::string> near_misses(std::string_view word) {
  // The word must not be empty, because its first letter is replaced here and its last one is cut
  // off below.
  std::string capital(word);
  // std::toupper is defined for values of unsigned char and EOF, so the character is converted
  // first; a plain char may be negative.
  capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
  std::string upper(word);
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The lower-case copy matters just for words that contain capitals, and is added further down
  // when it differs.
  std::string lower(word);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // For "ease in" these are "Ease in", "EASE IN", the word with a space before it, with a space
  // after it and with a newline after it, then "ease i" and "eas". The padded ones would pass if
  // the reader trimmed its input, the short ones if it took abbreviations. For a word of three
  // letters, such as "hug", the last entry is the word itself, which `check_table` has to skip.
  std::vector<std::string> misses = {
      capital,
      upper,
      " " + std::string(word),
      std::string(word) + " ",
      std::string(word) + "\n",
      std::string(word.substr(0, word.size() - 1)),
      std::string(word.substr(0, 3)),
  };
  // True for "strokeColor" and "textColor", which add "strokecolor" and "textcolor". For the other
  // words the lower-case copy is the word itself and would not be a miss.
  if (lower != word) misses.push_back(lower);
  // A word without a space has no separator to vary, and the three forms below would merely repeat
  // it.
  if (word.find(' ') != std::string_view::npos) {
    std::string hyphenated(word);
    std::string doubled;
    std::string joined;
    for (char ch : word) {
      // Both branches build a std::string so that the conditional has one type. "ease in out"
      // gives "ease-in-out", the form with two spaces in each gap, and "easeinout".
      doubled += ch == ' ' ? std::string("  ") : std::string(1, ch);
      if (ch != ' ') joined += ch;
    }
    for (char& ch : hyphenated) ch = ch == ' ' ? '-' : ch;
    misses.insert(misses.end(), {hyphenated, doubled, joined});
  }
  return misses;
}

// The table must list the variants in declared order from the first one on. Just the rows given
// are checked, so a new variant needs a row here as well as a word in wire_names.cpp.
template <typename E>
void check_table(std::string_view name, const std::vector<std::pair<std::string_view, E>>& table) {
  // The two traces, this one and the one for the word, put the enumeration and the row into each
  // failure message; without them a failure would point at the same shared line for every table.
  SCOPED_TRACE(name);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto& [word, variant] = table[i];
    SCOPED_TRACE(word);
    // Ties the row to the numeric value that the lookup tables depend on. ASSERT leaves
    // `check_table` at once, since later rows would be shifted too, but the calling test goes on
    // with its next table. It can be used here because the function returns void.
    ASSERT_EQ(static_cast<std::size_t>(variant), i) << "table out of declaration order";
    // An empty optional is unequal to any variant, so a refused word fails here without being
    // dereferenced.
    EXPECT_EQ(from_wire<E>(word), variant);
    EXPECT_EQ(to_wire(variant), word);
    for (const std::string& miss : near_misses(word)) {
      // Skips a variation that turned out to be the word itself, as the three-letter prefix of
      // "fit" or "png" does; expecting it to be refused would contradict the check above.
      if (miss == word) continue;
      SCOPED_TRACE(miss);
      EXPECT_EQ(from_wire<E>(miss), std::nullopt);
    }
  }
  // Tried once per table. It also notices an array in wire_names.cpp that is declared larger than
  // its list of words, since the entries left over are empty and would match.
  EXPECT_EQ(from_wire<E>(""), std::nullopt);
}

// The enumeration is given explicitly in these calls because a nested braced list offers nothing
// to deduce it from.
TEST(WireNames, InteractionWordsParseExactly) {
  check_table<ActionKind>("ActionKind", {{"navigate", ActionKind::Navigate},
                                         {"open overlay", ActionKind::OpenOverlay},
                                         {"close overlay", ActionKind::CloseOverlay},
                                         {"scroll to", ActionKind::ScrollTo}});
  check_table<TriggerKind>("TriggerKind", {{"click", TriggerKind::Click},
                                           {"hover", TriggerKind::Hover},
                                           {"press", TriggerKind::Press},
                                           {"after delay", TriggerKind::AfterDelay}});
  check_table<Easing>("Easing", {{"linear", Easing::Linear},
                                 {"ease in", Easing::EaseIn},
                                 {"ease out", Easing::EaseOut},
                                 {"ease in out", Easing::EaseInOut}});
  check_table<ScrollAxis>("ScrollAxis", {{"horizontal", ScrollAxis::Horizontal},
                                         {"vertical", ScrollAxis::Vertical},
                                         {"both", ScrollAxis::Both}});
  check_table<PointerPhase>("PointerPhase",
                            {{"begin", PointerPhase::Begin}, {"end", PointerPhase::End}});
  // Plausible words for a pointer phase that the table does not hold; neither is a variation of
  // "begin" or "end", so they are tried by hand.
  EXPECT_EQ(from_wire<PointerPhase>("start"), std::nullopt);
  EXPECT_EQ(from_wire<PointerPhase>("cancel"), std::nullopt);
}

// "round" occurs in the tables of StrokeJoin and StrokeCap and must lead to the variant of the
// enumeration asked for.
TEST(WireNames, PaintAndStrokeWordsParseExactly) {
  check_table<StrokeJoin>(
      "StrokeJoin",
      {{"miter", StrokeJoin::Miter}, {"round", StrokeJoin::Round}, {"bevel", StrokeJoin::Bevel}});
  check_table<StrokeCap>(
      "StrokeCap",
      {{"butt", StrokeCap::Butt}, {"round", StrokeCap::Round}, {"square", StrokeCap::Square}});
  check_table<StrokeAlignment>("StrokeAlignment", {{"inside", StrokeAlignment::Inside},
                                                   {"center", StrokeAlignment::Center},
                                                   {"outside", StrokeAlignment::Outside}});
  check_table<GradientKind>("GradientKind", {{"linear", GradientKind::Linear},
                                             {"radial", GradientKind::Radial},
                                             {"angular", GradientKind::Angular}});
  // "fill" and "fit" begin alike, and cutting "fill" short gives "fil", which must not be taken
  // for either.
  check_table<ImageFit>(
      "ImageFit",
      {{"stretch", ImageFit::Stretch}, {"fill", ImageFit::Fill}, {"fit", ImageFit::Fit}});
}

TEST(WireNames, TextWordsParseExactly) {
  // "light" and "bold" are words of their own and also the ends of "extra light", "semi bold" and
  // "extra bold", so a reader that looked for a part of the text would mix them up.
  check_table<FontWeight>("FontWeight", {{"thin", FontWeight::Thin},
                                         {"extra light", FontWeight::ExtraLight},
                                         {"light", FontWeight::Light},
                                         {"regular", FontWeight::Regular},
                                         {"medium", FontWeight::Medium},
                                         {"semi bold", FontWeight::SemiBold},
                                         {"bold", FontWeight::Bold},
                                         {"extra bold", FontWeight::ExtraBold},
                                         {"black", FontWeight::Black}});
  // The document's camel-case spellings are not control words.
  EXPECT_EQ(from_wire<FontWeight>("semiBold"), std::nullopt);
  check_table<FontStyle>("FontStyle",
                         {{"normal", FontStyle::Normal}, {"italic", FontStyle::Italic}});
  check_table<TextAlign>("TextAlign", {{"left", TextAlign::Left},
                                       {"center", TextAlign::Center},
                                       {"right", TextAlign::Right},
                                       {"justify", TextAlign::Justify}});
  check_table<TextVerticalAlign>("TextVerticalAlign", {{"top", TextVerticalAlign::Top},
                                                       {"middle", TextVerticalAlign::Middle},
                                                       {"bottom", TextVerticalAlign::Bottom}});
  check_table<TextResize>("TextResize", {{"auto width", TextResize::AutoWidth},
                                         {"auto height", TextResize::AutoHeight},
                                         {"fixed", TextResize::Fixed}});
  // The generated joined form is "autowidth", all in lower case, so the camel-case spelling needs
  // its own check.
  EXPECT_EQ(from_wire<TextResize>("autoWidth"), std::nullopt);
  check_table<TextTruncate>("TextTruncate", {{"none", TextTruncate::None},
                                             {"clip", TextTruncate::Clip},
                                             {"ellipsis", TextTruncate::Ellipsis}});
}

TEST(WireNames, LayoutAndExportWordsParseExactly) {
  check_table<LayoutDirection>("LayoutDirection", {{"horizontal", LayoutDirection::Horizontal},
                                                   {"vertical", LayoutDirection::Vertical}});
  // "space between" stands last, at index 3, where the CrossAlign table has "stretch"; the words
  // before them agree.
  check_table<PrimaryAlign>("PrimaryAlign", {{"start", PrimaryAlign::Start},
                                             {"center", PrimaryAlign::Center},
                                             {"end", PrimaryAlign::End},
                                             {"space between", PrimaryAlign::SpaceBetween}});
  check_table<CrossAlign>("CrossAlign", {{"start", CrossAlign::Start},
                                         {"center", CrossAlign::Center},
                                         {"end", CrossAlign::End},
                                         {"stretch", CrossAlign::Stretch}});
  check_table<SizingMode>(
      "SizingMode",
      {{"fixed", SizingMode::Fixed}, {"fill", SizingMode::Fill}, {"hug", SizingMode::Hug}});
  check_table<LayoutPosition>(
      "LayoutPosition", {{"auto", LayoutPosition::Auto}, {"absolute", LayoutPosition::Absolute}});
  // The rows follow Anchor's order, "end" before "center"; arranging them like the alignments
  // above would trip the order check on the second row.
  check_table<Anchor>("Anchor", {{"start", Anchor::Start},
                                 {"end", Anchor::End},
                                 {"center", Anchor::Center},
                                 {"stretch", Anchor::Stretch},
                                 {"scale", Anchor::Scale}});
  check_table<ExportFormat>("ExportFormat", {{"png", ExportFormat::Png},
                                             {"jpeg", ExportFormat::Jpeg},
                                             {"webp", ExportFormat::Webp},
                                             {"pdf", ExportFormat::Pdf}});
  // Dropping the "e" from the middle is not among the generated variations, which shorten a word
  // from its end.
  EXPECT_EQ(from_wire<ExportFormat>("jpg"), std::nullopt);
}

TEST(WireNames, StyleOverrideAndEditWordsParseExactly) {
  check_table<StyleKind>("StyleKind", {{"color", StyleKind::Color},
                                       {"text", StyleKind::Text},
                                       {"effect", StyleKind::Effect},
                                       {"strokeColor", StyleKind::StrokeColor},
                                       {"textColor", StyleKind::TextColor}});
  // The variations never insert a space, so the spaced spelling, usual in the other tables, is
  // refused explicitly here.
  EXPECT_EQ(from_wire<StyleKind>("stroke color"), std::nullopt);
  check_table<OverrideKey>("OverrideKey", {{"text", OverrideKey::Text},
                                           {"fill", OverrideKey::Fill},
                                           {"visible", OverrideKey::Visible},
                                           {"opacity", OverrideKey::Opacity},
                                           {"corner radius", OverrideKey::CornerRadius}});
  // The joined variation is "cornerradius"; this covers the one with a capital inside.
  EXPECT_EQ(from_wire<OverrideKey>("cornerRadius"), std::nullopt);
  // One enumeration covers both axes, with the three horizontal positions at 0 to 2 and the three
  // vertical ones at 3 to 5.
  check_table<Align>("Align", {{"left", Align::Left},
                               {"horizontal center", Align::HorizontalCenter},
                               {"right", Align::Right},
                               {"top", Align::Top},
                               {"vertical center", Align::VerticalCenter},
                               {"bottom", Align::Bottom}});
  check_table<Distribute>("Distribute", {{"horizontally", Distribute::Horizontally},
                                         {"vertically", Distribute::Vertically}});
  check_table<PathOp>("PathOp", {{"union", PathOp::Union},
                                 {"subtract", PathOp::Subtract},
                                 {"intersect", PathOp::Intersect},
                                 {"exclude", PathOp::Exclude}});
  check_table<PathHandle>("PathHandle",
                          {{"outgoing", PathHandle::Outgoing}, {"incoming", PathHandle::Incoming}});
  // "back" is the beginning of "backward", so this table would break under prefix matching: each
  // must read as its own variant.
  check_table<ZOrder>("ZOrder", {{"forward", ZOrder::Forward},
                                 {"backward", ZOrder::Backward},
                                 {"front", ZOrder::Front},
                                 {"back", ZOrder::Back}});
}

// The same text is read as different types. "center" has index 1 in the first four enumerations
// but 2 in Anchor, so a lookup in the wrong table could give another variant.
TEST(WireNames, SharedWordsBelongToEachEnumerationSeparately) {
  EXPECT_EQ(from_wire<StrokeAlignment>("center"), StrokeAlignment::Center);
  EXPECT_EQ(from_wire<TextAlign>("center"), TextAlign::Center);
  EXPECT_EQ(from_wire<PrimaryAlign>("center"), PrimaryAlign::Center);
  EXPECT_EQ(from_wire<CrossAlign>("center"), CrossAlign::Center);
  EXPECT_EQ(from_wire<Anchor>("center"), Anchor::Center);
  // Align knows "center" just as part of longer words, and a part is not enough. The next line is
  // the opposite case: a longer text that merely contains a word of TextAlign.
  EXPECT_EQ(from_wire<Align>("center"), std::nullopt);
  EXPECT_EQ(from_wire<TextAlign>("horizontal center"), std::nullopt);
  EXPECT_EQ(from_wire<Easing>("linear"), Easing::Linear);
  EXPECT_EQ(from_wire<GradientKind>("linear"), GradientKind::Linear);
  // "fill" has index 1 in all three enumerations, so here it is the result type, not the number,
  // that keeps them apart.
  EXPECT_EQ(from_wire<ImageFit>("fill"), ImageFit::Fill);
  EXPECT_EQ(from_wire<SizingMode>("fill"), SizingMode::Fill);
  EXPECT_EQ(from_wire<OverrideKey>("fill"), OverrideKey::Fill);
}

}  // namespace
}  // namespace florn::domain

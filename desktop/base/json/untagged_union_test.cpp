/*
 * Checks untagged unions through one reader, `radius_reader()`, whose alternatives take a number,
 * a record and a name. The tests cover which alternative wins, the single refusal when none fits,
 * and use inside lists and optional members. The last test is the counterpart to a refusal above
 * it: in a tagged record, a name with an empty object beside it is accepted.
 */
#include "base/json/untagged_union.hpp"

#include <array>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "base/json/decode.hpp"
#include "base/json/internal/three_inputs.hpp"
#include "base/json/record.hpp"
#include "base/json/tagged_union.hpp"
#include "base/json/value_names.hpp"

namespace florn::json {
namespace FLORN_UNIT {

using internal::read_three_ways;

enum class Orientation { Portrait, Landscape };

struct Corners {
  double top_left = 0;
  double rest = 0;
};

// One radius, two corner values, or an orientation name.
using Radius = std::variant<double, Corners, Orientation>;

// Built on the first call and kept, so the reference returned stays good for later calls.
const UntaggedUnion<Radius>& radius_reader() {
  static const Names<Orientation> orientations{{"portrait", Orientation::Portrait},
                                               {"landscape", Orientation::Landscape}};
  static const Record<Corners> corners{"Corners",
                                       {required("topLeft", &Corners::top_left), required("rest", &Corners::rest)},
                                       {.deny_unknown = true}};
  // The order here decides who is asked first. The index in the variant comes from converting the
  // value read to `Radius`, not from the place in this list.
  static const UntaggedUnion<Radius> radius{"Radius", {
      alternative<Radius>(&read_f64),
      alternative<Radius>(corners),
      alternative<Radius>(orientations),
  }};
  return radius;
}

TEST(UntaggedUnion, TheFirstAlternativeThatReadsTheWholeValueWins) {
  struct Case {
    const char* input;
    Radius value;
  };
  // The record appears in both its forms: by name, where the order of members is free, and as an
  // array, where 3 is `topLeft` and 1 is `rest` by position.
  const Case cases[] = {
      {"4", Radius(4.0)},
      {"2.5", Radius(2.5)},
      {R"({"rest": 1, "topLeft": 3})", Radius(Corners{3, 1})},
      {"[3, 1]", Radius(Corners{3, 1})},
      {R"("landscape")", Radius(Orientation::Landscape)},
      {R"({"portrait": null})", Radius(Orientation::Portrait)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // The parsed tree lasts only for this statement; the result holds plain numbers and enum
    // values, so it can be used afterwards.
    const auto tree = decode(*parse(c.input), radius_reader());
    ASSERT_TRUE(tree.has_value()) << tree.error().message();
    EXPECT_EQ(tree->index(), c.value.index());
    const auto text = decode_text(c.input, radius_reader());
    ASSERT_TRUE(text.has_value()) << text.error().message();
    // Only the index is compared, that is, which alternative won; the check after the loop looks
    // at one value read.
    EXPECT_EQ(text->index(), c.value.index());
  }
  EXPECT_EQ(std::get<Corners>(*decode(*parse("[3, 1]"), radius_reader())).top_left, 3.0);
}

TEST(UntaggedUnion, NoAlternativesRefusalReachesTheCaller) {
  const std::string refusal = "data did not match any variant of untagged enum Radius";
  // Near misses for each alternative: a missing member, a string for a number, one element too
  // many, a trailing space in a name, a value other than null beside a name.
  for (const char* input : {R"({"topLeft": 3})", R"({"rest": 1, "topLeft": "3"})", "[3, 1, 2]", R"("portrait ")",
                            "null", "true", R"({"portrait": 1})",
                            // Read by reference: only null stands beside a name.
                            R"({"portrait": {}})"}) {
    SCOPED_TRACE(input);
    const internal::ThreeOutcomes outcomes = read_three_ways(input, radius_reader(), NullWord::Arguments);
    EXPECT_EQ(outcomes.tree, refusal);
    EXPECT_EQ(outcomes.buffered, refusal);
    // Only the start is compared for text, whose message may go on after the refusal.
    EXPECT_EQ(outcomes.text.substr(0, refusal.size()), refusal);
  }
}

TEST(UntaggedUnion, NestsInListsAndOptionalMembers) {
  struct Holder {
    std::optional<Radius> radius;
    std::vector<Radius> radii;
  };
  const Record<Holder> holder{"Holder",
                              {defaulted("radius", &Holder::radius, optional(radius_reader())),
                               defaulted("radii", &Holder::radii, list(radius_reader()))},
                              {.deny_unknown = true, .null_word = NullWord::Arguments}};
  // The null is taken by `optional` before the union sees it. The list mixes all three
  // alternatives, and its last element, [2, 3], is a `Corners`, index 1.
  auto read = decode(*parse(R"({"radius": null, "radii": [1, "portrait", [2, 3]]})"), holder);
  ASSERT_TRUE(read.has_value()) << read.error().message();
  EXPECT_FALSE(read->radius.has_value());
  ASSERT_EQ(read->radii.size(), 3u);
  EXPECT_EQ(read->radii[2].index(), 1u);
  // One element that fits nothing refuses the whole record, with the union's own message.
  EXPECT_EQ(decode(*parse(R"({"radii": [1, false]})"), holder).error().message(),
            "data did not match any variant of untagged enum Radius");
}

// `read_value_name` takes an empty object beside a name only from buffered content not read by
// reference. Dropping that condition would either break this case or let {"portrait": {}} through
// in the refusals above.
TEST(ValueNames, AConsumedRestStillTakesAnEmptyObjectBesideTheName) {
  struct Sticky {
    Orientation edge = Orientation::Portrait;
  };
  static const Names<Orientation> orientations{{"portrait", Orientation::Portrait},
                                               {"landscape", Orientation::Landscape}};
  const Record<Sticky> sticky{"Sticky", {required("edge", &Sticky::edge, orientations)}, {.variant = true}};
  const Union<Sticky> position{"Position", {variant<Sticky>("sticky", sticky)}};
  EXPECT_TRUE(decode(*parse(R"({"type": "sticky", "edge": {"landscape": {}}})"), position).has_value());
}

}  // namespace
}  // namespace florn::json

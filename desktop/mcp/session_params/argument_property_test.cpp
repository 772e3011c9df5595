// Property: a generated valid value decodes to the same typed value from
// its object form and its array form, from a value tree and from buffered
// content, and a union takes the alternative its tag names. The generator
// draws the same random numbers whatever the form, so one seed gives one
// value written two ways.

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "mcp/interaction/interaction_arguments.hpp"
#include "mcp/nodes/node_paints.hpp"
#include "mcp/nodes/shape_arguments.hpp"
#include "mcp/prototype/prototype_arguments.hpp"
#include "mcp/session_params/batch_edits.hpp"
#include "mcp/session_params/layout_arguments.hpp"
#include "mcp/session_params/stroke_arguments.hpp"
#include "mcp/session_params/text_arguments.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

// How records are written: with named members, or as a list in which position tells the member.
enum class Form { Object, Array };

// Two generators with one seed stay in step only while they make the same draws in the same order.
// That is why the form is read in `record` alone, after the member values handed to it have been
// drawn. A new method that draws differently by form would make the two values differ.
class Generator {
 public:
  Generator(std::uint32_t seed, Form form) : rng_(seed), form_(form) {}

  // --- scalars
  int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(rng_); }
  // `pick` gives 0 to count - 1, so this is 0 or 1 with equal chance.
  bool coin() { return pick(2) == 1; }
  // Covers the three kinds of JSON number: unsigned from 0 to 999, negative, and floating.
  json::Value number() {
    switch (pick(3)) {
      case 0:
        return json::Value::unsigned_integer(static_cast<std::uint64_t>(pick(1000)));
      case 1:
        // Runs from -1 to -1000; starting at -1 keeps zero out, so this arm yields negative
        // numbers only.
        return json::Value::integer(-1 - pick(1000));
      default:
        return json::Value::floating(std::uniform_real_distribution<double>(-1e6, 1e6)(rng_));
    }
  }
  // From -1000 to 1000, for members that take no fraction.
  json::Value integer() { return json::Value::integer(pick(2001) - 1000); }
  json::Value flag() { return json::Value::boolean(coin()); }
  // From "t0" to "t99999".
  json::Value text() { return json::Value::string("t" + std::to_string(pick(100000))); }
  // A fixed id that draws nothing, so it does not shift the numbers that follow.
  json::Value handle() { return json::Value::string("0c1d2e3f-4a5b-4c6d-8e7f-8091a2b3c4d5"); }
  // A name as a string or as its one-member object.
  json::Value name(std::string_view word) {
    // This coin is tossed in both forms, so a name has the same spelling in the object and in the
    // array.
    if (coin()) return json::Value::string(std::string(word));
    return json::Value::object({{std::string(word), json::Value::null()}});
  }
  // `words` must not be empty, because `pick` needs a count of at least one. The index is drawn
  // before the coin in `name`.
  json::Value one_of(std::initializer_list<std::string_view> words) {
    const int index = pick(static_cast<int>(words.size()));
    return name(*(words.begin() + index));
  }
  // An absent member costs one draw, the coin; `make` runs only when the member is present. It
  // takes a function and not a value, since a value would be drawn even when it is then dropped.
  std::optional<json::Value> maybe(const std::function<json::Value()>& make) {
    if (coin()) return std::nullopt;
    return make();
  }
  // From zero to three elements, so the empty list is covered too. The count is drawn before the
  // elements.
  json::Value list(const std::function<json::Value()>& make) {
    json::Value::Array elements;
    const int count = pick(4);
    for (int i = 0; i < count; ++i) elements.push_back(make());
    return json::Value::array(std::move(elements));
  }
  // A braced list is evaluated from left to right, so the first number is also the first draw.
  json::Value pair() { return json::Value::array({number(), number()}); }

  // A record in the generator's form: absent members are left out of the
  // object and stand as null in the array. `members` is evaluated in
  // order, so the draws are the same for both forms.
  json::Value record(std::initializer_list<std::pair<std::string_view, std::optional<json::Value>>> members) {
    // The draws are over by now; the two branches only arrange the same values differently.
    if (form_ == Form::Object) {
      json::Value::Object present;
      for (const auto& [key, value] : members) {
        if (value) present.push_back({std::string(key), *value});
      }
      return json::Value::object(std::move(present));
    }
    json::Value::Array elements;
    // The null keeps later members in place. A colour without alpha ends as [red, green, blue,
    // null], while its object has three members.
    for (const auto& [key, value] : members) elements.push_back(value ? *value : json::Value::null());
    return json::Value::array(std::move(elements));
  }

  // --- values
  json::Value color() {
    return record({{"red", number()}, {"green", number()}, {"blue", number()}, {"alpha", maybe([&] { return number(); })}});
  }
  // `kind` is also the index that the decoded union must report, so the cases must stay in the
  // order of its alternatives: mesh gradient 0, solid 1, gradient 2, image 3.
  json::Value paint(int kind) {
    switch (kind) {
      case 0:
        return record({{"type", name("meshGradient")},
                       {"columns", integer()},
                       {"rows", integer()},
                       {"points", list([&] { return json::Value::array({pair(), color()}); })},
                       {"enabled", maybe([&] { return flag(); })}});
      case 1:
        return record({{"type", name("solid")}, {"color", color()}, {"enabled", maybe([&] { return flag(); })}});
      case 2: {
        // The gradient is a record inside the paint's record, so the array form nests one array in
        // another. It is drawn in a statement of its own, before the tag of the paint.
        json::Value gradient = record({{"gradientType", one_of({"linear", "radial", "angular"})},
                                       {"center", maybe([&] { return pair(); })},
                                       {"size", maybe([&] { return pair(); })},
                                       {"rotation", maybe([&] { return number(); })},
                                       {"stops", list([&] { return record({{"color", color()}, {"position", number()}}); })}});
        return record({{"type", name("gradient")}, {"gradient", gradient}, {"enabled", maybe([&] { return flag(); })}});
      }
      default:
        return record({{"type", name("image")},
                       {"asset", maybe([&] { return text(); })},
                       {"fit", one_of({"stretch", "fill", "fit"})},
                       {"enabled", maybe([&] { return flag(); })},
                       {"opacity", maybe([&] { return number(); })}});
    }
  }
  json::Value effect(int kind) {
    // The two blurs share one shape and stand at both ends of the order, with the shadows as 1 and
    // 2 between them. The numbers must keep matching the union's alternatives.
    if (kind == 0 || kind == 3) {
      return record({{"kind", name(kind == 0 ? "layer blur" : "background blur")},
                     {"radius", number()},
                     {"enabled", maybe([&] { return flag(); })}});
    }
    return record({{"kind", name(kind == 1 ? "drop shadow" : "inner shadow")},
                   {"offsetX", number()},
                   {"offsetY", number()},
                   {"blur", number()},
                   {"spread", maybe([&] { return number(); })},
                   {"color", color()},
                   {"enabled", maybe([&] { return flag(); })}});
  }
  // For paints inside a list, where the chosen kind is not reported and only the equality of the
  // decoded values is checked.
  json::Value any_paint() { return paint(pick(4)); }
  json::Value point() { return record({{"x", number()}, {"y", number()}}); }
  json::Value batch_member(int kind) {
    // The tag comes from the table by the same number that selects the members below, so the order
    // of the cases must follow kBatchKinds. It is drawn before any member.
    const auto tag = name(kBatchKinds[kind]);
    switch (kind) {
      case 0:
        return record({{"kind", tag}, {"parent", maybe([&] { return handle(); })}, {"noteKind", one_of({"prompt", "context"})},
                       {"text", text()}, {"x", number()}, {"y", number()}});
      case 1:
        return record({{"kind", tag}, {"node", handle()}, {"text", text()}});
      case 2:
        return record({{"kind", tag}, {"parent", maybe([&] { return handle(); })}, {"x", number()}, {"y", number()},
                       {"width", number()}, {"height", number()}, {"name", maybe([&] { return text(); })}});
      case 3:
        return record({{"kind", tag}, {"parent", maybe([&] { return handle(); })}, {"x", number()}, {"y", number()},
                       {"size", number()}, {"content", text()}});
      case 4:
        return record({{"kind", tag}, {"parent", maybe([&] { return handle(); })}, {"index", maybe([&] { return integer(); })},
                       {"x", number()}, {"y", number()}, {"name", maybe([&] { return text(); })}});
      case 5:
      // These two kinds have the same members, so nothing but the tag can tell them apart. A
      // decoder that took the first alternative with fitting members would fail the index check.
      case 8:
        return record({{"kind", tag}, {"node", handle()}, {"x", number()}, {"y", number()}});
      case 6:
        return record({{"kind", tag}, {"node", handle()}, {"width", number()}, {"height", number()}});
      case 7:
        return record({{"kind", tag}, {"node", handle()}, {"degrees", number()}});
      case 9:
        return record({{"kind", tag}, {"node", handle()}, {"visible", flag()}});
      case 10:
        return record({{"kind", tag}, {"node", handle()}, {"locked", flag()}});
      case 11:
        return record({{"kind", tag}, {"node", handle()}, {"name", text()}});
      case 12:
        return record({{"kind", tag}, {"node", handle()}, {"content", text()}});
      case 13:
        return record({{"kind", tag}, {"node", handle()}, {"colors", list([&] { return color(); })}});
      case 14:
        return record({{"kind", tag}, {"node", handle()}, {"paints", list([&] { return any_paint(); })}});
      case 15:
        return record({{"kind", tag}, {"node", handle()}, {"opacity", number()}});
      case 16:
        // The radius is either one number or a list of four. The coin is tossed in both forms, so
        // both write the same choice, and the list stays an array even in the object form.
        return record({{"kind", tag}, {"node", handle()},
                       {"radius", coin() ? number() : json::Value::array({number(), number(), number(), number()})}});
      case 17:
        return record({{"kind", tag}, {"node", handle()}, {"mask", flag()}});
      case 18:
        return record({{"kind", tag}, {"node", handle()}, {"clipsContent", flag()}});
      // Takes the last kind, 19, as the caller draws from 0 to 19.
      default:
        return record({{"kind", tag}, {"node", handle()}, {"parent", maybe([&] { return handle(); })},
                       {"index", maybe([&] { return integer(); })}});
    }
  }
  json::Value shape(int kind) {
    switch (kind) {
      case 0:
        return record({{"kind", name("ellipse")}, {"start", maybe([&] { return number(); })},
                       {"sweep", maybe([&] { return number(); })}, {"ratio", maybe([&] { return number(); })}});
      case 1:
        return record({{"kind", name("polygon")}, {"sides", maybe([&] { return integer(); })},
                       {"radius", maybe([&] { return number(); })}});
      case 2:
        return record({{"kind", name("star")}, {"points", maybe([&] { return integer(); })},
                       {"ratio", maybe([&] { return number(); })}});
      default:
        // With nothing but a tag, the object form has one member and the array form one element.
        return record({{"kind", name("line")}});
    }
  }
  // `kind` is the index in the union of segments, and each later kind has one more control point:
  // none, one, two.
  json::Value segment(int kind) {
    switch (kind) {
      case 0:
        return record({{"type", name("line")}, {"to", point()}});
      case 1:
        return record({{"type", name("quadratic")}, {"control", point()}, {"to", point()}});
      default:
        return record({{"type", name("cubic")}, {"control1", point()}, {"control2", point()}, {"to", point()}});
    }
  }
  json::Value style_value(int kind) {
    switch (kind) {
      case 0:
        return record({{"kind", name("color")}, {"paints", list([&] { return any_paint(); })}});
      case 1:
        // The text style is a record under "text", so the array form is the tag followed by an
        // inner array of six places.
        return record({{"kind", name("text")},
                       {"text", record({{"family", text()}, {"size", number()},
                                        {"weight", maybe([&] { return one_of({"thin", "semi bold", "black"}); })},
                                        {"style", maybe([&] { return one_of({"normal", "italic"}); })},
                                        {"color", color()}, {"letterSpacing", maybe([&] { return number(); })}})}});
      default:
        // Each effect draws its own kind, so one list can mix blurs and shadows.
        return record({{"kind", name("effect")}, {"effects", list([&] { return effect(pick(4)); })}});
    }
  }
  json::Value action(int kind) {
    switch (kind) {
      case 0: {
        const int to = pick(3);
        // Only the arm that is taken is evaluated, so just the chosen target makes draws. `to` is
        // the same in both generators, and so is the arm.
        json::Value target = to == 0   ? record({{"type", name("artboard")}, {"node", handle()}})
                             : to == 1 ? record({{"type", name("scene")}, {"scene", handle()}})
                                       : record({{"type", name("back")}});
        return record({{"type", name("navigate")}, {"to", target}});
      }
      case 1:
        return record({{"type", name("openOverlay")}, {"overlay", handle()}});
      case 2:
        return record({{"type", name("closeOverlay")}});
      default:
        return record({{"type", name("scrollTo")}, {"to", handle()}});
    }
  }
  // Every member may be absent, so the value can be {} in the object form and six nulls in the
  // array form.
  json::Value auto_layout() {
    return record({{"direction", maybe([&] { return one_of({"horizontal", "vertical"}); })},
                   {"gap", maybe([&] { return number(); })},
                   {"padding", maybe([&] {
                      // Padding is optional at two levels: it may be absent, or present with some
                      // or all of its sides absent.
                      return record({{"top", maybe([&] { return number(); })}, {"right", maybe([&] { return number(); })},
                                     {"bottom", maybe([&] { return number(); })}, {"left", maybe([&] { return number(); })}});
                    })},
                   {"primary", maybe([&] { return one_of({"start", "space between"}); })},
                   {"cross", maybe([&] { return one_of({"end", "stretch"}); })},
                   {"wrap", maybe([&] { return flag(); })}});
  }

 private:
  // Each draw advances this state, so adding, removing or moving a draw changes all later values
  // of that seed.
  std::mt19937 rng_;
  Form form_;
};

// Decodes both forms from the tree and as buffered content; all four must
// succeed alike, and a union must take `index`.
template <typename T>
void expect_alike(const json::Value& object_form, const json::Value& array_form, std::optional<std::size_t> index) {
  // Prints both forms with a failure, so the failing value can be read without running the seed
  // again.
  SCOPED_TRACE(testing::text_of(object_form) + " / " + testing::text_of(array_form));
  const auto reader = params::reader_for<T>();
  const auto from_object = params::decode_argument(object_form, reader);
  const auto from_array = params::decode_argument(array_form, reader);
  // The two further decodes take one form each: the object form is read through this source, and
  // the array form through json::Buffered.
  json::TreeSource by_reference = json::TreeSource::by_reference(object_form, json::NullWord::Arguments);
  const auto from_buffer = reader(by_reference);
  const auto from_rest = params::decode_argument(json::Buffered(array_form), reader);
  // The assertions come before the comparisons, which dereference the results. A failed one leaves
  // only this function, so `check` goes on with its next round.
  ASSERT_TRUE(from_object) << from_object.error().message();
  ASSERT_TRUE(from_array) << from_array.error().message();
  ASSERT_TRUE(from_buffer) << from_buffer.error().message();
  ASSERT_TRUE(from_rest) << from_rest.error().message();
  // One side is the same in all three comparisons, so together they show that all four results are
  // equal.
  EXPECT_TRUE(*from_object == *from_array);
  EXPECT_TRUE(*from_object == *from_buffer);
  EXPECT_TRUE(*from_object == *from_rest);
  // What decodes writes back to a value that decodes equal.
  const auto rewritten = params::decode_argument(
      testing::json_of(testing::text_of(params::write_value(*from_object))), reader);
  // This third trip starts from text: the decoded value is written, printed, parsed and decoded
  // again, so a member lost in writing would show as a difference.
  ASSERT_TRUE(rewritten) << rewritten.error().message();
  EXPECT_TRUE(*rewritten == *from_object);
  // A type without index() is no union, and for it this block is dropped at compile time. Without
  // the test such types would not compile here.
  if constexpr (requires { from_object->index(); }) {
    // An empty `index` means that the caller expects no particular alternative.
    if (index) {
      EXPECT_EQ(from_object->index(), *index);
    }
  }
}

// Runs `make` with the same seed for both forms.
template <typename T, typename Make>
void check(int rounds, Make make) {
  for (int round = 0; round < rounds; ++round) {
    // The seeds are fixed, 17, 7936 and 15855 for the first three rounds, so a failing round fails
    // again on the next run.
    const auto seed = static_cast<std::uint32_t>(round * 7919 + 17);
    // Each form gets a generator of its own. Sharing one would give the second form the numbers
    // that follow those of the first, and so a different value.
    Generator objects(seed, Form::Object);
    Generator arrays(seed, Form::Array);
    std::optional<std::size_t> index;
    const json::Value object_form = make(objects, index);
    // The second call reports the same index, since the kind is drawn from the same seed; one of
    // the two is enough.
    std::optional<std::size_t> ignored;
    const json::Value array_form = make(arrays, ignored);
    expect_alike<T>(object_form, array_form, index);
  }
}

constexpr int kRounds = 60;

TEST(ArgumentProperty, PaintsAndEffectsOfBothFamilies) {
  // The kind is drawn here and not through any_paint, because the index must be known for the
  // check. It is the first draw of the round.
  const auto paint = [](Generator& g, std::optional<std::size_t>& index) {
    const int kind = g.pick(4);
    index = static_cast<std::size_t>(kind);
    return g.paint(kind);
  };
  check<ApplyEditsEditsItemV14PaintsItem>(kRounds, paint);
  // The same function serves both paint types, so both unions must list their alternatives in the
  // same order.
  check<nodes::SetNodePaintsPaintsItem>(kRounds, paint);
  check<CreateStyleValueV2EffectsItem>(kRounds, [](Generator& g, std::optional<std::size_t>& index) {
    const int kind = g.pick(4);
    index = static_cast<std::size_t>(kind);
    return g.effect(kind);
  });
}

TEST(ArgumentProperty, BatchMembersTakeTheirKind) {
  // With twenty kinds, 240 rounds give each about twelve values on average; 60 would leave about
  // three.
  check<ApplyEditsEditsItem>(kRounds * 4, [](Generator& g, std::optional<std::size_t>& index) {
    // The count must grow when a kind is added, or the new one is never drawn.
    const int kind = g.pick(20);
    index = static_cast<std::size_t>(kind);
    return g.batch_member(kind);
  });
}

TEST(ArgumentProperty, GeometryStylesActionsAndLayout) {
  check<nodes::CreateShapeShape>(kRounds, [](Generator& g, std::optional<std::size_t>& index) {
    const int kind = g.pick(4);
    index = static_cast<std::size_t>(kind);
    return g.shape(kind);
  });
  check<CreatePathSubpathsItemSegmentsItem>(kRounds, [](Generator& g, std::optional<std::size_t>& index) {
    const int kind = g.pick(3);
    index = static_cast<std::size_t>(kind);
    return g.segment(kind);
  });
  // Through the lists in two of its three kinds, this also covers paints and effects nested inside
  // another union.
  check<CreateStyleValue>(kRounds, [](Generator& g, std::optional<std::size_t>& index) {
    const int kind = g.pick(3);
    index = static_cast<std::size_t>(kind);
    return g.style_value(kind);
  });
  check<interaction::AddInteractionAction>(kRounds, [](Generator& g, std::optional<std::size_t>& index) {
    const int kind = g.pick(4);
    index = static_cast<std::size_t>(kind);
    return g.action(kind);
  });
  check<SetAutoLayoutAutoLayout>(kRounds, [](Generator& g, std::optional<std::size_t>& index) {
    // There is no kind to draw, so the index is a constant; it is compared only if the type has
    // index().
    index = 0;
    return g.auto_layout();
  });
  // The index is left unset, so no alternative is compared and the test rests on the equality of
  // the decoded values.
  check<SetNodeStrokesStrokesItem>(kRounds, [](Generator& g, std::optional<std::size_t>&) {
    // Paints in a stroke are unions inside a list inside a record, and "dashes" may be absent,
    // empty or filled; the two forms must agree on each.
    return g.record({{"paints", g.list([&] { return g.any_paint(); })},
                     {"width", g.number()},
                     {"alignment", g.one_of({"inside", "center", "outside"})},
                     {"cap", g.maybe([&] { return g.one_of({"butt", "round", "square"}); })},
                     {"join", g.maybe([&] { return g.one_of({"miter", "round", "bevel"}); })},
                     {"miterLimit", g.maybe([&] { return g.number(); })},
                     {"dashes", g.maybe([&] { return g.list([&] { return g.number(); }); })},
                     {"dashOffset", g.maybe([&] { return g.number(); })}});
  });
}

}  // namespace
}  // namespace florn::mcp::session_params

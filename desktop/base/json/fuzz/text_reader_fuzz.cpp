// Fuzz target for the JSON text reader and the readers built on it.
// Every input is parsed as a value tree and as buffered content, walked by
// the pull reader (which must agree with what the tree parse accepts), skipped,
// and decoded by a small record with a tagged union, a value name and the
// scalar readers; whatever parses must write and parse back to an equal tree,
// and then be changed below its top and dropped without a leak.
// CI replays its seeds; `scripts/fuzz json SECONDS` runs it for a while.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/decode.hpp"
#include "base/json/error.hpp"
#include "base/json/record.hpp"
#include "base/json/tagged_union.hpp"
#include "base/json/text_reader.hpp"
#include "base/json/value_names.hpp"
#include "base/json/writer.hpp"

namespace FLORN_UNIT {

using namespace florn::json;

struct Line {
  std::array<float, 2> to{};
};
struct Close {};
using Segment = std::variant<Line, Close>;
enum class Cap { Butt, Round };
struct Shape {
  std::uint32_t count = 0;
  std::optional<std::string> label;
  std::vector<Segment> segments;
  Cap cap = Cap::Butt;
  std::vector<std::uint64_t> sizes;
};

const Record<Shape>& shape_reader() {
  static const Union<Segment> segment{
      "Segment",
      {variant<Segment>("line", Record<Line>{"Segment::Line", {required("to", &Line::to)}, {.variant = true}}),
       unit_variant<Segment>("close", Segment(Close{}))},
      {.index_tags = true}};
  static const Names<Cap> caps{{"butt", Cap::Butt}, {"round", Cap::Round}};
  static const Record<Shape> shape{"Shape",
                                   {required("count", &Shape::count), optional("label", &Shape::label),
                                    defaulted("segments", &Shape::segments, list(segment)),
                                    defaulted("cap", &Shape::cap, caps), defaulted("sizes", &Shape::sizes)}};
  return shape;
}

// Changes the tree below its top, as a document's readers do: each
// member's objects, and those of its array, are given a member. The tree
// of a large text holds blocks of its own; dropped after the change, it
// must give back what the change put in other blocks (the leak check at
// the run's end sees any that stay).
void change_below_top(Value& tree) {
  if (tree.kind() != Value::Kind::Object) return;
  std::vector<std::string> names;
  for (const Value::Member& member : std::as_const(tree).as_object()) names.push_back(member.name.str());
  const Value given = Value::string("a value too long to be held inline");
  for (const std::string& name : names) {
    Value* member = tree.find_mutable(name);
    if (member->kind() == Value::Kind::Object) member->set("changed", given);
    if (member->kind() != Value::Kind::Array) continue;
    for (Value& element : member->as_array()) {
      if (element.kind() == Value::Kind::Object) element.set("changed", given);
    }
  }
}

}  // namespace FLORN_UNIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace FLORN_UNIT;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = parse(text);
  if (value) {
    for (const Layout layout : {Layout::Compact, Layout::Pretty}) {
      const std::string written = to_text(*value, {.layout = layout});
      auto again = parse(written);
      if (!again || !(*again == *value) || to_text(*again, {.layout = layout}) != written) std::abort();
    }
    (void)decode(*value, shape_reader());
    change_below_top(*value);
  }
  auto content = parse_buffered(text);
  if (content) (void)decode(*content, shape_reader());
  if (value.has_value() != content.has_value()) std::abort();
  // The tree is built by a fast path that hands every fault to the pull
  // reader; the pull reader's own walk over the text must agree with what
  // the fast path accepted: whatever parses is well-formed, and what is
  // well-formed parses unless it nests too deep or holds a number too large.
  TextReader walker(text);
  const bool well_formed = walker.skip_value().has_value() && walker.finish().has_value();
  if (value && !well_formed) std::abort();
  if (!value && well_formed) {
    const std::string message = value.error().message();
    if (message.find(syntax_text(Syntax::RecursionLimitExceeded)) == std::string::npos &&
        message.find(syntax_text(Syntax::NumberOutOfRange)) == std::string::npos) {
      std::abort();
    }
  }
  TextReader skipper(text, 4);
  if (skipper.skip_value()) (void)skipper.finish();
  auto typed = decode_text(text, shape_reader());
  if (!typed) (void)typed.error().message();
  return 0;
}

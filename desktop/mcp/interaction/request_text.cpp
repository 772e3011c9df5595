#include "mcp/interaction/request_text.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "base/json/members.hpp"
#include "base/json/writer.hpp"
#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "mcp/interaction/interaction_refine.hpp"
#include "protocol/codec/request.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::mcp::interaction {

namespace {

using Kind = json::Value::Kind;
constexpr char kUs = protocol::kUnitSeparator;
constexpr double kExponentBelow = 1e-6;

// Only a JSON true gives "1"; a null pointer, a JSON null or the number 1 all give "0". The view
// points at a literal, so it does not depend on the value's lifetime.
std::string_view flag(const json::Value* value) {
  return value != nullptr && value->kind() == Kind::Bool && value->as_bool() ? "1" : "0";
}

// A missing member and one of another kind both come back as null, so callers cannot tell them
// apart.
const json::Value* number_member(const json::Value& arguments, std::string_view name) {
  const json::Value* value = arguments.find(name);
  return value != nullptr && value->is_number() ? value : nullptr;
}

// An integer member in its JSON form.
std::optional<std::string> integer_member(const json::Value& arguments, std::string_view name) {
  const json::Value* value = arguments.find(name);
  // A Double is turned away even when its value is whole. The text comes from the JSON writer and
  // not from number(), so large integers are not rounded on a trip through double.
  if (value == nullptr || (value->kind() != Kind::Unsigned && value->kind() != Kind::Negative)) return std::nullopt;
  return json::to_text(*value);
}

// The click count as an unsigned integer: fraction dropped, negative and
// NaN give 0, beyond the range its maximum.
std::uint64_t click_count(const json::Value& count) {
  const double value = number_value(count);
  // Written as a negation so that NaN, for which every comparison is false, also ends here. A
  // value such as 0.5 passes and is cut to 0 by the cast below.
  if (!(value > 0)) return 0;
  // The literal is 2^64, the first double past the range. Casting it or anything larger would be
  // undefined behaviour, so the clamp has to come before the cast.
  if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

// Reads the members of one call and remembers whether any read failed. It holds the arguments by
// reference and must not outlive them. Nothing resets broken, so one failure condemns the whole
// plan however many later reads succeed.
struct Builder {
  const json::Value& arguments;
  bool broken = false;

  std::string num(std::string_view name) {
    const json::Value* value = number_member(arguments, name);
    if (value == nullptr) {
      broken = true;
      return {};
    }
    return number(*value);
  }
  std::string text(std::string_view name) { return text_in(arguments, name); }
  // Takes the object to read from, so nested records such as "screen" and "activation" share the
  // failure handling of top-level members.
  std::string text_in(const json::Value& object, std::string_view name) {
    const std::optional<std::string_view> value = json::string_member(object, name);
    if (!value) {
      broken = true;
      return {};
    }
    return std::string(*value);
  }
  std::string integer(std::string_view name) {
    auto value = integer_member(arguments, name);
    if (!value) {
      broken = true;
      return {};
    }
    return *value;
  }
  std::string token() {
    auto value = runtime_token(arguments);
    if (!value) {
      broken = true;
      return {};
    }
    return *value;
  }
  const json::Value& object(std::string_view name) {
    // Static because a reference to it is returned. It lets the caller go on reading members after
    // a failure, with broken already set and the resulting text due to be dropped.
    static const json::Value kNone;
    const json::Value* value = arguments.find(name);
    if (value == nullptr || value->kind() != Kind::Object) {
      broken = true;
      return kNone;
    }
    return *value;
  }
};

// Puts the separator before each field and none after the last. An empty field still keeps its
// place, so later fields do not shift. The verb is just the first piece: modifiers() and
// runtime_token() pass a plain value there to join fields without a verb.
template <typename... Fields>
std::string line(std::string_view verb, const Fields&... fields) {
  std::string out(verb);
  ((out += kUs, out += fields), ...);
  return out;
}

CallPlan single(std::string text, AnswerKind answer = AnswerKind::ByReply, std::string message = {}) {
  CallPlan plan;
  plan.lines.push_back(std::move(text));
  plan.answer = answer;
  plan.message = std::move(message);
  return plan;
}

CallPlan input(CallPlan plan) {
  plan.input = true;
  return plan;
}

// press_key and type_text: each key down then up, less the half the action
// leaves out; the modifiers follow when the arguments carry them.
CallPlan key_sequence(const json::Value& arguments, std::vector<std::string> key_list, std::string_view action,
                      std::string message) {
  const json::Value* held = arguments.find("modifiers");
  // The flags are worked out once, but held decides whether they are written. Modifiers that are
  // present but not an object still add four "0" fields, while absent ones add no fields at all.
  const std::string flags = held != nullptr ? modifiers(*held) : std::string();
  CallPlan plan;
  plan.key_sequence = true;
  plan.input = true;
  plan.answer = AnswerKind::Message;
  plan.message = std::move(message);
  for (const std::string& key : key_list) {
    // The phase loop is the inner one, so each key is released before the next goes down: "ab"
    // gives a down, a up, b down, b up.
    for (const std::string_view phase : {"1", "0"}) {
      if (phase == "1" && action == "release") continue;
      if (phase == "0" && action == "press") continue;
      std::string event = line("key", key, phase);
      if (held != nullptr) (event += kUs) += flags;
      plan.lines.push_back(std::move(event));
    }
  }
  return plan;
}

// An empty result means the tool belongs to another group, not that the call failed. Failures are
// reported through b.broken alongside a plan.
std::optional<CallPlan> canvas_plan(std::string_view tool, const json::Value& arguments, Builder& b) {
  if (tool == "click") {
    const std::string x = b.num("x");
    const std::string y = b.num("y");
    const json::Value* count = number_member(arguments, "count");
    // A count that is absent or not a number means a single click.
    const std::uint64_t n = count != nullptr ? click_count(*count) : 1;
    // A single click leaves the count field out. Any other count is written, including 0, which a
    // count of 0.5 becomes.
    std::string text = n == 1 ? line("click", x, y) : line("click", x, y, std::to_string(n));
    return input(single(std::move(text), AnswerKind::Message, fmt::format("Clicked at {}, {}.", x, y)));
  }
  if (tool == "scroll") {
    const std::string x = b.num("x"), y = b.num("y"), dx = b.num("dx"), dy = b.num("dy");
    return input(single(line("scroll", x, y, dx, dy), AnswerKind::Message,
                        fmt::format("Scrolled at {}, {} by {}, {}.", x, y, dx, dy)));
  }
  if (tool == "move_cursor") {
    const std::string x = b.num("x"), y = b.num("y");
    const json::Value* held = arguments.find("modifiers");
    // Unlike the key lines, a cursor line has its four flags even when no modifiers were given.
    return input(single(line("cursor", x, y, modifiers(held != nullptr ? *held : json::Value())),
                        AnswerKind::Message, fmt::format("The pointer is at {}, {}.", x, y)));
  }
  if (tool == "press_pointer") {
    const json::Value* pressed = arguments.find("pressed");
    // flag() alone would read a missing or non-boolean member as "0" and so release the button,
    // hence the explicit check.
    if (pressed == nullptr || pressed->kind() != Kind::Bool) b.broken = true;
    const bool down = flag(pressed) == "1";
    const json::Value* held = arguments.find("modifiers");
    return input(single(line("press", flag(pressed), modifiers(held != nullptr ? *held : json::Value())),
                        AnswerKind::Message, fmt::format("The left button is {}.", down ? "down" : "up")));
  }
  if (tool == "press_key") {
    const std::string key = editor_key_name(b.text("key"));
    const std::optional<std::string_view> action = json::string_member(arguments, "action");
    const std::string act(action.value_or("tap"));
    if (key.empty()) b.broken = true;
    return key_sequence(arguments, {key}, act, fmt::format("{} {}.", act, key));
  }
  if (tool == "type_text") {
    auto key_list = keys(b.text("text"));
    if (key_list.empty()) b.broken = true;
    // Taken before the list is moved into the call below. It counts scalar values, so "a😀" counts
    // as 2.
    const std::size_t count = key_list.size();
    return key_sequence(arguments, std::move(key_list), "tap", fmt::format("Typed {} characters.", count));
  }
  return std::nullopt;
}

std::optional<CallPlan> playback_plan(std::string_view tool, const json::Value& arguments, Builder& b) {
  if (tool == "get_prototype") {
    const json::Value* authored = arguments.find("authored");
    return single(flag(authored) == "1" ? "prototypesettingsget" : "prototypeget");
  }
  if (tool == "start_prototype") {
    const json::Value& screen = b.object("screen");
    const std::string type = b.text_in(screen, "type");
    std::string text = line("prototypestart", type, b.text_in(screen, "scene"));
    // Only an artboard screen has a node field; any other type ends the line after the scene.
    if (type == "artboard") (text += kUs) += b.text_in(screen, "node");
    return single(std::move(text));
  }
  if (tool == "stop_prototype") return single(line("prototypestop", b.token()));
  if (tool == "prototype_back") return single(line("prototypeback", b.token()));
  if (tool == "trigger_prototype") {
    const std::string token = b.token();
    const std::string trigger = b.text("trigger");
    const std::string phase = b.text("phase");
    const json::Value& activation = b.object("activation");
    std::string target;
    // Any type but "node" is handled as a point. A missing type also lands there, but has already
    // set broken.
    if (b.text_in(activation, "type") == "node") {
      target = line("node", b.text_in(activation, "node"));
    } else {
      const json::Value* x = number_member(activation, "x");
      const json::Value* y = number_member(activation, "y");
      if (x == nullptr || y == nullptr) {
        b.broken = true;
      } else {
        // The target already holds separators, so passing it to line() as one field below yields
        // flat fields: "point", then x, then y.
        target = line("point", number(*x), number(*y));
      }
    }
    return single(line("prototypetrigger", token, trigger, phase, target));
  }
  // The order in which these arguments are evaluated is unspecified, which does no harm because
  // the reads only ever set broken.
  if (tool == "open_prototype_overlay") return single(line("prototypeopenoverlay", b.token(), b.text("overlay")));
  if (tool == "scroll_prototype_to") return single(line("prototypescrollto", b.token(), b.text("to")));
  if (tool == "advance_prototype_clock") return single(line("prototypeadvance", b.token(), b.integer("ms")));
  return std::nullopt;
}

std::optional<CallPlan> row_plan(std::string_view tool, const json::Value& arguments, Builder& b) {
  if (tool == "get_interactions") return single(line("interactions", b.text("node")));
  if (tool == "remove_interaction") return single(line("removeinteraction", b.text("node"), b.integer("index")));
  if (tool == "get_recovery") return single("recovery");
  if (tool == "adopt_recovery") {
    // The two flags go ahead of the recovery id, and an absent flag is written as "0".
    return single(line("adoptrecovery", flag(arguments.find("discard")), flag(arguments.find("detached")),
                       b.text("recovery")));
  }
  if (tool == "discard_recovery") {
    return single(line("discardrecovery", b.text("recovery")), AnswerKind::Message, "Recovery state discarded.");
  }
  return std::nullopt;
}

}  // namespace

double number_value(const json::Value& number) {
  switch (number.kind()) {
    case Kind::Unsigned:
      return static_cast<double>(number.as_unsigned());
    case Kind::Negative:
      return static_cast<double>(number.as_negative());
    case Kind::Double:
      return number.as_double();
    case Kind::Null:
    case Kind::Bool:
    case Kind::String:
    case Kind::Array:
    case Kind::Object:
      // Not a number at all: click_count turns this NaN into 0, and number() falls back to the
      // JSON text.
      return std::numeric_limits<double>::quiet_NaN();
  }
  std::unreachable();
}

std::string number(const json::Value& value) {
  const double v = number_value(value);
  // Negative zero compares equal to 0, so it loses its sign here.
  if (v == 0) return "0";
  if (!std::isfinite(v)) return json::to_text(value);
  const base::ShortestDecimal decimal = base::shortest_decimal_f64(v);
  // The magnitude is compared, so -1e-7 takes the exponent form too. The test is strict: 1e-6
  // itself is written "0.000001".
  if (std::fabs(v) < kExponentBelow) return base::exponent_text(decimal);
  return base::positional_text(decimal, base::WholeValue::Bare);
}

std::string modifiers(const json::Value& modifiers) {
  const bool object = modifiers.kind() == Kind::Object;
  const auto held = [&](std::string_view name) { return object ? flag(modifiers.find(name)) : "0"; };
  return line(held("command"), held("shift"), held("alt"), held("control"));
}

std::vector<std::string> keys(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    // Starts one byte past i, so each pass moves on. The loop below then takes in the UTF-8
    // continuation bytes (binary 10xxxxxx): for a four-byte emoji end goes from i + 1 to i + 4.
    std::size_t end = i + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    out.emplace_back(text.substr(i, end - i));
    i = end;
  }
  return out;
}

std::optional<std::string> runtime_token(const json::Value& arguments) {
  const std::optional<std::string_view> session = json::string_member(arguments, "prototypeSession");
  const std::optional<std::string_view> revision = json::string_member(arguments, "prototypeRevision");
  if (!session || !revision) return std::nullopt;
  return line(*session, *revision);
}

std::expected<CallPlan, std::string> plan_call(std::string_view tool, json::Value& arguments) {
  const auto broken = [] { return std::unexpected(std::string(kBrokenRequest)); };
  // Must come first, since the code below looks up and sets members as on an object.
  if (arguments.kind() != Kind::Object) return broken();
  // The defaults go into the caller's own object and before any group reads it. Without "phase",
  // the Builder would mark a trigger_prototype call as broken.
  if (tool == "press_key" && arguments.find("action") == nullptr) arguments.set("action", json::Value::string("tap"));
  if (tool == "trigger_prototype" && arguments.find("phase") == nullptr) {
    arguments.set("phase", json::Value::string("begin"));
  }
  Builder builder{arguments};
  std::optional<CallPlan> plan = canvas_plan(tool, arguments, builder);
  if (!plan) plan = playback_plan(tool, arguments, builder);
  if (!plan) plan = row_plan(tool, arguments, builder);
  if (!plan || builder.broken) return broken();
  // front() is valid here because plans that are not key sequences come from single(), which puts
  // in exactly one line.
  if (!plan->key_sequence && !protocol::Request::decode(plan->lines.front())) return broken();
  return std::move(*plan);
}

}  // namespace florn::mcp::interaction

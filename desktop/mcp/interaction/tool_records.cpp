/*
 * Describes the argument record of each interaction tool: which members it accepts, which struct
 * field each one fills, and its limits, defaults and help text. Small templates build the members
 * that several records share, so a limit or pattern is set in one place. Each spec() builds its
 * table on the first call and then returns the same static object by reference. The JSON names
 * must agree with those request_text.cpp looks up, since that code reads the members by name again
 * when it writes the request line.
 */
#include "mcp/interaction/tool_records.hpp"

#include <vector>

#include "mcp/interaction/click_count.hpp"

namespace florn::mcp::interaction {

namespace {

// Used with both signs, so it bounds positions and scroll distances alike to between -1000000 and
// 1000000.
constexpr double kCanvasLimit = 1000000;

// T is deduced from the member pointer, which lets one helper serve Click, Scroll and MoveCursor
// without naming the record.
template <typename T>
params::Field<T> coordinate(std::string_view name, double T::*field) {
  return params::required(name, field).range(-kCanvasLimit, kCanvasLimit);
}

// The JSON name is fixed here because key_sequence, move_cursor and press_pointer all look up
// "modifiers".
template <typename T>
params::Field<T> modifiers_member(std::optional<MoveCursorModifiers> T::*field) {
  return params::optional("modifiers", field);
}

// Goes together with revision_member: runtime_token needs both strings and yields nothing if
// either is missing.
template <typename T>
params::Field<T> session_member(std::string T::*field) {
  return params::required("prototypeSession", field).pattern(params::kHandlePattern);
}

template <typename T>
params::Field<T> revision_member(std::string T::*field) {
  return params::required("prototypeRevision", field).pattern(params::kRevisionPattern);
}

// Recovery ids are held to the lower-case UUID pattern, not to the handle pattern used for
// sessions.
template <typename T>
params::Field<T> recovery_member(std::string T::*field) {
  return params::required("recovery", field)
      .pattern(params::kLowerUuidPattern)
      .description("Opaque recovery id from get_recovery.");
}

// Zero is accepted and means the first interaction. The upper limit is cast because the range is
// given in doubles, as it is for coordinates.
template <typename T>
params::Field<T> position_index(std::string_view name, std::int64_t T::*field) {
  return params::required(name, field)
      .range(0, static_cast<double>(params::kMaxSafeInteger))
      .description("Exact zero-based position in the node's interaction list.");
}

// The false default agrees with flag() in request_text.cpp, which writes "0" for an absent member.
template <typename T>
params::Field<T> recovery_flag(std::string_view name, std::optional<bool> T::*field, std::string description) {
  return params::optional(name, field).default_value(json::Value::boolean(false)).description(std::move(description));
}

}  // namespace

// --- canvas input

const RecordSpec<Click>& Click::spec() {
  // The count has no range here, only a schema of its own. Fractions, negative values and huge
  // numbers are dealt with later by click_count, which cuts or clamps them. The static is
  // initialised once, even when several threads make the first call.
  static const RecordSpec<Click> spec{"Click", "florn::mcp::interaction::Click", {
      coordinate("x", &Click::x),
      coordinate("y", &Click::y),
      params::optional("count", &Click::count).form(&ClickCount::json_schema),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<Scroll>& Scroll::spec() {
  static const RecordSpec<Scroll> spec{"Scroll", "florn::mcp::interaction::Scroll", {
      coordinate("x", &Scroll::x),
      coordinate("y", &Scroll::y),
      coordinate("dx", &Scroll::dx),
      coordinate("dy", &Scroll::dy),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<PressKey>& PressKey::spec() {
  // plan_call sets the same "tap" when the action is absent, so a change of default has to be made
  // in both places. The minimum length keeps out an empty key, which the planner would refuse in
  // any case.
  static const RecordSpec<PressKey> spec{"PressKey", "florn::mcp::interaction::PressKey", {
      params::required("key", &PressKey::key).min_length(1),
      modifiers_member(&PressKey::modifiers),
      params::optional("action", &PressKey::action, key_action_names())
          .default_value(json::Value::string("tap"))
          .description("tap presses and releases; press and release do one half."),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<TypeText>& TypeText::spec() {
  // Each character becomes a down and an up line, so a text at the upper limit can grow to 8192
  // lines, each awaited in turn. The minimum matches the planner, which refuses an empty key list.
  static const RecordSpec<TypeText> spec{"TypeText", "florn::mcp::interaction::TypeText", {
      params::required("text", &TypeText::text).min_length(1).max_length(4096),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<MoveCursor>& MoveCursor::spec() {
  // Modifiers may be left out, in which case the request line still holds four "0" flags.
  static const RecordSpec<MoveCursor> spec{"MoveCursor", "florn::mcp::interaction::MoveCursor", {
      coordinate("x", &MoveCursor::x),
      coordinate("y", &MoveCursor::y),
      modifiers_member(&MoveCursor::modifiers),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<PressPointer>& PressPointer::spec() {
  // Required and without a default: reading an absent member as false would release the button.
  static const RecordSpec<PressPointer> spec{"PressPointer", "florn::mcp::interaction::PressPointer", {
      params::required("pressed", &PressPointer::pressed).description("True to press, false to release."),
      modifiers_member(&PressPointer::modifiers),
  }, params::kArgumentRecord};
  return spec;
}

// --- prototype playback

const RecordSpec<GetPrototype>& GetPrototype::spec() {
  // Leaving the member out is the same as false and asks for "prototypeget"; true asks for
  // "prototypesettingsget".
  static const RecordSpec<GetPrototype> spec{"GetPrototype", "florn::mcp::interaction::GetPrototype", {
      params::optional("authored", &GetPrototype::authored),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<StartPrototype>& StartPrototype::spec() {
  // The screen is a nested object. The planner reads its type and scene, and also its node when
  // the type is "artboard".
  static const RecordSpec<StartPrototype> spec{"StartPrototype", "florn::mcp::interaction::StartPrototype", {
      params::required("screen", &StartPrototype::screen),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<PrototypeBack>& PrototypeBack::spec() {
  static const RecordSpec<PrototypeBack> spec{"PrototypeBack", "florn::mcp::interaction::PrototypeBack", {
      session_member(&PrototypeBack::prototype_session),
      revision_member(&PrototypeBack::prototype_revision),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<TriggerPrototype>& TriggerPrototype::spec() {
  using T = TriggerPrototype;
  // The "begin" default is repeated in plan_call, which writes it into the arguments when the
  // phase is absent, so the two must stay equal. The activation is a nested object that names
  // either a node or a point.
  static const RecordSpec<T> spec{"TriggerPrototype", "florn::mcp::interaction::TriggerPrototype", {
      session_member(&T::prototype_session),
      revision_member(&T::prototype_revision),
      params::required("trigger", &T::trigger, prototype_trigger_names()),
      params::optional("phase", &T::phase, prototype_phase_names()).default_value(json::Value::string("begin")),
      params::required("activation", &T::activation),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<OpenPrototypeOverlay>& OpenPrototypeOverlay::spec() {
  using T = OpenPrototypeOverlay;
  // Session and revision come first in the request line as well, followed by the overlay.
  static const RecordSpec<T> spec{"OpenPrototypeOverlay", "florn::mcp::interaction::OpenPrototypeOverlay", {
      session_member(&T::prototype_session),
      revision_member(&T::prototype_revision),
      params::required("overlay", &T::overlay),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ScrollPrototypeTo>& ScrollPrototypeTo::spec() {
  using T = ScrollPrototypeTo;
  static const RecordSpec<T> spec{"ScrollPrototypeTo", "florn::mcp::interaction::ScrollPrototypeTo", {
      session_member(&T::prototype_session),
      revision_member(&T::prototype_revision),
      params::required("to", &T::to),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<AdvancePrototypeClock>& AdvancePrototypeClock::spec() {
  using T = AdvancePrototypeClock;
  // The value is written by way of integer_member, which accepts integer kinds only, so it reaches
  // the line as plain digits with no rounding through double.
  static const RecordSpec<T> spec{"AdvancePrototypeClock", "florn::mcp::interaction::AdvancePrototypeClock", {
      session_member(&T::prototype_session),
      revision_member(&T::prototype_revision),
      params::required("ms", &T::ms)
          .range(0, static_cast<double>(params::kMaxSafeInteger))
          .description("Milliseconds to advance. Zero is legal and observes without moving."),
  }, params::kArgumentRecord};
  return spec;
}

// --- interaction rows and recovery

const RecordSpec<GetInteractions>& GetInteractions::spec() {
  // No pattern is set on the node here. The finished line still has to pass the protocol's decoder
  // in plan_call, which turns down a malformed handle.
  static const RecordSpec<GetInteractions> spec{"GetInteractions", "florn::mcp::interaction::GetInteractions", {
      params::required("node", &GetInteractions::node),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<RemoveInteraction>& RemoveInteraction::spec() {
  // The index is a position and not an id, so removing one interaction can change which row a
  // later index refers to.
  static const RecordSpec<RemoveInteraction> spec{"RemoveInteraction", "florn::mcp::interaction::RemoveInteraction", {
      params::required("node", &RemoveInteraction::node),
      position_index("index", &RemoveInteraction::index),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<AdoptRecovery>& AdoptRecovery::spec() {
  // The two flags are independent of each other, and both are written into the request line
  // whether given or not.
  static const RecordSpec<AdoptRecovery> spec{"AdoptRecovery", "florn::mcp::interaction::AdoptRecovery", {
      recovery_member(&AdoptRecovery::recovery),
      recovery_flag("discard", &AdoptRecovery::discard,
                    "True to replace the open document even though it has unsaved changes."),
      recovery_flag("detached", &AdoptRecovery::detached,
                    "True to open the recovered work with no path, leaving any newer saved document alone."),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<DiscardRecovery>& DiscardRecovery::spec() {
  // Takes the id alone, under the same pattern as AdoptRecovery, so an id that fits one call fits
  // the other.
  static const RecordSpec<DiscardRecovery> spec{"DiscardRecovery", "florn::mcp::interaction::DiscardRecovery", {
      recovery_member(&DiscardRecovery::recovery),
  }, params::kArgumentRecord};
  return spec;
}

}  // namespace florn::mcp::interaction

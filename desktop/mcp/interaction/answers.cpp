/*
 * Builds the JSON answers for prototype sessions and recovery lists. `prototype_answer` hands a
 * running snapshot to `running_state`, which assembles its parts from the screen, overlay, scroll
 * and transition builders; `recovery_answer` wraps the rows in the same way. Absent values are
 * written as null under their usual key, so the keys of an object do not depend on which optional
 * values are set. Ids, revisions and timestamps are written as text, while durations and scene
 * counts are numbers.
 */
#include "mcp/interaction/answers.hpp"

#include <cmath>
#include <utility>

namespace florn::mcp::interaction {

namespace {

using json::Value;

Value text(std::string value) { return Value::string(std::move(value)); }

// JSON has no form for NaN or infinity, so such a value becomes null.
Value f32_or_null(float value) { return std::isfinite(value) ? Value::from_f32(value) : Value::null(); }

Value optional_text(std::optional<std::string> value) { return value ? text(std::move(*value)) : Value::null(); }

// A new easing needs its own case: a value that matches none runs into `std::unreachable`, which
// is undefined behaviour.
std::string_view easing_word(domain::Easing easing) {
  switch (easing) {
    case domain::Easing::Linear:
      return "linear";
    case domain::Easing::EaseIn:
      return "ease in";
    case domain::Easing::EaseOut:
      return "ease out";
    case domain::Easing::EaseInOut:
      return "ease in out";
  }
  std::unreachable();
}

Value running_state(const protocol::PrototypeRunning& running) {
  // Kept in a local because the optional is tested and then read in the object below, where an
  // absent transition becomes null.
  const auto transition = transition_json(running.transition);
  return Value::object({
      {"type", text("running")},
      {"current", screen(running.current)},
      {"backStack", back_stack_json(running.back_stack)},
      {"overlays", overlays_json(running.overlays)},
      {"elapsedMs", Value::unsigned_integer(running.elapsed_ms)},
      {"scrolls", scrolls_json(running.scrolls)},
      {"transition", transition ? *transition : Value::null()},
      {"pointer", Value::object({
                      {"over", optional_text(node_handle_text(running.hovered))},
                      {"pressed", optional_text(node_handle_text(running.pressed))},
                  })},
  });
}

}  // namespace

// The parameter hides the function's own name, so this body cannot call `screen` again for a
// nested value.
json::Value screen(const protocol::PrototypeScreen& screen) {
  if (const auto* artboard = std::get_if<protocol::PrototypeScreen::Artboard>(&screen.value)) {
    return Value::object({
        {"type", text("artboard")},
        {"scene", text(artboard->scene.to_string())},
        {"node", text(artboard->frame.to_string())},
    });
  }
  // Whatever is not an artboard is taken to be a scene; `std::get` throws if the variant holds
  // something else.
  const auto& scene = std::get<protocol::PrototypeScreen::Scene>(screen.value);
  return Value::object({{"type", text("scene")}, {"scene", text(scene.scene.to_string())}});
}

// Keeps the order of the input, and an empty stack gives an empty array and not null.
json::Value back_stack_json(std::span<const protocol::PrototypeScreen> back_stack) {
  Value::Array screens;
  for (const auto& entry : back_stack) screens.push_back(screen(entry));
  return Value::array(std::move(screens));
}

json::Value overlays_json(std::span<const domain::NodeId> overlays) {
  Value::Array nodes;
  for (const auto& node : overlays) nodes.push_back(text(node.to_string()));
  return Value::array(std::move(nodes));
}

// Each node gets its own row, so order and repeated nodes survive, which keys in one object would
// not ensure. The two axes are checked apart: an infinite x turns null while a finite y stays.
json::Value scrolls_json(std::span<const std::pair<domain::NodeId, std::array<float, 2>>> scrolls) {
  Value::Array rows;
  for (const auto& [node, offset] : scrolls) {
    rows.push_back(Value::object({
        {"node", text(node.to_string())},
        {"x", f32_or_null(offset[0])},
        {"y", f32_or_null(offset[1])},
    }));
  }
  return Value::array(std::move(rows));
}

// Returns no value, and not a JSON null, when there is no transition, so the caller chooses how
// absence is written.
std::optional<json::Value> transition_json(const std::optional<protocol::ActiveTransition>& transition) {
  if (!transition) return std::nullopt;
  return Value::object({
      {"from", screen(transition->from)},
      {"duration", Value::unsigned_integer(transition->transition.duration_ms)},
      {"easing", text(std::string(easing_word(transition->transition.easing)))},
  });
}

std::optional<std::string> node_handle_text(const std::optional<domain::NodeId>& node) {
  if (!node) return std::nullopt;
  return node->to_string();
}

// A stopped prototype's state holds only its type, so a reader must check that before looking for
// the other keys. The revision is text because readers that parse numbers as doubles lose digits
// above 2^53.
json::Value prototype_answer(const protocol::PrototypeSnapshot& snapshot) {
  return Value::object({
      {"prototypeSession", text(snapshot.session.to_string())},
      {"prototypeRevision", text(std::to_string(snapshot.revision))},
      {"state", snapshot.running ? running_state(*snapshot.running) : Value::object({{"type", text("stopped")}})},
  });
}

// Root and path come from the same optional locator, so they are null together or set together. A
// row without a saved time gets null there, distinct from the text "0".
json::Value recovery_states_json(std::span<const protocol::RecoveryRow> rows) {
  Value::Array states;
  for (const protocol::RecoveryRow& row : rows) {
    states.push_back(Value::object({
        {"recovery", text(row.id.to_string())},
        {"name", text(row.name)},
        {"scenes", Value::unsigned_integer(row.scenes)},
        {"root", row.locator ? text(std::to_string(row.locator->root.value())) : Value::null()},
        {"path", row.locator ? text(row.locator->path) : Value::null()},
        {"writtenAtMillis", text(std::to_string(row.written_at_millis))},
        {"savedAtMillis", row.saved_at_millis ? text(std::to_string(*row.saved_at_millis)) : Value::null()},
        {"stale", Value::boolean(row.stale)},
    }));
  }
  return Value::array(std::move(states));
}

// With no rows the answer is still an object, holding an empty "states" array.
json::Value recovery_answer(std::span<const protocol::RecoveryRow> rows) {
  return Value::object({{"states", recovery_states_json(rows)}});
}

}  // namespace florn::mcp::interaction

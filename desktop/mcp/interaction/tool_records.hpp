#pragma once
// The parameter records of the nineteen interaction tools: the six canvas
// inputs (click, scroll, move_cursor, press_pointer, press_key, type_text),
// the prototype playback tools, the interaction-row tools and the recovery
// tools. get_recovery takes params::Empty. Each record is declared once in
// its spec, which gives its decoder, its published form and its writer.
// Bounds, patterns and the click count's constants live in the forms; the
// decoders check kinds, names and presence only.

#include <cstdint>
#include <optional>
#include <string>

#include "mcp/interaction/interaction_arguments.hpp"
#include "mcp/prototype/prototype_arguments.hpp"

namespace florn::mcp::interaction {

// --- canvas input
struct Click {
  double x = 0;
  double y = 0;
  std::optional<double> count;
  static const RecordSpec<Click>& spec();
  bool operator==(const Click&) const = default;
};

struct Scroll {
  double x = 0;
  double y = 0;
  double dx = 0;
  double dy = 0;
  static const RecordSpec<Scroll>& spec();
  bool operator==(const Scroll&) const = default;
};

struct PressKey {
  std::string key;
  std::optional<MoveCursorModifiers> modifiers;
  std::optional<PressKeyAction> action;
  static const RecordSpec<PressKey>& spec();
  bool operator==(const PressKey&) const = default;
};

struct TypeText {
  std::string text;
  static const RecordSpec<TypeText>& spec();
  bool operator==(const TypeText&) const = default;
};

struct MoveCursor {
  double x = 0;
  double y = 0;
  std::optional<MoveCursorModifiers> modifiers;
  static const RecordSpec<MoveCursor>& spec();
  bool operator==(const MoveCursor&) const = default;
};

struct PressPointer {
  bool pressed = false;
  std::optional<MoveCursorModifiers> modifiers;
  static const RecordSpec<PressPointer>& spec();
  bool operator==(const PressPointer&) const = default;
};

// --- prototype playback. The token texts are taken as given: their forms
// are checked by validation and the refinement before decoding.
struct GetPrototype {
  std::optional<bool> authored;
  static const RecordSpec<GetPrototype>& spec();
  bool operator==(const GetPrototype&) const = default;
};

struct StartPrototype {
  prototype::StartPrototypeScreen screen;
  static const RecordSpec<StartPrototype>& spec();
  bool operator==(const StartPrototype&) const = default;
};

// stop_prototype and prototype_back.
struct PrototypeBack {
  std::string prototype_session;
  std::string prototype_revision;
  static const RecordSpec<PrototypeBack>& spec();
  bool operator==(const PrototypeBack&) const = default;
};

struct TriggerPrototype {
  std::string prototype_session;
  std::string prototype_revision;
  TriggerPrototypeTrigger trigger = TriggerPrototypeTrigger::Click;
  // Unset means "begin"; the call path fills it.
  std::optional<TriggerPrototypePhase> phase;
  TriggerPrototypeActivation activation;
  static const RecordSpec<TriggerPrototype>& spec();
  bool operator==(const TriggerPrototype&) const = default;
};

struct OpenPrototypeOverlay {
  std::string prototype_session;
  std::string prototype_revision;
  Handle overlay;
  static const RecordSpec<OpenPrototypeOverlay>& spec();
  bool operator==(const OpenPrototypeOverlay&) const = default;
};

struct ScrollPrototypeTo {
  std::string prototype_session;
  std::string prototype_revision;
  Handle to;
  static const RecordSpec<ScrollPrototypeTo>& spec();
  bool operator==(const ScrollPrototypeTo&) const = default;
};

struct AdvancePrototypeClock {
  std::string prototype_session;
  std::string prototype_revision;
  // Negative values pass the decoder; the form's minimum refuses them first.
  std::int64_t ms = 0;
  static const RecordSpec<AdvancePrototypeClock>& spec();
  bool operator==(const AdvancePrototypeClock&) const = default;
};

// --- interaction rows and recovery
struct GetInteractions {
  Handle node;
  static const RecordSpec<GetInteractions>& spec();
  bool operator==(const GetInteractions&) const = default;
};

struct RemoveInteraction {
  Handle node;
  std::int64_t index = 0;
  static const RecordSpec<RemoveInteraction>& spec();
  bool operator==(const RemoveInteraction&) const = default;
};

// Unset flags are false.
struct AdoptRecovery {
  std::string recovery;
  std::optional<bool> discard;
  std::optional<bool> detached;
  static const RecordSpec<AdoptRecovery>& spec();
  bool operator==(const AdoptRecovery&) const = default;
};

struct DiscardRecovery {
  std::string recovery;
  static const RecordSpec<DiscardRecovery>& spec();
  bool operator==(const DiscardRecovery&) const = default;
};

// Decodes a call's arguments into T and writes the record back as the
// argument object the call path reads; the refusal is the decoder's.
template <typename T>
json::Read<json::Value> argument_object(const json::Value& arguments) {
  auto decoded = params::decode<T>(arguments);
  if (!decoded) return std::unexpected(std::move(decoded).error());
  return T::spec().write(*decoded);
}

}  // namespace florn::mcp::interaction

#pragma once
// Interaction and input arguments: add_interaction's trigger, action and
// transition, trigger_prototype's trigger, phase and activation, and the
// input tools' modifiers and key action. The transition is the one record
// whose decoder fills defaults (kind "dissolve", direction "left").

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "mcp/session_params/target_arguments.hpp"

namespace florn::mcp::interaction {

using params::Handle;
using params::RecordSpec;
using params::Tag;

enum class AddInteractionTransitionKind { Instant, Dissolve, MoveIn, Push, SlideIn, SmartAnimate };
const json::Names<AddInteractionTransitionKind>& transition_kind_names();
enum class AddInteractionTransitionDirection { Left, Right, Up, Down };
const json::Names<AddInteractionTransitionDirection>& transition_direction_names();
enum class AddInteractionTransitionEasing { Linear, EaseIn, EaseOut, EaseInOut };
const json::Names<AddInteractionTransitionEasing>& transition_easing_names();
enum class AddInteractionTriggerPhase { Begin, End };
const json::Names<AddInteractionTriggerPhase>& trigger_phase_names();
// "after delay" with a space, unlike add_interaction's "afterDelay" tag.
enum class TriggerPrototypeTrigger { Click, Hover, Press, AfterDelay };
const json::Names<TriggerPrototypeTrigger>& prototype_trigger_names();
enum class TriggerPrototypePhase { Begin, End };
const json::Names<TriggerPrototypePhase>& prototype_phase_names();
enum class PressKeyAction { Tap, Press, Release };
const json::Names<PressKeyAction>& key_action_names();

// The array form always needs all four elements; the defaults apply to the
// object form. Neither kind nor direction takes null.
struct AddInteractionTransition {
  AddInteractionTransitionKind kind = AddInteractionTransitionKind::Dissolve;
  AddInteractionTransitionDirection direction = AddInteractionTransitionDirection::Left;
  std::int64_t duration_ms = 0;
  AddInteractionTransitionEasing easing = AddInteractionTransitionEasing::Linear;
  static const RecordSpec<AddInteractionTransition>& spec();
  bool operator==(const AddInteractionTransition&) const = default;
};

// --- triggers
struct AddInteractionTriggerV0 {
  Tag type;
  static const RecordSpec<AddInteractionTriggerV0>& spec();
  bool operator==(const AddInteractionTriggerV0&) const = default;
};

// "hover" (1) or "press" (2), with an optional phase.
template <int N>
struct PhasedTrigger {
  static_assert(N == 1 || N == 2);
  Tag type;
  std::optional<AddInteractionTriggerPhase> phase;
  static const RecordSpec<PhasedTrigger>& spec();
  bool operator==(const PhasedTrigger&) const = default;
};
using AddInteractionTriggerV1 = PhasedTrigger<1>;
using AddInteractionTriggerV2 = PhasedTrigger<2>;

struct AddInteractionTriggerV3 {
  Tag type;
  // How long the screen is shown before the trigger fires.
  std::int64_t ms = 0;
  static const RecordSpec<AddInteractionTriggerV3>& spec();
  bool operator==(const AddInteractionTriggerV3&) const = default;
};

struct AddInteractionTrigger : std::variant<AddInteractionTriggerV0, AddInteractionTriggerV1,
                                            AddInteractionTriggerV2, AddInteractionTriggerV3> {
  using Base =
      std::variant<AddInteractionTriggerV0, AddInteractionTriggerV1, AddInteractionTriggerV2, AddInteractionTriggerV3>;
  using Base::Base;
  static json::Read<AddInteractionTrigger> read_json(json::Source& in);
};

// --- actions
struct AddInteractionActionV0ToV0 {
  Tag type;
  Handle node;
  static const RecordSpec<AddInteractionActionV0ToV0>& spec();
  bool operator==(const AddInteractionActionV0ToV0&) const = default;
};

struct AddInteractionActionV0ToV2 {
  Tag type;
  static const RecordSpec<AddInteractionActionV0ToV2>& spec();
  bool operator==(const AddInteractionActionV0ToV2&) const = default;
};

// Where a navigate action goes: an artboard, a scene or back.
struct AddInteractionActionV0To
    : std::variant<AddInteractionActionV0ToV0, session_params::ExportPngTargetV0, AddInteractionActionV0ToV2> {
  using Base = std::variant<AddInteractionActionV0ToV0, session_params::ExportPngTargetV0, AddInteractionActionV0ToV2>;
  using Base::Base;
  static json::Read<AddInteractionActionV0To> read_json(json::Source& in);
};

struct AddInteractionActionV0 {
  Tag type;
  AddInteractionActionV0To to;
  static const RecordSpec<AddInteractionActionV0>& spec();
  bool operator==(const AddInteractionActionV0&) const = default;
};

struct AddInteractionActionV1 {
  Tag type;
  Handle overlay;
  static const RecordSpec<AddInteractionActionV1>& spec();
  bool operator==(const AddInteractionActionV1&) const = default;
};

struct AddInteractionActionV2 {
  Tag type;
  static const RecordSpec<AddInteractionActionV2>& spec();
  bool operator==(const AddInteractionActionV2&) const = default;
};

struct AddInteractionActionV3 {
  Tag type;
  Handle to;
  static const RecordSpec<AddInteractionActionV3>& spec();
  bool operator==(const AddInteractionActionV3&) const = default;
};

struct AddInteractionAction : std::variant<AddInteractionActionV0, AddInteractionActionV1, AddInteractionActionV2,
                                           AddInteractionActionV3> {
  using Base =
      std::variant<AddInteractionActionV0, AddInteractionActionV1, AddInteractionActionV2, AddInteractionActionV3>;
  using Base::Base;
  static json::Read<AddInteractionAction> read_json(json::Source& in);
};

// --- prototype activation: a visible node, or a canvas point
struct TriggerPrototypeActivationV0 {
  Tag type;
  Handle node;
  static const RecordSpec<TriggerPrototypeActivationV0>& spec();
  bool operator==(const TriggerPrototypeActivationV0&) const = default;
};

struct TriggerPrototypeActivationV1 {
  Tag type;
  double x = 0;
  double y = 0;
  static const RecordSpec<TriggerPrototypeActivationV1>& spec();
  bool operator==(const TriggerPrototypeActivationV1&) const = default;
};

struct TriggerPrototypeActivation : std::variant<TriggerPrototypeActivationV0, TriggerPrototypeActivationV1> {
  using Base = std::variant<TriggerPrototypeActivationV0, TriggerPrototypeActivationV1>;
  using Base::Base;
  static json::Read<TriggerPrototypeActivation> read_json(json::Source& in);
};

// Absent flags stay absent; the input tools take them as false.
struct MoveCursorModifiers {
  std::optional<bool> command;
  std::optional<bool> shift;
  std::optional<bool> alt;
  std::optional<bool> control;
  static const RecordSpec<MoveCursorModifiers>& spec();
  bool operator==(const MoveCursorModifiers&) const = default;
};

}  // namespace florn::mcp::interaction

#pragma once
// A prototype interaction as consecutive fields of a line (trigger, action,
// timing and an optional transition), and the screen a running prototype
// shows as one text ("scene" US id, or "artboard" US scene US frame).

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "protocol/wire/fields.hpp"

namespace florn::protocol {

// The screen a prototype playback shows: a scene, or a frame in it.
struct PrototypeScreen {
  struct Scene {
    domain::SceneId scene;
    bool operator==(const Scene&) const = default;
  };
  struct Artboard {
    domain::SceneId scene;
    domain::NodeId frame;
    bool operator==(const Artboard&) const = default;
  };
  std::variant<Scene, Artboard> value;
  bool operator==(const PrototypeScreen&) const = default;
};

std::optional<domain::TransitionKind> transition_kind_from_wire(std::string_view word);
std::string_view transition_kind_word(domain::TransitionKind kind);
std::optional<domain::TransitionDirection> transition_direction_from_wire(std::string_view word);
std::string_view transition_direction_word(domain::TransitionDirection direction);

// The interaction's fields joined by US, without a leading US. A dissolve to
// the left leaves out the transition's kind and direction.
std::string encode_interaction(const domain::Interaction& interaction);
// Reads up to the transition; what follows is the caller's.
std::optional<domain::Interaction> decode_interaction(FieldIter& fields);
// Nothing left: keeps the prefilled kind and direction. Otherwise a kind
// word and a direction word must follow. False on any refusal.
bool decode_transition(FieldIter& fields, domain::Transition& transition);

std::string encode_interaction_target(const PrototypeScreen& screen);
// The whole text must be one target.
std::optional<PrototypeScreen> decode_interaction_target(std::string_view text);

}  // namespace florn::protocol

/*
 * Builds the text of each playback refusal. A message is formed from the fields of its own case,
 * the playback limits and two helpers, trigger_word and screen_debug, which supply fragments of
 * sentences. Nothing here decides when a refusal occurs or changes any playback state.
 */
#include "renderer/interaction/prototype/prototype_error.hpp"

#include "base/text/format.hpp"

namespace florn::renderer::prototype {
namespace prototype_error_detail {

// The word is placed inside the sentence of NoEndPhase: Click gives "a click trigger has no end
// phase; it happens once".
std::string_view trigger_word(domain::TriggerKind kind) {
  // There is no default case, so a compiler can warn when a new trigger kind lacks a word.
  switch (kind) {
    case domain::TriggerKind::Click: return "click";
    case domain::TriggerKind::Hover: return "hover";
    case domain::TriggerKind::Press: return "press";
    case domain::TriggerKind::AfterDelay: return "after delay";
  }
  // Getting here is undefined behaviour, so a value outside the listed kinds must not be passed
  // in.
  std::unreachable();
}

}  // namespace prototype_error_detail

std::string screen_debug(const PrototypeScreen& screen) {
  // The doubled braces in both formats are escapes and print as single ones.
  if (const auto* scene = std::get_if<PrototypeScreen::Scene>(&screen.value)) {
    return fmt::format("Scene {{ scene: SceneId({}) }}", scene->scene.to_string());
  }
  // The screen is taken to be an artboard once it is not a scene; with a third alternative,
  // std::get would throw here.
  const auto& artboard = std::get<PrototypeScreen::Artboard>(screen.value);
  // The label says "node" although the field is called frame; the snapshot description prints the
  // same field as "frame".
  return fmt::format("Artboard {{ scene: SceneId({}), node: NodeId({}) }}", artboard.scene.to_string(),
                     artboard.frame.to_string());
}

const domain::SceneId& screen_scene(const PrototypeScreen& screen) {
  // The lambda spells out its reference return type because a deduced one would copy the id and
  // leave the function returning a reference to a temporary. The reference points into the screen
  // and is valid only as long as that is. Each alternative needs a member called scene.
  return std::visit([](const auto& s) -> const domain::SceneId& { return s.scene; }, screen.value);
}

// Expected comes before found, here and in the next message. Both arguments have the same type, so
// a swap would compile and mislead the reader.
std::string PrototypeErrorCases::SessionMismatch::message() const { return fmt::format("prototype session mismatch: expected {}, found {}", expected.to_string(), found.to_string()); }
std::string PrototypeErrorCases::StaleRevision::message() const { return fmt::format("stale prototype revision: expected {}, found {}", expected, found); }
std::string PrototypeErrorCases::RevisionExhausted::message() const { return std::string("prototype revision exhausted"); }
std::string PrototypeErrorCases::AlreadyRunning::message() const { return std::string("prototype is already running"); }
std::string PrototypeErrorCases::NotRunning::message() const { return std::string("prototype is not running"); }
std::string PrototypeErrorCases::BackStackEmpty::message() const { return std::string("prototype back stack is empty"); }
// The number comes from the constant, so the text follows a changed limit; with 1024 it reads
// "1024-screen limit".
std::string PrototypeErrorCases::BackStackFull::message() const { return fmt::format("prototype back stack reached its {}-screen limit", max_back_stack); }
std::string PrototypeErrorCases::SceneMissing::message() const { return fmt::format("prototype scene {} does not exist", scene.to_string()); }
std::string PrototypeErrorCases::Scene3d::message() const { return fmt::format("prototype scene {} is 3D; only 2D screens can run", scene.to_string()); }
// The node is printed before the scene, the reverse of the order in which the struct declares
// them. Both are strings by then, so only the order of arguments keeps them right.
std::string PrototypeErrorCases::ArtboardMissing::message() const { return fmt::format("prototype artboard {} does not exist in scene {}", node.to_string(), scene.to_string()); }
std::string PrototypeErrorCases::NotArtboardFrame::message() const { return fmt::format("prototype target {} in scene {} is not an artboard frame", node.to_string(), scene.to_string()); }
std::string PrototypeErrorCases::ArtboardNotTopLevel::message() const { return fmt::format("prototype artboard {} in scene {} is not top-level", node.to_string(), scene.to_string()); }
// The whole screen is shown through screen_debug, which tells the reader which kind was found as
// well as its id.
std::string PrototypeErrorCases::IsolatedNeedsArtboard::message() const { return fmt::format("isolated prototype rendering requires an artboard screen, found {}", screen_debug(screen)); }
std::string PrototypeErrorCases::ExportNodeMissing::message() const { return fmt::format("export target node {} does not exist in scene {}", node.to_string(), scene.to_string()); }
std::string PrototypeErrorCases::ExportNoBounds::message() const { return fmt::format("export target node {} in scene {} has no visual bounds, so there is nothing to frame; a group has no box of its own — export one of its children, or the whole scene", node.to_string(), scene.to_string()); }
// The hidden node is passed twice because it fills two places: the reason for the blank and the
// node to show. It is a field apart from the export target, so the two can differ.
std::string PrototypeErrorCases::ExportHidden::message() const { return fmt::format("export target node {} in scene {} draws nothing because {} is hidden, so the file would be a correctly sized blank; show {} with set_node_visibility, or export something that is drawn", node.to_string(), scene.to_string(), hidden.to_string(), hidden.to_string()); }
// Without a node the export covers the whole scene, and the text begins "the export of this scene
// in scene …".
std::string PrototypeErrorCases::ExportBlank::message() const { return fmt::format("the export of {} in scene {} draws nothing, so the file would be a correctly sized blank; every part of it is hidden, unfilled or empty", node ? fmt::format("node {}", node->to_string()) : std::string("this scene"), scene.to_string()); }
std::string PrototypeErrorCases::BackAsDestination::message() const { return std::string("back must be resolved by the runtime, not as a destination screen"); }
std::string PrototypeErrorCases::NoOverlayOpen::message() const { return std::string("no overlay is open"); }
std::string PrototypeErrorCases::OverlayAlreadyOpen::message() const { return fmt::format("overlay {} is already open", node.to_string()); }
std::string PrototypeErrorCases::OverlayStackFull::message() const { return fmt::format("prototype overlay stack reached its {}-overlay limit", max_overlays); }
std::string PrototypeErrorCases::ClockExhausted::message() const { return std::string("prototype clock exhausted"); }
// The first id is where the pointer is now, the second is the one it was to enter; the advice
// names both in that order.
std::string PrototypeErrorCases::AlreadyOver::message() const { return fmt::format("the pointer is already over {}; deliver a hover end there before entering {}", over.to_string(), entering.to_string()); }
std::string PrototypeErrorCases::NotOver::message() const { return fmt::format("the pointer is not over {}, so it cannot leave it", node.to_string()); }
std::string PrototypeErrorCases::AlreadyDown::message() const { return fmt::format("the pointer is already down on {}; release it before pressing {}", down.to_string(), pressing.to_string()); }
std::string PrototypeErrorCases::NotDown::message() const { return fmt::format("the pointer is not down on {}, so it cannot be released there", node.to_string()); }
// Only the trigger's word varies; the sentence itself is the same for each kind.
std::string PrototypeErrorCases::NoEndPhase::message() const { return fmt::format("a {} trigger has no end phase; it happens once", prototype_error_detail::trigger_word(trigger)); }
// The scroll error's own text is passed on unchanged. It goes in as an argument, not as the
// format, so braces in it are not parsed.
std::string PrototypeErrorCases::ScrollTarget::message() const { return fmt::format("{}", error.message()); }

}  // namespace florn::renderer::prototype

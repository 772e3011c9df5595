#include "domain/scene/scene_error.hpp"

#include <string>
#include <variant>

#include <fmt/format.h>

#include "base/text/float_text.hpp"

namespace florn::domain {
namespace {

// One overload per variant: a new variant without a message does not compile.
struct MessageOf {
  using E = SceneError;

  std::string operator()(const E::ShapeOutOfRange& e) const {
    return fmt::format("shape {} is out of range", e.parameter);
  }
  std::string operator()(const E::NodeNotFound& e) const {
    return fmt::format("node {} is not in this scene", e.node.debug());
  }
  std::string operator()(const E::DuplicateNode& e) const {
    return fmt::format("node {} is already in this scene", e.node.debug());
  }
  std::string operator()(const E::KindNotAllowed& e) const {
    return fmt::format("a {} node is not legal in a {} scene", e.node_kind, e.scene_kind);
  }
  std::string operator()(const E::RootNode&) const {
    return "the root node cannot be removed or reparented";
  }
  std::string operator()(const E::WouldCycle& e) const {
    return fmt::format("node {} is an ancestor of {}; reparenting would create a cycle",
                       e.moved.debug(), e.new_parent.debug());
  }
  std::string operator()(const E::NoOwnSize& e) const {
    return fmt::format("a {} node does not store a size of its own", e.node_kind);
  }
  std::string operator()(const E::NoOwnText& e) const {
    return fmt::format("a {} node holds no text of its own", e.node_kind);
  }
  std::string operator()(const E::PropertyNotStored& e) const {
    return fmt::format("a {} node does not store {}", e.node_kind, e.property);
  }
  std::string operator()(const E::OpenContourStroke& e) const {
    return fmt::format(
        "a {} stroke needs every contour closed, and subpath {} of node {} is open; close it, or "
        "use a center-aligned stroke",
        e.alignment, e.subpath, e.node);
  }
  std::string operator()(const E::RingStroke& e) const {
    return fmt::format(
        "a {} node draws its stroke as an analytic ring, which cannot draw {} and permanently will "
        "not: a closed rounded box has no contour end for a cap to sit on, and no corner a join "
        "could change. Only a path node carries stroke detail, so draw this shape as a closed path "
        "instead, which does draw all of it",
        e.node_kind, e.detail);
  }
  std::string operator()(const E::TooManyStrokes& e) const {
    return fmt::format("node {} was given {} strokes and a node may stack at most {}", e.node,
                       e.count, e.limit);
  }
  std::string operator()(const E::DashNeedsCenter& e) const {
    return fmt::format(
        "a dashed stroke is cut from the contour and stroked down its middle, so it needs the "
        "center alignment; node {} asked for {}",
        e.node, e.alignment);
  }
  std::string operator()(const E::NotANumber& e) const {
    return fmt::format("{} is not a number a document may hold", e.value);
  }
  std::string operator()(const E::InvalidField& e) const {
    return fmt::format("{}: {}", e.field, e.reason);
  }
  std::string operator()(const E::InvalidExports& e) const {
    return fmt::format(
        "an export setting is not one a document may hold: at most {} settings, each with a scale "
        "above zero and at most {}, and a suffix of at most {} portable file-name characters",
        e.max_settings, base::display_f32(e.max_scale), e.max_suffix);
  }
  std::string operator()(const E::UnresolvableGradient& e) const {
    return fmt::format(
        "paint {} is a gradient this build cannot resolve: it needs finite placement and 1..={} "
        "stops at non-decreasing positions in 0..=1",
        e.paint, e.stop_limit);
  }
  std::string operator()(const E::PaintNotDrawable& e) const {
    return fmt::format("paint {} is an {} paint, which a {} node cannot draw as {}", e.paint,
                       e.paint_kind, e.node_kind, e.role);
  }
  std::string operator()(const E::NotDrawnIn3d& e) const {
    return fmt::format("node {} is in a 3D scene, which draws no {}, so {} would be stored and "
                       "never drawn",
                       e.node, e.not_drawn, e.stored);
  }
  std::string operator()(const E::NoInteractions& e) const {
    return fmt::format("a {} scene does not carry interactions", e.scene_kind);
  }
  std::string operator()(const E::NoInteractionAt& e) const {
    return fmt::format("node {} has no interaction at index {}", e.node, e.index);
  }
  std::string operator()(const E::DelayTooLong& e) const {
    return fmt::format("an after-delay trigger on node {} waits {}ms, past the {}ms limit", e.node,
                       e.delay_ms, e.limit_ms);
  }
  std::string operator()(const E::TransitionTooLong& e) const {
    return fmt::format("a transition on node {} plays for {}ms, past the {}ms limit", e.node,
                       e.duration_ms, e.limit_ms);
  }
};

}  // namespace

std::string SceneError::message() const { return std::visit(MessageOf{}, value_); }

}  // namespace florn::domain

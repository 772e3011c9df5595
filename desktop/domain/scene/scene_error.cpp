/*
 * Builds the message of each scene refusal by filling a fixed sentence with the words and numbers
 * its struct carries. The methods read only their own fields and check nothing, so kind names,
 * roles and phrases appear just as they were passed in. Node ids come out in two forms: three
 * messages call debug() for the wrapped form, the others hand the id to the formatter and print it
 * bare.
 */
#include "domain/scene/scene_error.hpp"

#include <string>

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"

namespace florn::domain {

std::string SceneErrorCases::ShapeOutOfRange::message() const {
  return fmt::format("shape {} is out of range", parameter);
}

std::string SceneErrorCases::NodeNotFound::message() const {
  return fmt::format("node {} is not in this scene", node.debug());
}

std::string SceneErrorCases::DuplicateNode::message() const {
  return fmt::format("node {} is already in this scene", node.debug());
}

std::string SceneErrorCases::KindNotAllowed::message() const {
  return fmt::format("a {} node is not legal in a {} scene", node_kind, scene_kind);
}

std::string SceneErrorCases::RootNode::message() const {
  return "the root node cannot be removed or reparented";
}

std::string SceneErrorCases::WouldCycle::message() const {
  // The moved node comes first and the wanted parent second. A node moved under itself gives the
  // same id twice.
  return fmt::format("node {} is an ancestor of {}; reparenting would create a cycle",
                     moved.debug(), new_parent.debug());
}

std::string SceneErrorCases::NoOwnSize::message() const {
  return fmt::format("a {} node does not store a size of its own", node_kind);
}

std::string SceneErrorCases::NoOwnText::message() const {
  return fmt::format("a {} node holds no text of its own", node_kind);
}

std::string SceneErrorCases::PropertyNotStored::message() const {
  return fmt::format("a {} node does not store {}", node_kind, property);
}

std::string SceneErrorCases::OpenContourStroke::message() const {
  return fmt::format(
      "a {} stroke needs every contour closed, and subpath {} of node {} is open; close it, or "
      "use a center-aligned stroke",
      alignment, subpath, node);
}

std::string SceneErrorCases::RingStroke::message() const {
  // The struct carries no node id, so this text can name the node only by its kind.
  return fmt::format(
      "a {} node draws its stroke as an analytic ring, which cannot draw {} and permanently will "
      "not: a closed rounded box has no contour end for a cap to sit on, and no corner a join "
      "could change. Only a path node carries stroke detail, so draw this shape as a closed path "
      "instead, which does draw all of it",
      node_kind, detail);
}

std::string SceneErrorCases::TooManyStrokes::message() const {
  return fmt::format("node {} was given {} strokes and a node may stack at most {}", node,
                     count, limit);
}

std::string SceneErrorCases::DashNeedsCenter::message() const {
  return fmt::format(
      "a dashed stroke is cut from the contour and stroked down its middle, so it needs the "
      "center alignment; node {} asked for {}",
      node, alignment);
}

std::string SceneErrorCases::NotANumber::message() const {
  return fmt::format("{} is not a number a document may hold", value);
}

std::string SceneErrorCases::InvalidField::message() const {
  // Both halves come from the struct: "name" and "must not be empty" give "name: must not be
  // empty".
  return fmt::format("{}: {}", field, reason);
}

std::string SceneErrorCases::InvalidExports::message() const {
  // The arguments follow the sentence, so the scale stands between the two counts. display_f32
  // prints the default 16.0F as "16", without a fraction.
  return fmt::format(
      "an export setting is not one a document may hold: at most {} settings, each with a scale "
      "above zero and at most {}, and a suffix of at most {} portable file-name characters",
      max_settings, base::display_f32(max_scale), max_suffix);
}

std::string SceneErrorCases::UnresolvableGradient::message() const {
  // The "1..=" is literal text in front of the limit, so a stop_limit of 64 reads "1..=64". The
  // closing "0..=1" is fixed.
  return fmt::format(
      "paint {} is a gradient this build cannot resolve: it needs finite placement and 1..={} "
      "stops at non-decreasing positions in 0..=1",
      paint, stop_limit);
}

std::string SceneErrorCases::PaintNotDrawable::message() const {
  // Three of the four arguments are strings, so swapping two of them would still compile. 0,
  // "Image", "text" and "a stroke" give "paint 0 is an Image paint, which a text node cannot draw
  // as a stroke".
  return fmt::format("paint {} is an {} paint, which a {} node cannot draw as {}", paint,
                     paint_kind, node_kind, role);
}

std::string SceneErrorCases::NotDrawnIn3d::message() const {
  // not_drawn is written to follow "no", as in "strokes", while stored brings its own article, as
  // in "a stroke".
  return fmt::format("node {} is in a 3D scene, which draws no {}, so {} would be stored and "
                     "never drawn",
                     node, not_drawn, stored);
}

std::string SceneErrorCases::NoInteractions::message() const {
  return fmt::format("a {} scene does not carry interactions", scene_kind);
}

std::string SceneErrorCases::NoInteractionAt::message() const {
  return fmt::format("node {} has no interaction at index {}", node, index);
}

std::string SceneErrorCases::DelayTooLong::message() const {
  // The two times are not compared here; the sentence says "past" for whatever values the struct
  // holds.
  return fmt::format("an after-delay trigger on node {} waits {}ms, past the {}ms limit", node,
                     delay_ms, limit_ms);
}

std::string SceneErrorCases::TransitionTooLong::message() const {
  return fmt::format("a transition on node {} plays for {}ms, past the {}ms limit", node,
                     duration_ms, limit_ms);
}

}  // namespace florn::domain

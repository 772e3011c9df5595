/*
 * Checks the text of every SceneError alternative and what an error carries beyond its text. One
 * table pairs a sample of each alternative with its full message, and a loop compares that message
 * with both message() and the fmt output. The loop also collects variant indexes, so an
 * alternative added without a row fails the test. A second test takes an error through
 * base::Result and reads back a node that the message leaves out.
 */
#include "domain/scene/scene_error.hpp"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::domain {
namespace FLORN_UNIT {

// The two ids differ only in the last digit, so a message or comparison that mixes them up shows.
// The results are dereferenced without a check, so both literals must parse.
const NodeId node_a = *NodeId::from_str("0190c1d2-0000-7000-8000-00000000000a");
const NodeId node_b = *NodeId::from_str("0190c1d2-0000-7000-8000-00000000000b");

TEST(SceneError, EveryVariantHasItsText) {
  using E = SceneError;
  // The expected message is written out in full instead of being built from the fields, so a
  // changed word in the sentence fails the row.
  struct Case {
    SceneError error;
    std::string message;
  };
  // Braces fill the structs by position. Reordering two string members in a struct, such as
  // paint_kind and node_kind, would still compile here, and the changed texts would be what
  // reveals it.
  const std::vector<Case> cases = {
      {E::ShapeOutOfRange{"ratio"}, "shape ratio is out of range"},
      {E::NodeNotFound{node_a},
       "node NodeId(0190c1d2-0000-7000-8000-00000000000a) is not in this scene"},
      {E::DuplicateNode{node_b},
       "node NodeId(0190c1d2-0000-7000-8000-00000000000b) is already in this scene"},
      {E::KindNotAllowed{"mesh", "TwoD"}, "a mesh node is not legal in a TwoD scene"},
      {E::RootNode{}, "the root node cannot be removed or reparented"},
      {E::WouldCycle{node_a, node_b},
       "node NodeId(0190c1d2-0000-7000-8000-00000000000a) is an ancestor of "
       "NodeId(0190c1d2-0000-7000-8000-00000000000b); reparenting would create a cycle"},
      {E::NoOwnSize{"group", node_a}, "a group node does not store a size of its own"},
      {E::NoOwnText{"frame", node_a}, "a frame node holds no text of its own"},
      {E::PropertyNotStored{"scene instance", "corner radii", node_a},
       "a scene instance node does not store corner radii"},
      {E::OpenContourStroke{"Inside", 2, node_a},
       "a Inside stroke needs every contour closed, and subpath 2 of node "
       "0190c1d2-0000-7000-8000-00000000000a is open; close it, or use a center-aligned stroke"},
      {E::RingStroke{"frame", "caps"},
       "a frame node draws its stroke as an analytic ring, which cannot draw caps and "
       "permanently will not: a closed rounded box has no contour end for a cap to sit on, and "
       "no corner a join could change. Only a path node carries stroke detail, so draw this "
       "shape as a closed path instead, which does draw all of it"},
      {E::TooManyStrokes{node_b, 17, 16},
       "node 0190c1d2-0000-7000-8000-00000000000b was given 17 strokes and a node may stack at "
       "most 16"},
      {E::DashNeedsCenter{node_a, "Outside"},
       "a dashed stroke is cut from the contour and stroked down its middle, so it needs the "
       "center alignment; node 0190c1d2-0000-7000-8000-00000000000a asked for Outside"},
      {E::NotANumber{"an opacity"}, "an opacity is not a number a document may hold"},
      {E::InvalidField{"name", "must not be empty"}, "name: must not be empty"},
      {E::InvalidExports{},
       "an export setting is not one a document may hold: at most 8 settings, each with a scale "
       "above zero and at most 16, and a suffix of at most 32 portable file-name characters"},
      {E::UnresolvableGradient{3, 64},
       "paint 3 is a gradient this build cannot resolve: it needs finite placement and 1..=64 "
       "stops at non-decreasing positions in 0..=1"},
      {E::PaintNotDrawable{0, "Image", "text", "a stroke"},
       "paint 0 is an Image paint, which a text node cannot draw as a stroke"},
      // The grammar is the message's own: "a image node" stays.
      {E::PaintNotDrawable{1, "MeshGradient", "image", "a fill"},
       "paint 1 is an MeshGradient paint, which a image node cannot draw as a fill"},
      {E::NotDrawnIn3d{node_a, "strokes", "a stroke"},
       "node 0190c1d2-0000-7000-8000-00000000000a is in a 3D scene, which draws no strokes, so a "
       "stroke would be stored and never drawn"},
      {E::NoInteractions{"ThreeD"}, "a ThreeD scene does not carry interactions"},
      {E::NoInteractionAt{node_b, 18446744073709551615ULL},
       "node 0190c1d2-0000-7000-8000-00000000000b has no interaction at index "
       "18446744073709551615"},
      {E::DelayTooLong{node_a, 700000, 600000},
       "an after-delay trigger on node 0190c1d2-0000-7000-8000-00000000000a waits 700000ms, past "
       "the 600000ms limit"},
      {E::TransitionTooLong{node_b, 4294967295U, 10000},
       "a transition on node 0190c1d2-0000-7000-8000-00000000000b plays for 4294967295ms, past "
       "the 10000ms limit"},
  };
  // Holds distinct indexes, so the two PaintNotDrawable rows count once: 24 rows cover 23
  // alternatives.
  std::set<std::size_t> covered;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    covered.insert(c.error.variant().index());
    EXPECT_EQ(c.error.message(), c.message);
    // Formatting the error itself must give the same text as calling message().
    EXPECT_EQ(fmt::format("{}", c.error), c.message);
  }
  EXPECT_EQ(covered.size(), std::variant_size_v<SceneError::Variant>) << "a variant is untested";
}

// A refusal travels as the error of a Result, and the caller can still reach its node although the
// text never names it.
TEST(SceneError, CarriesTheNodeItDoesNotPrint) {
  const base::Result<int, SceneError> refused =
      std::unexpected(SceneError::NoOwnSize{"group", node_b});
  ASSERT_FALSE(refused.has_value());
  ASSERT_TRUE(refused.error().is<SceneError::NoOwnSize>());
  EXPECT_EQ(refused.error().get_if<SceneError::NoOwnSize>()->node, node_b);
  // Asking for an alternative the error does not hold gives null, so a caller can probe without
  // calling is() first.
  EXPECT_EQ(refused.error().get_if<SceneError::NodeNotFound>(), nullptr);
  EXPECT_EQ(refused.error(), SceneError(SceneError::NoOwnSize{"group", node_b}));
  // Both errors print "a group node does not store a size of its own", so only the node field can
  // make them unequal.
  EXPECT_NE(refused.error(), SceneError(SceneError::NoOwnSize{"group", node_a}));
}

}  // namespace
}  // namespace florn::domain

/*
 * Pins the exact text and the wrapping rules of `DocumentError`. One test runs a table of
 * hand-built errors against literal strings, through both `message()` and `fmt::format`. The other
 * checks that a `SceneError` turns into a `DocumentError` without losing its payload or its
 * wording. The ids at the top are shared by the table rows and written out again inside the
 * expected texts, so changing an id means changing the strings as well.
 */
#include "domain/document/document_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace florn::domain {
namespace FLORN_UNIT {

// The ids are fixed rather than fresh so that expected texts can spell them out. Each ends in a
// different pair (a1, b2, c3, d4, e5), so a message that swapped two ids would fail the
// comparison.
const SceneId scene_a = SceneId::from_str("0190a3c4-0000-7000-8000-0000000000a1").value();
const SceneId scene_b = SceneId::from_str("0190a3c4-0000-7000-8000-0000000000b2").value();
const NodeId node = NodeId::from_str("0190a3c4-0000-7000-8000-0000000000c3").value();
const NodeId target = NodeId::from_str("0190a3c4-0000-7000-8000-0000000000d4").value();
const StyleId style = StyleId::from_str("0190a3c4-0000-7000-8000-0000000000e5").value();

// Some variants appear twice because their text depends on the payload: a theme name with
// characters to escape, a scene or an artboard as target, and different style kind pairs.
TEST(DocumentError, EveryVariantRendersItsExactText) {
  // The table below names every variant; a new one must join it.
  static_assert(std::variant_size_v<DocumentError::Variant> == 20);
  struct Case {
    DocumentError error;
    std::string expected;
  };
  // Payload order and text order differ in places. `InstanceCycle{scene_a, scene_b}` names
  // `scene_b` first, as the scene being instanced, and `StyleKindMismatch` takes the wanted kind
  // before the held one but prints the held one first. A quoted theme name has its quotes,
  // backslashes and newlines escaped, so the message stays on one line.
  const std::vector<Case> cases = {
      {DocumentError::ScaleRefused{"nothing to scale"}, "scale_nodes: nothing to scale"},
      {DocumentError::InvalidTheme{},
       "invalid theme: check version, names, unique style names, kinds, values and limits"},
      {DocumentError::InvalidLibrary{
           "name must be nonempty, at most 256 characters, and not this file"},
       "invalid library: name must be nonempty, at most 256 characters, and not this file"},
      {DocumentError::UnknownTheme{"Dark"}, "theme \"Dark\" is not in this document"},
      {DocumentError::UnknownTheme{"say \"hi\"\\\n"},
       "theme \"say \\\"hi\\\"\\\\\\n\" is not in this document"},
      {DocumentError::ThemeNeedsRaster{"Photo"},
       "theme style \"Photo\" needs an image asset; portable themes cannot carry raster assets"},
      {DocumentError::UnknownScene{scene_a},
       "scene SceneId(0190a3c4-0000-7000-8000-0000000000a1) is not in this document"},
      {DocumentError::DuplicateScene{scene_a},
       "scene SceneId(0190a3c4-0000-7000-8000-0000000000a1) is already in this document"},
      {DocumentError::SceneIndexOutOfBounds{3, 2},
       "scene insertion index 3 is out of bounds for 2 scene(s)"},
      {DocumentError::SceneInUse{scene_a, 4},
       "scene SceneId(0190a3c4-0000-7000-8000-0000000000a1) is still used by 4 node(s) and "
       "cannot be deleted"},
      {DocumentError::InstanceCycle{scene_a, scene_b},
       "instancing scene SceneId(0190a3c4-0000-7000-8000-0000000000b2) inside "
       "SceneId(0190a3c4-0000-7000-8000-0000000000a1) would create a cycle"},
      {DocumentError::UnsupportedSchemaVersion{9, 8},
       "document schema version 9 is not supported (this build writes 8)"},
      {DocumentError::MissingInteractionTarget{scene_a, node, {InteractionTarget::Scene{scene_b}}},
       "an interaction on node 0190a3c4-0000-7000-8000-0000000000c3 targets Scene { scene: "
       "SceneId(0190a3c4-0000-7000-8000-0000000000b2) }, which is not in this document"},
      {DocumentError::MissingInteractionTarget{
           scene_a, node, {InteractionTarget::Artboard{target}}},
       "an interaction on node 0190a3c4-0000-7000-8000-0000000000c3 targets Artboard { node: "
       "NodeId(0190a3c4-0000-7000-8000-0000000000d4) }, which is not in this document"},
      {DocumentError::ScrollTargetOutsideScene{scene_a, node, target},
       "an interaction on node 0190a3c4-0000-7000-8000-0000000000c3 scrolls to "
       "0190a3c4-0000-7000-8000-0000000000d4, which is not in scene "
       "0190a3c4-0000-7000-8000-0000000000a1"},
      {DocumentError::InvalidInteractionTarget{
           {InteractionTarget::Back{}}, scene_a, node, "there is no screen to go back to"},
       "an interaction on node 0190a3c4-0000-7000-8000-0000000000c3 cannot target Back: there "
       "is no screen to go back to"},
      {DocumentError::UnknownStyle{style},
       "style StyleId(0190a3c4-0000-7000-8000-0000000000e5) is not in this document"},
      {DocumentError::DuplicateStyle{style},
       "style StyleId(0190a3c4-0000-7000-8000-0000000000e5) is already in this document"},
      {DocumentError::TooManyStyles{4096}, "this document already holds the 4096 styles it may"},
      {DocumentError::StyleInUse{style, 1},
       "style StyleId(0190a3c4-0000-7000-8000-0000000000e5) is still named by 1 node(s) and "
       "cannot be deleted"},
      {DocumentError::StyleKindMismatch{style, StyleKind::TextColor, StyleKind::Effect},
       "style StyleId(0190a3c4-0000-7000-8000-0000000000e5) holds Effect and cannot answer for "
       "TextColor"},
      {DocumentError::StyleKindMismatch{style, StyleKind::Text, StyleKind::StrokeColor},
       "style StyleId(0190a3c4-0000-7000-8000-0000000000e5) holds StrokeColor and cannot answer "
       "for Text"},
      {DocumentError::Scene{SceneError::NodeNotFound{node}},
       "node NodeId(0190a3c4-0000-7000-8000-0000000000c3) is not in this scene"},
  };
  for (const Case& c : cases) {
    // The trace prints the expected text on failure, which tells the rows of the loop apart.
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.error.message(), c.expected);
    // Formatting with fmt goes through the type's formatter, a separate entry point from
    // `message()`, and both have to give the same text.
    EXPECT_EQ(fmt::format("{}", c.error), c.expected);
  }
}

// A refused scene edit reaches the caller of a document operation as a `DocumentError`, so the
// conversion has to be implicit and must add no prefix to the text.
TEST(DocumentError, WrapsARefusedSceneEditWithItsOwnText) {
  const SceneError refused =
      SceneError::InvalidField{"scroll.start", "must name a descendant of the frame"};
  const DocumentError wrapped = refused;
  ASSERT_TRUE(wrapped.is<DocumentError::Scene>());
  // Compares the stored error itself and not only its text, so the field name and the reason both
  // have to survive the wrapping.
  EXPECT_EQ(wrapped.get_if<DocumentError::Scene>()->error, refused);
  EXPECT_EQ(wrapped.message(), refused.message());

  // Here a single scene variant becomes a `DocumentError` without a `SceneError` being named in
  // between. This lets a function returning a document result hand back a scene variant directly.
  const base::Result<int, DocumentError> by_variant = std::unexpected(SceneError::RootNode{});
  ASSERT_FALSE(by_variant.has_value());
  // The expected value takes the long way, variant to `SceneError` to `DocumentError`, and both
  // ways must give equal errors.
  EXPECT_EQ(by_variant.error(), DocumentError(SceneError(SceneError::RootNode{})));
}

}  // namespace
}  // namespace florn::domain

/*
 * Tests role ids, the role map, chrome scene seeding, text fingerprints and palette blending.
 * Expected ids and colours are written out as literals, so a change to the id namespace, a seed or
 * the theme bytes shows up here as a failure.
 */
#include "ui/roles.hpp"

#include <gtest/gtest.h>

#include "ui/chrome_scene.hpp"
#include "ui/palette.hpp"

namespace florn::ui {
namespace FLORN_UNIT {

TEST(RoleId, DerivesStableIdsFromPaths) {
  // A pinned literal catches a changed derivation, which comparing two fresh ids could not.
  EXPECT_EQ(role_id("inspector").to_string(), "98e45bcf-3d56-50b8-b249-1316ebca4384");
  EXPECT_EQ(role_id("a"), role_id("a"));
  EXPECT_NE(role_id("a"), role_id("a/"));
  EXPECT_NE(role_id("A"), role_id("a"));
}

TEST(Roles, InsertReplacesTheWholeEntry) {
  Roles roles;
  // This lookup takes the empty-map path in get.
  EXPECT_EQ(roles.get(role_id("x")), nullptr);
  RoleEntry first = RoleEntry::named("x", RoleKind::Button);
  first.tooltip = "tip";
  first.error = "bad";
  first.hovered = true;
  roles.insert(role_id("x"), first);
  // The second insert carries no tooltip, error or hover flag, so leftovers from the first would
  // show that entries were merged.
  roles.insert(role_id("x"), RoleEntry::named("x", RoleKind::Text));
  const RoleEntry* entry = roles.get(role_id("x"));
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(entry->tooltip);
  EXPECT_FALSE(entry->error);
  EXPECT_FALSE(entry->hovered);
  EXPECT_EQ(entry->kind, RoleKind::Text);
  roles.remove(role_id("x"));
  EXPECT_TRUE(roles.empty());
}

TEST(ChromeScene, SeedFixesSceneAndRootIds) {
  const domain::Scene a = new_chrome_scene("Window", kWindowSeed);
  const domain::Scene b = new_chrome_scene("Window", kWindowSeed);
  EXPECT_EQ(a.id().to_string(), "00000000-0000-0000-0000-000000000028");
  // The root id is one above the scene id, 0x29 after 0x28.
  EXPECT_EQ(a.root().to_string(), "00000000-0000-0000-0000-000000000029");
  EXPECT_EQ(a.id(), b.id());
  EXPECT_EQ(a.root(), b.root());
  EXPECT_EQ(a.nodes().size(), 1U);
  EXPECT_EQ(a.node(a.root())->name, "Root");
}

TEST(Fingerprint, PiecesHashLikeTheWholeText) {
  Fingerprint pieces;
  pieces.write("ab");
  // The character takes two bytes in UTF-8. Equal results mean that splitting the text over
  // several writes leaves no trace in the hash.
  pieces.write(U'\u00e9');
  Fingerprint whole;
  whole.write("ab\u00e9");
  EXPECT_EQ(pieces.finish(), whole.finish());
  Fingerprint other;
  other.write("ab");
  EXPECT_NE(other.finish(), whole.finish());
  const domain::Text text = one_span_text("Label", 12.0F);
  EXPECT_EQ(text.spans.size(), 1U);
  EXPECT_EQ(text.spans[0].style.family, "Inter");
  EXPECT_EQ(text.spans[0].style.color, (domain::Rgba{0.1F, 0.1F, 0.1F, 1.0F}));
}

TEST(Palette, BlendsBordersByTheirPercentage) {
  const struct {
    Palette palette;
    Token over;
    Token base;
    Rgb expected;
  } cases[] = {
      {Palette::light(), Token::Border, Token::Card, {0xe5, 0xe5, 0xe5}},
      {Palette::light(), Token::Input, Token::Card, {0xe5, 0xe5, 0xe5}},
      {Palette::dark(), Token::Border, Token::Card, {0x2e, 0x2e, 0x2e}},
      {Palette::dark(), Token::Input, Token::Card, {0x3a, 0x3a, 0x3a}},
      {Palette::dark(), Token::Border, Token::Background, {0x23, 0x23, 0x23}},
  };
  // Dark Border gives different results over Card and Background, so the base colour has to take
  // part in the blend.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.over));
    EXPECT_EQ(c.palette.blend(c.over, c.base), c.expected);
  }
  EXPECT_EQ(Palette::light().rgb(Token::Selection), (Rgb{0x0d, 0x99, 0xff}));
  EXPECT_EQ(Palette::dark().rgb(Token::MutedForeground), (Rgb{0xa1, 0xa1, 0xa1}));
}

}  // namespace
}  // namespace florn::ui

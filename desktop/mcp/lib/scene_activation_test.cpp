// activate_scene's two refusals, built from the scene lists it reads.

#include "mcp/lib/scene_activation.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace florn::mcp {
namespace FLORN_UNIT {

// The tag goes into the last byte of the UUID, so rows built with the same tag share a handle
// whatever their names are. The tests use this to make duplicates and unknown handles.
protocol::SceneHandleRow row(std::uint8_t tag, std::string name) {
  protocol::SceneHandleRow row;
  base::Uuid uuid;
  uuid.bytes[15] = tag;
  row.id = domain::SceneId::from_uuid(uuid);
  row.name = std::move(name);
  return row;
}

TEST(SceneActivation, AnIndexPastTheListNamesEveryRow) {
  const std::vector<protocol::SceneHandleRow> two = {row(1, "Home"), row(2, "Detail")};
  EXPECT_EQ(missing_scene_message(2, two), "There is no scene 2. The document has 2 scenes: 0 Home, 1 Detail");
  const std::vector<protocol::SceneHandleRow> one = {row(1, "Home")};
  EXPECT_EQ(missing_scene_message(1, one), "There is no scene 1. The document has 1 scenes: 0 Home");
  // With no rows the message still gives the count and the colon, and ends in the space after it.
  EXPECT_EQ(missing_scene_message(0, {}), "There is no scene 0. The document has 0 scenes: ");
}

TEST(SceneActivation, TheOpenSceneIsFoundByHandle) {
  protocol::Reply::SceneList list;
  // Two rows carry tag 2, so the lookup below meets a duplicate handle.
  list.rows = {row(1, "Home"), row(2, "Detail"), row(2, "Copy")};
  EXPECT_EQ(open_scene_row(list), std::nullopt);
  list.open = row(2, "").id;
  // Rows 1 and 2 both match; the first match is expected, so 1 and not 2.
  EXPECT_EQ(open_scene_row(list), 1u);
  // A handle that no row carries gives the same empty answer as no open scene.
  list.open = row(9, "").id;
  EXPECT_EQ(open_scene_row(list), std::nullopt);
  EXPECT_EQ(scene_not_opened_message(1, "Detail", 0),
            "The editor refused: Scene 1 (Detail) did not open; scene 0 is open.");
  EXPECT_EQ(scene_not_opened_message(1, "Detail", std::nullopt),
            "The editor refused: Scene 1 (Detail) did not open; no scene is open.");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp

// The attached library files' packages read for the Components tab through
// a real document store: which are read, when they are looked at again,
// and the groups the left panel lists from them.

#include "editor/bands/library_packages.hpp"

#include <gtest/gtest.h>

#include "editor/panels/bands_host.hpp"
#include "editor/testing/store_fixture.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "ui/intent.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using testing::StoreFixture;

// Drives the package reader against a store fixture, then feeds its answer to the bands to check
// the left panel's model. The shared setup attaches four libraries of which just one can be read,
// so each test can treat index 0 of the answer as that package. Document pointers stand in for
// reads: an equal pointer means the package was kept, a different one that it was opened again.
domain::Scene scene_named(const char* name) {
  return domain::Scene::new_with_root(name, domain::SceneCamera{domain::SceneCamera::Orthographic{}});
}

// A library package holding the components `names`.
domain::Document library_of(std::initializer_list<const char*> names) {
  domain::Document kit = domain::Document::untitled();
  for (const char* name : names) kit.add_scene(scene_named(name));
  return kit;
}

// The unreadable entries come before "Kit" on purpose: it is fourth in the document yet first in
// the answer, which shows that a refused library is skipped without ending the pass or leaving a
// gap.
struct Attached {
  Attached() {
    fixture.save("Kit.florn", library_of({"Chip", "Tag"}));
    document.add_scene(scene_named("Page"));
    // Library paths must start with the root's display path to resolve to a locator inside it.
    const std::string root = fixture.store()->roots().front().display_path.string();
    const auto attach = [&](const char* name, domain::LibrarySource::Kind source) {
      // The current count as the index appends, so the document keeps the order of the calls
      // below.
      EXPECT_TRUE(document.attach_library(document.libraries().size(), domain::LibraryRef{name, {std::move(source)}}));
    };
    attach("Lucide icons", domain::LibrarySource::BuiltIn{"lucide"});
    attach("Elsewhere", domain::LibrarySource::File{"/elsewhere/Other.florn"});
    attach("Missing", domain::LibrarySource::File{root + "/Missing.florn"});
    attach("Kit", domain::LibrarySource::File{root + "/Kit.florn"});
  }
  StoreFixture fixture;
  domain::Document document = domain::Document::untitled();
  LibraryPackages packages;
};

std::vector<std::string> scene_names(const domain::Document& document) {
  std::vector<std::string> names;
  for (const domain::Scene& scene : document.scenes()) names.push_back(scene.name());
  return names;
}

TEST(LibraryPackages, OnlyAFileInAnApprovedRootIsReadAndOnlyWhileTheTabShows) {
  Attached a;
  // Nothing has been looked at yet, so the standing answer is still the initial empty list.
  EXPECT_TRUE(a.packages.libraries(a.document, 1, false, a.fixture.store().get()).empty()) << "nothing while hidden";
  // This look is remembered with a null store. The next call has the same revision and libraries,
  // and reads only because the store pointer differs.
  EXPECT_TRUE(a.packages.libraries(a.document, 1, true, nullptr).empty()) << "nothing without a store";
  const std::vector<AttachedLibrary> read = a.packages.libraries(a.document, 1, true, a.fixture.store().get());
  ASSERT_EQ(read.size(), 1U) << "the icon set, a path outside the root and a missing package are left out";
  EXPECT_EQ(read[0].name, "Kit");
  ASSERT_NE(read[0].document, nullptr);
  EXPECT_EQ(scene_names(*read[0].document), (std::vector<std::string>{"Chip", "Tag"}));
}

TEST(LibraryPackages, AnUnchangedPackageIsKeptAndAChangedOneReadAgain) {
  Attached a;
  const auto store = a.fixture.store().get();
  // Holding this pointer keeps the first document alive, so a later one cannot reuse its address
  // and the pointer comparisons below stay meaningful.
  const std::shared_ptr<const domain::Document> first = a.packages.libraries(a.document, 1, true, store).at(0).document;
  // Moving the revision from 1 to 2 forces a new look, but the modification time is the same, so
  // the kept document comes back.
  EXPECT_EQ(a.packages.libraries(a.document, 2, true, store).at(0).document, first) << "the package did not change";
  a.fixture.save("Kit.florn", library_of({"Chip", "Tag", "Badge"}));
  // A time an hour ahead guarantees a modification time different from the first save's, even if
  // both saves fall within one clock tick.
  a.fixture.touch("Kit.florn", std::chrono::system_clock::now() + std::chrono::hours(1));
  EXPECT_EQ(a.packages.libraries(a.document, 2, true, store).at(0).document, first)
      << "the same revision looks at nothing again";
  // Besides returning the old answer, the hidden call clears the remembered look. Without it the
  // next call, again at revision 2, would match and never see the new package.
  const std::shared_ptr<const domain::Document> again = a.packages.libraries(a.document, 2, false, store).at(0).document;
  EXPECT_EQ(again, first) << "hidden, the last answer stands";
  const std::shared_ptr<const domain::Document> shown = a.packages.libraries(a.document, 2, true, store).at(0).document;
  ASSERT_NE(shown, first) << "opening the tab again reads the changed package";
  EXPECT_EQ(scene_names(*shown), (std::vector<std::string>{"Chip", "Tag", "Badge"}));
}

// The left panel's groups: after the document's own tiles, one group per
// library with a listed component, filtered by the same search.
TEST(LibraryPackages, TheComponentsTabListsEachLibrarysComponentsAfterTheDocumentsOwn) {
  Attached a;
  BandsSource source;
  source.document = &a.document;
  source.open_scene = a.document.scenes().front().id();
  source.tool = "select";
  source.width = 1280;
  source.height = 800;
  source.libraries = a.packages.libraries(a.document, 1, true, a.fixture.store().get());
  // This entry bypasses the reader; its untitled document has no scenes added, hence nothing to
  // list.
  source.libraries.push_back({"Empty", std::make_shared<const domain::Document>(domain::Document::untitled())});
  Bands bands;
  // The first sync gives the bands their document before the tab intent; tab 1 is Components, and
  // the second sync rebuilds the model for it.
  bands.sync(source);
  (void)bands.take_host_intent(ui::Intent::SwitchLeftPanelTab{1});
  bands.sync(source);
  const ui::left_panel::LeftPanelModel* model = bands.left_panel_model();
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->components.size(), 1U);
  EXPECT_EQ(model->components[0].name, "Page");
  ASSERT_EQ(model->library_components.size(), 1U) << "a library without components adds no group";
  EXPECT_EQ(model->library_components[0].name, "Kit");
  ASSERT_EQ(model->library_components[0].components.size(), 2U);
  EXPECT_EQ(model->library_components[0].components[1].name, "Tag");
  EXPECT_EQ(model->previews.size(), 1U) << "a library's tiles show no live picture";
  // Tile numbers run on from the document's own into the library's: Page is 0, Chip 1, Tag 2.
  EXPECT_TRUE(bands.left_panel().bounds("left-panel/components/tile/2").has_value()) << "Tag is the third tile";
  EXPECT_FALSE(bands.left_panel().bounds("left-panel/components/empty").has_value());

  (void)bands.take_host_intent(ui::Intent::SearchComponents{"TA"});
  // The search reaches the model at the next sync, after which the model pointer is fetched again.
  // "TA" matches "Tag" regardless of case, but neither "Chip" nor "Page".
  bands.sync(source);
  model = bands.left_panel_model();
  ASSERT_EQ(model->library_components.size(), 1U);
  ASSERT_EQ(model->library_components[0].components.size(), 1U) << "the search filters a library's components too";
  EXPECT_EQ(model->library_components[0].components[0].name, "Tag");
  EXPECT_TRUE(model->components.empty());
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window

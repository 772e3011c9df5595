/*
 * Checks instance counting end to end by building small documents, placing scene instances in them
 * and comparing the returned map with one written by hand. The helpers edit scenes in place, so a
 * test can ask, edit and ask again on the same document and see what the memo kept. Where the
 * amount of work matters, a test also reads the memo through the document's cache, and those
 * figures depend on every earlier question asked of that document. The last test puts the same
 * question from several threads at once.
 */
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/document/internal/test_scenes.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using internal::add_node;
using internal::instance_node;
using internal::two_d_scene;

using Counts = std::map<SceneId, std::uint64_t>;

// The counter is a running total over the document's life, so tests compare it before and after a
// step rather than expecting it to start over with each question.
std::uint64_t tallies_counted(const Document& document) {
  return document.instance_count_cache().with([](const InstanceCountMemo& memo) { return memo.tallies_counted; });
}

// Puts the instance directly under the root of `host` and returns its node id, which a test needs
// to remove that one instance again.
NodeId place(Document& document, const SceneId& host, const SceneId& instanced) {
  Scene* scene = document.scene_mut(host);
  return add_node(*scene, scene->root(), instance_node("Instance", instanced));
}

// Writes `source` onto the root of `scene`.
void set_root_source(Document& document, const SceneId& scene, std::map<std::string, std::string> source) {
  Scene* found = document.scene_mut(scene);
  // A fatal assertion needs a function returning void, and it leaves only this helper, not the
  // test that called it. `source` is moved out inside the callback, so the callback can do its
  // work only once.
  ASSERT_TRUE(found->edit_node(found->root(), [&](Node& root) { root.source = std::move(source); }).has_value());
}

TEST(ComponentInstanceCounts, NoInstancesNoCounts) {
  Document document = Document::untitled();
  // A scene without instances still gets a tally, but an empty one adds nothing to the totals.
  document.add_scene(two_d_scene("A"));
  EXPECT_EQ(document.component_instance_counts(), Counts{});
  EXPECT_EQ(Document::untitled().component_instance_counts(), Counts{});
}

TEST(ComponentInstanceCounts, RecountsOnlyScenesThatChanged) {
  Document document = Document::untitled();
  const SceneId a = document.add_scene(two_d_scene("A"));
  const SceneId b = document.add_scene(two_d_scene("B"));
  const SceneId c = document.add_scene(two_d_scene("C"));
  const NodeId first = place(document, a, b);
  place(document, a, b);
  place(document, c, b);

  // A's tally holds 2 for B and C's holds 1, which makes 3. B's own tally is empty but is counted
  // too, hence three tallies.
  EXPECT_EQ(document.component_instance_counts(), (Counts{{b, 3}}));
  EXPECT_EQ(tallies_counted(document), 3U);

  // Asking again without an edit counts nothing.
  EXPECT_EQ(document.component_instance_counts(), (Counts{{b, 3}}));
  EXPECT_EQ(tallies_counted(document), 3U);

  // An edit that does not touch the instances keeps the tally object.
  Scene* scene_c = document.scene_mut(c);
  // The rename goes through the same editing call as any other change, so this shows that the
  // comparison rests on the tally object and not on whether the scene was edited.
  ASSERT_TRUE(scene_c->edit_node(scene_c->root(), [](Node& root) { root.name = "Renamed"; }).has_value());
  EXPECT_EQ(document.component_instance_counts(), (Counts{{b, 3}}));
  EXPECT_EQ(tallies_counted(document), 3U);

  // A's old tally of 2 is taken out and its new tally of 1 added: 3 - 2 + 1 = 2.
  ASSERT_TRUE(document.scene_mut(a)->remove(first).has_value());
  EXPECT_EQ(document.component_instance_counts(), (Counts{{b, 2}}));
  EXPECT_EQ(tallies_counted(document), 4U) << "only A is counted again";

  // C's cached tally of 1 is taken out of the sum, 2 - 1 = 1, without looking at A or B again.
  ASSERT_TRUE(document.remove_scene_with_index(c).has_value());
  EXPECT_EQ(document.component_instance_counts(), (Counts{{b, 1}}));
  EXPECT_EQ(tallies_counted(document), 4U) << "a removed scene is subtracted, not counted";
  // A and B keep their tallies, B's being empty; C's must be gone, or its object would be kept
  // alive for a scene that no longer exists.
  document.instance_count_cache().with([&](const InstanceCountMemo& memo) {
    EXPECT_EQ(memo.tallies.size(), 2U);
    EXPECT_EQ(memo.totals, (Counts{{b, 1}}));
  });
}

TEST(ComponentInstanceCounts, ZeroSumsLeaveTheTotals) {
  Document document = Document::untitled();
  const SceneId a = document.add_scene(two_d_scene("A"));
  const SceneId b = document.add_scene(two_d_scene("B"));
  const NodeId only = place(document, a, b);
  EXPECT_EQ(document.component_instance_counts(), (Counts{{b, 1}}));

  // The sum for B goes 1 - 1 + 0 = 0. Without the sweep of zero entries the answer would hold B
  // with a count of 0 and differ from the empty map.
  ASSERT_TRUE(document.scene_mut(a)->remove(only).has_value());
  EXPECT_EQ(document.component_instance_counts(), Counts{});
  document.instance_count_cache().with([](const InstanceCountMemo& memo) { EXPECT_TRUE(memo.totals.empty()); });
}

TEST(ComponentInstanceCounts, VariantsCountForTheirMain) {
  struct Case {
    const char* name;
    // Root source of V, with "{main}" standing for M's id.
    std::map<std::string, std::string> source;
    bool variant;
  };
  // The first row meets every condition for a variant; each later row breaks just one of them, so
  // a failure points at that condition.
  const std::vector<Case> cases{
      {"ref and main", {{"ref", "Size=Large"}, {"main", "{main}"}}, true},
      {"empty ref", {{"ref", ""}, {"main", "{main}"}}, false},
      {"no ref", {{"main", "{main}"}}, false},
      {"main of no scene", {{"ref", "x"}, {"main", "00000000-0000-0000-0000-000000000001"}}, false},
      {"main not hyphenated", {{"ref", "x"}, {"main", "{braced}"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document document = Document::untitled();
    const SceneId m = document.add_scene(two_d_scene("M"));
    const SceneId v = document.add_scene(two_d_scene("V"));
    const SceneId page = document.add_scene(two_d_scene("Page"));
    std::map<std::string, std::string> source = c.source;
    for (auto& [key, value] : source) {
      if (value == "{main}") value = m.to_string();
      // The braces surround the id of a scene that does exist, so only the written form can make
      // this row fail to match.
      if (value == "{braced}") value = "{" + m.to_string() + "}";
    }
    set_root_source(document, v, std::move(source));
    place(document, page, m);
    place(document, page, v);

    // The page places M once and V once. For a variant both land on M, 1 + 1 = 2; otherwise each
    // keeps its own 1.
    const Counts expected = c.variant ? Counts{{m, 2}} : Counts{{m, 1}, {v, 1}};
    EXPECT_EQ(document.component_instance_counts(), expected);
  }
}

TEST(ComponentInstanceCounts, VariantOfAVariantCountsOneStepUp) {
  Document document = Document::untitled();
  const SceneId m = document.add_scene(two_d_scene("M"));
  const SceneId v = document.add_scene(two_d_scene("V"));
  const SceneId w = document.add_scene(two_d_scene("W"));
  const SceneId page = document.add_scene(two_d_scene("Page"));
  // W points to V and V points to M, but the main is looked up once per instanced scene and not
  // followed further. The single instance of W is therefore credited to V, and M gets no entry.
  set_root_source(document, v, {{"ref", "x"}, {"main", m.to_string()}});
  set_root_source(document, w, {{"ref", "x"}, {"main", v.to_string()}});
  place(document, page, w);
  EXPECT_EQ(document.component_instance_counts(), (Counts{{v, 1}}));
}

TEST(ComponentInstanceCounts, UnknownScenesAndRepeatedIds) {
  Scene host = two_d_scene("Host");
  Scene component = two_d_scene("Component");
  const SceneId unknown = SceneId::fresh();
  add_node(host, host.root(), instance_node("Lost", unknown));
  add_node(host, host.root(), instance_node("One", component.id()));
  // A later scene with the host's id: only its instances count.
  Scene twin(host.id(), "Twin", SceneKind::TwoD, component.camera(), component.prototype_device(), component.root(),
             component.nodes());
  add_node(twin, twin.root(), instance_node("Two", component.id()));
  // Both scenes share one memo slot. The host's tally, one unknown and one component, goes in
  // first and is then replaced by the twin's two components, so the unknown scene drops to 0 and
  // is swept.
  add_node(twin, twin.root(), instance_node("Three", component.id()));
  const Document document(DocumentId::fresh(), 8, "Doc", {host, component, twin}, Styles{}, true, false, {},
                          std::nullopt, {});

  EXPECT_EQ(document.component_instance_counts(), (Counts{{component.id(), 2}}));
  // On the second call the host's tally displaces the twin's and the twin's displaces it again, so
  // the answer must come out the same although neither lookup finds its own object.
  EXPECT_EQ(document.component_instance_counts(), (Counts{{component.id(), 2}}));

  // Without the twin the host's tally stands. An instanced id needs no scene in the document to be
  // reported, so the unknown one appears with its count of 1.
  const Document lone(DocumentId::fresh(), 8, "Doc", {host, component}, Styles{}, true, false, {}, std::nullopt, {});
  EXPECT_EQ(lone.component_instance_counts(), (Counts{{unknown, 1}, {component.id(), 1}}));
}

TEST(ComponentInstanceCounts, ReadersMayAskAtOnce) {
  Document document = Document::untitled();
  const SceneId component = document.add_scene(two_d_scene("Component"));
  Counts expected;
  for (int page = 0; page < 16; ++page) {
    const SceneId id = document.add_scene(two_d_scene("Page"));
    // Page number `page` gets `page` + 1 instances, so the pages hold 1 to 16 and together 16 * 17
    // / 2 = 136. Unequal pages make a skipped or doubled tally change the sum.
    for (int i = 0; i <= page; ++i) place(document, id, component);
  }
  expected[component] = 16 * 17 / 2;

  const Document& shared = document;
  std::vector<Counts> answers(8);
  std::vector<std::thread> readers;
  for (Counts& answer : answers) {
    // Each thread writes only its own element, and `answers` has its full size before the first
    // thread starts, so the captured references stay valid until the joins.
    readers.emplace_back([&shared, &answer] {
      for (int round = 0; round < 20; ++round) answer = shared.component_instance_counts();
    });
  }
  for (std::thread& reader : readers) reader.join();
  for (const Counts& answer : answers) EXPECT_EQ(answer, expected);
  // Sixteen pages and the component make 17 scenes. All 160 calls together may count each of them
  // just once.
  EXPECT_EQ(tallies_counted(document), 17U);
}

}  // namespace
}  // namespace florn::domain

// The edit verbs against the domain work they wrap, side by side on one
// 10 000-node scene: "scalenodes" of 1 000 sibling handles without origin
// beside `Document::scale_node_commands` of the same nodes applied through
// `History::apply`; "group" of 1 000 siblings beside `layout::group::enclose`
// and the same batch applied directly. Each verb may cost at most 1.5x its
// peer. The verbs stand on the editor's parts without a window. Undo
// between iterations is outside the timing.

#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "domain/layout/group.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/command/history.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/documents/history_steps.hpp"
#include "editor_parts.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "sibling_frames.hpp"

namespace {

using namespace florn;
namespace cmd = domain::command;

// Times scaling and grouping the fixture's siblings, once as an edit sent to the verbs and once as
// commands built by hand. Each pass applies the change and then takes it back with a single undo
// while the clock is paused, so the next pass meets the same scene. The verb benchmarks work on
// the document inside `EditorParts`; the direct ones keep their own document and history.
constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
using Scene10k = bench::SiblingFrames;
using bench::kSiblings;

void undo(bench::EditorParts& editor) { (void)editor.history.apply_undo(); }

// An absent reply counts as not refused, as does any reply of another kind.
bool refused(const std::optional<protocol::Reply>& reply) {
  return reply && std::holds_alternative<protocol::Reply::Refused>(reply->value);
}

void BM_ScaleNodesVerb(benchmark::State& state) {
  Scene10k fixture;
  bench::EditorParts editor(fixture.document);
  for (auto _ : state) {
    // The empty last field leaves the origin for the verb to work out, a cost the direct version
    // does not pay because it gets its origin as a constant.
    auto reply = editor.verbs.apply_edit(protocol::Edit{protocol::Edit::ScaleNodes{fixture.siblings, 1.5F, 1.5F, {}}});
    // `SkipWithError` does not leave a range-based loop by itself, so the return is needed. It
    // also keeps the undo from running for an edit that was never made.
    if (refused(reply)) {
      state.SkipWithError(std::get<protocol::Reply::Refused>(reply->value).message.c_str());
      return;
    }
    benchmark::DoNotOptimize(reply);
    state.PauseTiming();
    undo(editor);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ScaleNodesVerb)->Unit(benchmark::kMillisecond);

void BM_ScaleNodeCommandsDirect(benchmark::State& state) {
  Scene10k fixture;
  // A copy, so applying and undoing here leave the fixture's document untouched.
  domain::Document document = fixture.document;
  cmd::History history(std::numeric_limits<std::uint64_t>::max());
  // The verb's default origin: the centre of the siblings' united boxes.
  const float origin_x = 39.0F * 50.0F * 0.5F + 20.0F;
  // The sums come to 995 and 620. They fit boxes 40 wide and high, placed 50 apart in 40 columns
  // and 25 rows starting at zero: 39 * 50 / 2 + 20 = 995. A change to the fixture's grid must be
  // carried over to both lines.
  const float origin_y = 24.0F * 50.0F * 0.5F + 20.0F;
  for (auto _ : state) {
    auto commands =
        document.scale_node_commands(fixture.page, fixture.siblings, 1.5F, 1.5F, origin_x, origin_y);
    // One batch makes one history step, which is why the single undo below takes back all the
    // nodes.
    auto applied = history.apply(document, cmd::Batch(std::move(*commands)));
    benchmark::DoNotOptimize(applied);
    state.PauseTiming();
    (void)history.undo(document);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ScaleNodeCommandsDirect)->Unit(benchmark::kMillisecond);

void BM_GroupVerb(benchmark::State& state) {
  Scene10k fixture;
  bench::EditorParts editor(fixture.document);
  for (auto _ : state) {
    auto reply = editor.verbs.apply_edit(protocol::Edit{protocol::Edit::Group{"Group", fixture.siblings}});
    if (refused(reply)) {
      state.SkipWithError(std::get<protocol::Reply::Refused>(reply->value).message.c_str());
      return;
    }
    benchmark::DoNotOptimize(reply);
    state.PauseTiming();
    undo(editor);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GroupVerb)->Unit(benchmark::kMillisecond);

void BM_GroupDirect(benchmark::State& state) {
  Scene10k fixture;
  domain::Document document = fixture.document;
  cmd::History history(std::numeric_limits<std::uint64_t>::max());
  for (auto _ : state) {
    const domain::Scene& scene = *document.scene(fixture.page);
    const auto resolved = renderer::layout::of(scene);
    std::vector<domain::layout::Item> items;
    // Items go in sibling order, so `enclosure->members[i]` further down belongs to
    // `fixture.siblings[i]`.
    for (const domain::NodeId& id : fixture.siblings) items.push_back({id, *resolved->get(id)});
    const auto enclosure = domain::layout::group::enclose(items);
    domain::Node group = renderer::scene_draw::new_node_owned_name("Group", domain::NodeData{domain::Group{}});
    group.transform.translation = {enclosure->origin_x, enclosure->origin_y, 0};
    // Copied now because the node itself is moved into the insert command, while each reparent
    // command still needs its id.
    const domain::NodeId group_id = group.id;
    std::vector<cmd::Command> steps;
    // The insert has to lead the batch, since the reparent commands after it name the new group as
    // parent.
    steps.emplace_back(cmd::InsertNode{fixture.page, scene.root(), kSiblings - 1, std::move(group)});
    for (std::size_t i = 0; i < fixture.siblings.size(); ++i) {
      const domain::Node& node = *scene.node(fixture.siblings[i]);
      // Starting from a copy of the node's transform and replacing only x and y leaves z and
      // everything else as it was.
      domain::Transform3 transform = node.transform;
      transform.translation.x = enclosure->members[i].x;
      transform.translation.y = enclosure->members[i].y;
      // Two commands per sibling, with `i` as the child index so the group keeps the siblings'
      // order. For 1000 siblings the batch holds 1 + 2 * 1000 = 2001 commands.
      steps.emplace_back(cmd::ReparentNode{fixture.page, node.id, group_id, i});
      steps.emplace_back(cmd::SetTransform{fixture.page, node.id, transform});
    }
    auto applied = history.apply(document, cmd::Batch(std::move(steps)));
    benchmark::DoNotOptimize(applied);
    state.PauseTiming();
    (void)history.undo(document);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GroupDirect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The asset tools' own result shapes, from decoded editor replies.

#include "mcp/assets/asset_replies.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "mcp/testing/json_text.hpp"

namespace florn::mcp::assets {
namespace FLORN_UNIT {

using json::Value;
using protocol::Event;
using protocol::Reply;
using testing::text_of;

// Stands in for the real node writer, so the expected texts below don't depend on how a node
// prints.
Value stub_node(const protocol::NodeView&) { return Value::string("node"); }

// Gives "none" for a reply that is not covered. No covered shape can print that text, as each of
// them is an object and starts with a brace.
std::string shaped(const Reply& reply) {
  const auto result = shaped_reply(reply, &stub_node);
  return result ? text_of(*result) : "none";
}

// The names are fixed and stand in an order that is not alphabetical, so the expected texts also
// show that the catalogue's order is kept.
Event themes(std::optional<std::string> active, std::uint64_t view) {
  return Event{Event::ThemeLibrary{view, {"Light", "Dark"}, std::move(active)}};
}

// One subpath holds each kind of segment and a second one is closed and empty, which must print
// "segments" as an empty array and not drop out.
TEST(AssetReplies, PathGeometry) {
  protocol::PathView path;
  domain::Subpath open;
  open.start = {1.5f, 2.0f};
  open.segments.push_back(domain::Segment{domain::Segment::Line{{3.0f, 4.0f}}});
  // 0.1f has no exact binary form, so its widened value prints as 0.10000000149011612 and shows
  // that the float is not rounded to a shorter decimal.
  open.segments.push_back(domain::Segment{domain::Segment::Quadratic{{0.1f, 0.0f}, {5.0f, 6.0f}}});
  open.segments.push_back(domain::Segment{domain::Segment::Cubic{{1, 1}, {2, 2}, {3, 3}}});
  domain::Subpath empty;
  empty.closed = true;
  path.subpaths = {open, empty};
  // Only one side is infinite, to check that null replaces that side alone and not the whole
  // bounds object.
  path.local_bounds = protocol::LocalBounds{0, 0, std::numeric_limits<float>::infinity(), 8};
  // A path event wins over a theme catalogue in the same reply.
  const Reply reply{Reply::State{{themes(std::nullopt, 1), Event{Event::Path{base::Shared<protocol::PathView>(path)}}}}};
  EXPECT_EQ(shaped(reply),
            R"({"localBounds":{"maxX":null,"maxY":8.0,"minX":0.0,"minY":0.0},"node":"node","subpaths":[)"
            R"({"closed":false,"segments":[{"to":{"x":3.0,"y":4.0},"type":"line"},)"
            R"({"control":{"x":0.10000000149011612,"y":0.0},"to":{"x":5.0,"y":6.0},"type":"quadratic"},)"
            R"({"control1":{"x":1.0,"y":1.0},"control2":{"x":2.0,"y":2.0},"to":{"x":3.0,"y":3.0},"type":"cubic"}],)"
            R"("start":{"x":1.5,"y":2.0}},{"closed":true,"segments":[],"start":{"x":0.0,"y":0.0}}]})");
  // With the bounds gone and no subpaths left, "localBounds" must turn to null as a whole while
  // "subpaths" stays an empty array.
  path.local_bounds.reset();
  path.subpaths.clear();
  EXPECT_EQ(shaped(Reply{Reply::State{{Event{Event::Path{base::Shared<protocol::PathView>(path)}}}}}),
            R"({"localBounds":null,"node":"node","subpaths":[]})");
}

TEST(AssetReplies, ThemeCatalogue) {
  // The largest 64-bit stamp would lose digits as a double, so it shows that "view" travels as
  // text.
  const std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(shaped(Reply{Reply::State{{themes(std::nullopt, largest)}}}),
            R"({"activeTheme":null,"names":["Light","Dark"],"view":"18446744073709551615"})");
  // Export events stand on both sides of the catalogue. The result must hold "first", which proves
  // that the search also covers events before the catalogue and stops at the first match.
  EXPECT_EQ(shaped(Reply{Reply::State{{Event{Event::ThemeExport{"first"}}, themes("Dark", 0),
                                       Event{Event::ThemeExport{"second"}}}}}),
            R"({"activeTheme":"Dark","names":["Light","Dark"],"package":"first","view":"0"})");
  // Neither a path nor a catalogue: the general reader's.
  EXPECT_EQ(shaped(Reply{Reply::State{{Event{Event::ThemeExport{"p"}}}}}), "none");
  EXPECT_EQ(shaped(Reply{Reply::Ok{}}), "none");
}

TEST(AssetReplies, IconsInstancesExportsAndReadiness) {
  // The total of 7 with no names shows that the total comes from the reply and is not counted from
  // the page.
  EXPECT_EQ(shaped(Reply{Reply::Icons{7, {}}}), R"({"names":[],"total":7})");

  protocol::SceneInstanceRow row;
  row.name = "Card";
  row.overrides = 2;
  EXPECT_EQ(shaped(Reply{Reply::SceneInstances{{row}}}),
            R"({"instances":[{"name":"Card","node":"00000000-0000-0000-0000-000000000000","overrides":2,)"
            R"("scene":"00000000-0000-0000-0000-000000000000"}]})");

  Reply::HtmlExported html;
  html.root = *protocol::RootId::from_value(3);
  html.folder = "out/site";
  html.bytes = 18446744073709551615u;
  html.warnings = {"blur"};
  EXPECT_EQ(shaped(Reply{html}),
            R"({"bytes":"18446744073709551615","contentHash":"b3-)" + std::string(64, '0') +
                R"(","diagnostics":["blur"],"kind":"htmlExported","path":"out/site","root":"3"})");

  using A = protocol::AssetReadiness;
  // Pairs one readiness alternative with the exact text of the "status" member it must produce.
  struct Case {
    decltype(A::value) status;
    std::string_view json;
  };
  const Case cases[] = {
      {A::Loading{}, R"({"kind":"loading"})"},
      {A::Ready{4, 2, 32}, R"({"kind":"ready","metadata":{"decodedBytes":"32","height":2,"pixelFormat":"rgba8-srgb-straight","width":4}})"},
      {A::Limit{protocol::LimitResource::DecoderMemory, 10, std::nullopt},
       R"({"error":{"actual":null,"kind":"limit","limit":"10","resource":"decoder-memory"},"kind":"error"})"},
      {A::CacheBudget{5, 4}, R"({"error":{"bytes":"5","kind":"cacheBudget","limit":"4"},"kind":"error"})"},
      {A::AdapterEdge{9000, 10, 8192},
       R"({"error":{"height":10,"kind":"adapterEdge","limit":8192,"width":9000},"kind":"error"})"},
      {A::Unreadable{"gone"}, R"({"error":{"kind":"unreadable","reason":"gone"},"kind":"error"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Reply::AssetStatus status;
    // The asset id is left at its default, since only "status" is compared below.
    status.readiness.value = c.status;
    const auto result = shaped_reply(Reply{status}, &stub_node);
    // Stops the test before an empty result is dereferenced on the next line.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(text_of(*result->find("status")), c.json);
  }
}

}  // namespace
}  // namespace florn::mcp::assets

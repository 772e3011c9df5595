/*
 * Checks the text form of replies in both directions: values are encoded and decoded again, short
 * or unusual texts are decoded to known values, and malformed texts must be refused. Two helpers
 * carry most of the work, one comparing a reply with its own round trip and one feeding bad texts
 * both to Reply::decode and to the decoder of the control result that wraps them. The constants
 * and helpers sit after the first two tests, which spell out their separators by hand. Most limits
 * are tested through a text that breaks one rule, often beside a valid text close to it.
 */
#include "protocol/codec/reply.hpp"

#include <string>

#include <gtest/gtest.h>

#include "protocol/control/envelope.hpp"
#include "protocol/testing/node_records.hpp"
#include "protocol/testing/wire_line.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

TEST(Reply, SimpleReplies) {
  EXPECT_EQ(Reply::decode("ok"), Reply{Reply::Ok{}});
  // Text after "ok" is ignored, while "no" must be followed by a separator: a bare "no" is not a
  // reply, and "no" with an empty reason is.
  EXPECT_EQ(Reply::decode("ok\x1fx"), Reply{Reply::Ok{}});
  EXPECT_EQ(Reply::decode("no"), std::nullopt);
  EXPECT_EQ(Reply::decode("no\x1f"), Reply::refused(""));
  // Just the first field after "no" becomes the reason. The literal is split because a hex escape
  // takes in every hex digit that follows, so "\x1fb" would be one escape and not a separator and
  // a "b".
  EXPECT_EQ(Reply::decode("no\x1f" "a\x1f" "b"), Reply::refused("a"));
  EXPECT_EQ(Reply::decode("nope"), std::nullopt);
  EXPECT_EQ(Reply::refused("request too large").encode(), "no\x1frequest too large");
  EXPECT_EQ(Reply{Reply::Ok{}}.encode(), "ok");
}

TEST(Reply, BatchedCountsItsRecords) {
  const std::string node = "0190a000-0000-7000-8000-000000000002";
  // The count is a separate literal for the same reason: its digits would otherwise join the hex
  // escape before them.
  std::string full = "batched\x1f" "256";
  for (int i = 0; i < 256; ++i) full += "\x1e" + node;
  const auto decoded = Reply::decode(full);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->encode(), full);
  EXPECT_EQ(Reply::decode("batched\x1f" "0"), Reply{Reply::Batched{}});
  // A plus sign is accepted when reading and not written back, so decoding and encoding again
  // gives the plain form "1".
  EXPECT_EQ(Reply::decode("batched\x1f+1\x1e" + node)->encode(), "batched\x1f" "1\x1e" + node);
  const std::string bad_texts[] = {"batched\x1f" "257" + full.substr(12), "batched\x1f",
                                  "batched\x1f" "2\x1e" + node, "batched\x1f" "1\x1e" + node + "\x1e" + node,
                                  "batched\x1f-1", "batchedx\x1f" "0"};
  for (const auto& bad : bad_texts) {
    SCOPED_TRACE(testing::PrintToString(bad.substr(0, 40)));
    EXPECT_EQ(Reply::decode(bad), std::nullopt);
  }
}

// Strings rather than characters, so that US + US joins them; two char values would be added as
// integers.
const std::string US = "\x1f";
const std::string RS = "\x1e";
const std::string GS = "\x1d";
const std::string kSceneA = "0190a000-0000-7000-8000-0000000000a1";
const std::string kSceneB = "0190a000-0000-7000-8000-0000000000b2";
// An asset id in text form is "b3-" and 64 hex digits; a text with 63 is among the refused project
// replies.
const std::string kHash = "b3-" + std::string(64, 'a');

// Each text inside a result envelope must give `Invalid`.
void expect_invalid(const std::vector<std::string>& texts) {
  for (const auto& text : texts) {
    // The trace shows the start of the failing text in printable form, cut to 80 characters
    // because some of the texts are very long.
    SCOPED_TRACE(testing::PrintToString(text.substr(0, 80)));
    EXPECT_EQ(Reply::decode(text), std::nullopt);
    // The second check wraps the same text in a complete result line. The envelope is sound, so
    // the decoder must report Invalid for the reply inside it and not fail on the line as a whole.
    const std::string line = wire_line({"result", "0190a000-0000-7000-8000-00000000000a",
                                        "0190a000-0000-7000-8000-00000000000b", "9"}) + US + text;
    EXPECT_EQ(decode_control_result(line), ControlResult{ControlResult::Invalid{}});
  }
}

// Compares the decoded value with the original, not two texts. A field that the writer drops or
// the reader misplaces shows up as a difference as long as the test gives it a value other than
// the default.
void expect_round_trip(const Reply& reply) {
  SCOPED_TRACE(testing::PrintToString(reply.encode().substr(0, 80)));
  EXPECT_EQ(Reply::decode(reply.encode()), reply);
}

TEST(Reply, StateHoldsEvents) {
  EXPECT_EQ(Reply::decode("state"), Reply{Reply::State{}});
  EXPECT_EQ(Reply::decode("state" + GS + "desel"), (Reply{Reply::State{{Event{Event::Deselected{}}}}}));
  // The word before the first group separator is not matched exactly: "statexyz" reads like
  // "state". The word "rootsx" below has no such freedom.
  EXPECT_EQ(Reply::decode("statexyz" + GS + "desel"), (Reply{Reply::State{{Event{Event::Deselected{}}}}}));
  const Reply nodes{Reply::State{{Event{Event::Nodes{{testing_records::full_frame()}, 1}},
                                  Event{Event::SceneActivated{2}}}}};
  expect_round_trip(nodes);
  // One unknown event spoils the whole state, even after a good one. The counts must also agree
  // with the records: "roots" with 0 followed by a record is refused.
  expect_invalid({"state" + GS + "desel" + GS + "nope", wire_line({"batched", "257"}), wire_line({"batched", ""}),
                  wire_line({"rootsx", "0"}), wire_line({"roots", "0"}) + RS + wire_line({"0", "a", "b"})});
}

TEST(Reply, ZqvReportNestsAProjectOrDiagnostics) {
  Reply::Project project;
  project.name = "Imported";
  project.scenes = 1;
  const Reply report{Reply::ZqvReport{{{"a/b", "c"}}, base::Shared<Reply>(Reply{project})}};
  expect_round_trip(report);
  const std::string json = escape_field(R"([{"path":"a","message":"b"}])");
  // Starts from text, since a nested diagnostics reply is quickest to write that way; the project
  // above covers the other kind of nested reply.
  expect_round_trip(*Reply::decode("zqvreport" + US + json + RS + wire_line({"diag", "1"})));
  // The nested reply may not be any reply at all: "ok" decodes alone but is refused here. A report
  // without a nested reply and one whose JSON does not parse fail as well.
  expect_invalid({"zqvreport" + US + json + RS + "ok", "zqvreport" + US + json, "zqvreport" + US + "x" + RS + "diag" + US + "0"});
}

TEST(Reply, DocumentListings) {
  const auto scene_a = *parse_scene_id(kSceneA);
  const auto scene_b = *parse_scene_id(kSceneB);
  // The first name contains a field separator, so this passes only if names are escaped on the way
  // out and restored on the way in.
  expect_round_trip(Reply{Reply::SceneList{scene_a, {{scene_a, true, "A\x1f", false, std::nullopt},
                                                     {scene_b, false, "B", true, scene_a}}}});
  EXPECT_EQ(Reply::decode(wire_line({"scenelist", "", "0"})), Reply{Reply::SceneList{}});
  // The record has a sixth field, "x", which the reader ignores; a scene record may be longer than
  // what is read from it.
  EXPECT_EQ(Reply::decode(wire_line({"scenelist", "", "1"}) + RS + wire_line({kSceneA, "2d", "A", "0", "", "x"})),
            (Reply{Reply::SceneList{std::nullopt, {{scene_a, false, "A", false, std::nullopt}}}}));

  Reply::Styles styles;
  styles.subject = *parse_style_id(testing_records::kStyle);
  // The text needs a name because the field iterator hands out views into it; a temporary would be
  // gone before decode_style_value reads from it.
  const std::string value_fields = wire_line({"color", "s,1,1,0,0,1"});
  FieldIter value = split_fields(value_fields, '\x1f');
  styles.rows.push_back({*styles.subject, domain::StyleKind::Color, 2, *decode_style_value(value), "Red"});
  expect_round_trip(Reply{styles});

  Reply::Recovery recovery;
  // One row has a locator and the other has none, so both forms are covered. Half a locator, a
  // root without a path or a path without a root, is among the refused texts below.
  recovery.rows.push_back({application::recovery::RecoveryId(base::Uuid::parse(kSceneA).value()),
                           PackageLocator{*RootId::from_value(3), "a/b.florn"}, 2, 10, 20, true, "Doc"});
  recovery.rows.push_back({application::recovery::RecoveryId(base::Uuid::parse(kSceneB).value()), std::nullopt, 0,
                           1, std::nullopt, false, ""});
  expect_round_trip(Reply{recovery});
  expect_round_trip(Reply{Reply::ProjectRoots{{{*RootId::from_value(2), "Work", "/home/w"}}}});
  expect_round_trip(Reply{Reply::SceneInstances{{{scene_a, *parse_node_id(testing_records::kNode), 3, "Inst"}}}});

  Reply::Project project{PackageLocator{*RootId::from_value(1), "p.florn"}, 4, "Night",
                         {domain::LibraryRef{"Icons", domain::LibrarySource{domain::LibrarySource::BuiltIn{"lucide"}}}},
                         true, false, "name" + US + "with US"};
  expect_round_trip(Reply{project});
  // None of the named sections is present, so the theme, libraries, both flags and the left-out
  // assets keep their defaults. The two empty fields are the absent locator.
  EXPECT_EQ(Reply::decode(wire_line({"project", "", "", "3", "N"})),
            (Reply{Reply::Project{std::nullopt, 3, std::nullopt, {}, false, false, "N"}}));
  // A theme section with an empty value reads the same as no theme section.
  EXPECT_EQ(std::get<Reply::Project>(Reply::decode(wire_line({"project", "activeTheme", "", "", "", "3", "N"}))->value)
                .active_theme,
            std::nullopt);
  // The first number is a total and may be larger than the names sent, here 300 against 2. It may
  // not be smaller: a total of 3 with 5 names is refused below.
  expect_round_trip(Reply{Reply::Icons{300, {"a", "b"}}});

  // A save that left assets out names them between the theme and the
  // locator; no other project reply has the section.
  const auto asset_a = *domain::AssetId::from_str("b3-" + std::string(64, 'a'));
  const auto asset_b = *domain::AssetId::from_str("b3-" + std::string(64, 'b'));
  project.left_out_assets = {asset_a, asset_b};
  expect_round_trip(Reply{project});
  Reply::Project saved{std::nullopt, 3, std::nullopt, {}, false, false, "N", {asset_a}};
  // Pins the exact text, which a round trip cannot do: a change made alike in the writer and the
  // reader would pass the round trip and fail here. The text below leaves out the sections holding
  // defaults and must still decode to the same value.
  EXPECT_EQ(Reply{saved}.encode(), wire_line({"project", "pixelGrid", "0", "0", "libraries", "[]", "leftOutAssets",
                                              "1", asset_a.to_string(), "", "", "3", "N"}));
  EXPECT_EQ(Reply::decode(wire_line({"project", "leftOutAssets", "1", asset_a.to_string(), "", "", "3", "N"})),
            Reply{saved});

  std::string styles_4097 = wire_line({"styles", "", "4097"});
  // The stated count, 201, matches the names added and lies under the total of 500, so the number
  // of names itself is what gets this refused.
  std::string icons_201 = wire_line({"icons", "500", "201"});
  for (int i = 0; i < 201; ++i) icons_201 += US + "x";
  const std::string style_row = RS + wire_line({testing_records::kStyle, "strokeColor", "1", "color", "s,1,1,0,0,1", "S"});
  // A scene list is refused if the scene in its header is not among the rows, or if a scene
  // appears twice. A left-out section must name at least one asset, so a count of 0 is refused,
  // and a count of 2 with one id makes the empty locator field count as an id and fail.
  expect_invalid({
      wire_line({"scenelist", kSceneA, "0"}),
      wire_line({"scenelist", kSceneA, "1"}) + RS + wire_line({kSceneB, "2d", "B"}),
      wire_line({"scenelist", kSceneA, "2"}) + RS + wire_line({kSceneA, "2d", "B"}) + RS + wire_line({kSceneA, "2d", "C"}),
      wire_line({"scenelist", "", "1"}) + RS + wire_line({kSceneA, "2d", "A", "1"}),
      wire_line({"styles", "", "1"}) + style_row,
      wire_line({"styles", "", "1"}) + RS + wire_line({testing_records::kStyle, "text", "1", "color", "s,1,1,0,0,1", "S"}),
      styles_4097,
      wire_line({"recovery", "1"}) + RS + wire_line({kSceneA, "3", "", "1", "2", "", "0", "n"}),
      wire_line({"recovery", "1"}) + RS + wire_line({kSceneA, "", "a", "1", "2", "", "0", "n"}),
      icons_201,
      wire_line({"icons", "3", "5", "a", "b", "c", "d", "e"}),
      wire_line({"project", "", "", "3"}),
      wire_line({"project", "leftOutAssets", "0", "", "", "3", "N"}),
      wire_line({"project", "leftOutAssets", "2", "b3-" + std::string(64, 'a'), "", "", "3", "N"}),
      wire_line({"project", "leftOutAssets", "1", "b3-" + std::string(63, 'a'), "", "", "3", "N"}),
      wire_line({"project", "libraries", escape_field(R"([{"name":"X","source":{"type":"builtIn","value":"other"}}])"), "", "", "3", "N"}),
  });
}

TEST(Reply, ReportsAndExportResults) {
  CapabilityReport caps;
  // Fills the first and the last list, so a piece lost or shifted between them would be noticed.
  caps.lists[0] = {"frame", "path"};
  caps.lists[39] = {"canvas"};
  caps.limits = {{"nodes", 100000}, {"depth", 64}};
  expect_round_trip(Reply{Reply::Capabilities{base::Shared<CapabilityReport>(caps)}});
  // Forty separators make 40 pieces after the word, one short of the 40 lists plus limits. Adding
  // one more gives a valid report in which everything is empty.
  std::string caps40 = "caps";
  for (int i = 0; i < 40; ++i) caps40 += RS;
  EXPECT_TRUE(Reply::decode(caps40 + RS));

  const Reply::Diagnostics diagnostics{true, {{*parse_scene_id(kSceneA), *parse_node_id(testing_records::kNode),
                                               DiagnosticReason::SvgStrokePaintServer}}};
  expect_round_trip(Reply{diagnostics});
  EXPECT_EQ(Reply::decode(wire_line({"diag", "1"})), (Reply{Reply::Diagnostics{true, {}}}));

  CaptureReport capture = CaptureReport::framed();
  expect_round_trip(Reply{Reply::Shot{"/tmp/shot.bmp", 640, 480, capture}});

  using R = AssetReadiness;
  const auto asset = *domain::AssetId::from_str(kHash);
  // Goes through every alternative the writer handles. Limit comes twice, with and without an
  // actual value, and the unreadable message holds a separator to test its escaping.
  for (const R& readiness : {R{R::Unloaded{}}, R{R::Loading{}}, R{R::Ready{3, 4, 48}}, R{R::Missing{}},
                             R{R::Unreadable{"bad\x1f"}}, R{R::Corrupt{asset}}, R{R::Unsupported{"u"}},
                             R{R::Invalid{"i"}}, R{R::Limit{LimitResource::Pixels, 33554432, std::nullopt}},
                             R{R::Limit{LimitResource::DecodeTime, 1, 2}}, R{R::CacheBudget{5, 4}},
                             R{R::AdapterEdge{9000, 10, 8192}}}) {
    expect_round_trip(Reply{Reply::AssetStatus{asset, readiness}});
  }
  EXPECT_EQ(Reply::decode(wire_line({"assetstatus", kHash, "error", "limit", "pixels", "33554432", ""})),
            (Reply{Reply::AssetStatus{asset, R{R::Limit{LimitResource::Pixels, 33554432, std::nullopt}}}}));
  expect_round_trip(Reply{Reply::Exported{{*RootId::from_value(2), "out/a.png"}, 10, 20, 300, asset}});
  expect_round_trip(Reply{Reply::HtmlExported{*RootId::from_value(2), "site", 30, asset, {"blend", "mesh"}}});

  CaptureReport narrow = capture;
  // This surface has the bounds 0, 0, 0, 10. The report can still be encoded, but the reader must
  // refuse the result.
  narrow.surfaces.push_back({SurfaceKind::TopBar, {0, 0, 0, 10}});
  // Two more separators make 42 pieces, one too many, so the piece count is tested on both sides
  // of 41.
  std::string caps41 = caps40 + RS + RS;
  std::string caps_odd = caps40 + "a" + US + "1" + US + "b";
  std::string caps_x = caps40 + "a" + US + "x";
  // The other texts each miss by little: a flag of "2", a reason with a capital letter, a
  // shortened pixel format, an empty field after "loading", and a root of 0.
  expect_invalid({
      caps40, caps41, caps_odd, caps_x,
      wire_line({"diag", "2"}),
      wire_line({"diag", "0"}) + RS + wire_line({kSceneA, testing_records::kNode, "Clipped away"}),
      Reply{Reply::Shot{"/tmp/shot.bmp", 640, 480, narrow}}.encode(),
      wire_line({"assetstatus", kHash, "ready", "1", "1", "4", "rgba8-srgb"}),
      wire_line({"assetstatus", kHash, "loading", ""}),
      wire_line({"exported", "2", "out/a.PNG", "1", "1", "1", kHash}),
      wire_line({"exported", "0", "out/a.png", "1", "1", "1", kHash}),
      wire_line({"htmlexported", "2", "/abs", "1", kHash, "[]"}),
  });
}

TEST(Reply, AgentPrompts) {
  // Exactly 4096 bytes must be accepted; the first refused text below adds a single "p".
  const std::string prompt(4096, 'p');
  const auto read = Reply::decode(wire_line({"agentprompt", "1", prompt, ""}));
  ASSERT_TRUE(read);
  // Number 0 with an empty prompt equals the default value, so this is how an agent prompt with no
  // content travels.
  EXPECT_EQ(Reply::decode(wire_line({"agentprompt", "0", "", ""})), (Reply{Reply::AgentPrompt{}}));

  Reply::AgentPrompt full;
  // Sets every optional part at once, which checks that the reader peels them off in the reverse
  // of the order in which they are written.
  full.number = 3;
  full.prompt = "make it \x1f blue";
  full.second = "s";
  full.selection = PromptSelection{*parse_scene_id(kSceneA), {{*parse_node_id(testing_records::kNode), "a=b"}}};
  full.resolved = ResolvedAgentContext{true, false, {{*parse_node_id(testing_records::kNode), "N", true}}, {}};
  full.skill = "review-2";
  full.run = AgentRun{2, 3, AgentRunMode::Split, "open-ai", "gpt-5.1/mini_x"};
  expect_round_trip(Reply{full});
  // A label keeps its own "=".
  EXPECT_NE(Reply{full}.encode().find(testing_records::kNode + "=a=b"), std::string::npos);

  const std::string node_label = testing_records::kNode + "=x";
  // The first run text puts the run before the skill, which is refused though both are well
  // formed. The others cover an agent above its count, a count of 5, an unknown mode, a space or
  // nothing as provider, a dot in a skill name, a scene without nodes, a node without "=" and a
  // repeated node.
  expect_invalid({
      wire_line({"agentprompt", "1", prompt + "p", ""}),
      wire_line({"agentprompt", "0", "x", ""}),
      wire_line({"agentprompt", "1", "x", "", "run=1=1=side=a=b", "skill=x"}),
      wire_line({"agentprompt", "1", "x", "", "run=4=3=side=a=b"}),
      wire_line({"agentprompt", "1", "x", "", "run=1=5=side=a=b"}),
      wire_line({"agentprompt", "1", "x", "", "run=1=1=top=a=b"}),
      wire_line({"agentprompt", "1", "x", "", "run=1=1=side=a b=b"}),
      wire_line({"agentprompt", "1", "x", "", "run=1=1=side==b"}),
      wire_line({"agentprompt", "0", "", "", "run=1=1=side=a=b"}),
      wire_line({"agentprompt", "1", "x", "", "skill=a.b"}),
      wire_line({"agentprompt", "1", "x", "", kSceneA}),
      // Scene ids are only read hyphenated.
      wire_line({"agentprompt", "1", "x", "", "0190a000000070008000000000000002", node_label}),
      wire_line({"agentprompt", "1", "x", "", kSceneA, testing_records::kNode}),
      wire_line({"agentprompt", "1", "x", "", kSceneA, node_label, node_label}),
  });
}

TEST(Reply, CommentsAndPrototypeSettings) {
  // An empty JSON array is a valid, empty set of threads, while an empty object is refused below.
  EXPECT_EQ(Reply::decode("comments" + US + "[]"), Reply{Reply::Comments{}});
  PrototypeSettings settings;
  settings.scene = *parse_scene_id(kSceneA);
  settings.nodes.push_back({*parse_node_id(testing_records::kNode), {}, domain::FrameScrollBehaviour{}});
  expect_round_trip(Reply{Reply::PrototypeSettings{base::Shared<PrototypeSettings>(settings)}});
  expect_invalid({"comments" + US + "{}", "prototypesettings" + US + "{}"});
}

TEST(Reply, PrototypePlayback) {
  const std::string session = "0190a000-0000-7000-8000-0000000000c3";
  const auto node = *parse_node_id(testing_records::kNode);
  const PrototypeScreen screen{PrototypeScreen::Scene{*parse_scene_id(kSceneA)}};
  const PrototypeScreen frame{PrototypeScreen::Artboard{*parse_scene_id(kSceneA), node}};
  // Uses every kind of record, with the current screen and the back stack holding different
  // screens, so records read in the wrong order would not compare equal. The scroll offset
  // 16777215 is just inside the limit.
  PrototypeRunning running;
  running.current = frame;
  running.back_stack = {screen, frame};
  running.overlays = {node};
  running.scrolls = {{node, {16777215, -3}}};
  running.elapsed_ms = 1200;
  running.pressed = node;
  running.transition = ActiveTransition{{300, domain::Easing::EaseIn, domain::TransitionKind::Dissolve,
                                         domain::TransitionDirection::Left},
                                        screen};
  PrototypeSnapshot snapshot{base::Uuid::parse(session).value(), 4, running};
  const Reply reply{Reply::Prototype{base::Shared<PrototypeSnapshot>(snapshot)}};
  expect_round_trip(reply);
  // Dissolve to the left leaves out kind and direction.
  const std::string header = reply.encode().substr(0, reply.encode().find(RS));
  // The header has to end with duration, easing, an empty hovered field and the pressed node; a
  // kind or direction written after them would break the match.
  EXPECT_TRUE(header.ends_with(wire_line({"300", "ease in", "", testing_records::kNode}))) << header;
  // The earlier reply was built from a copy of the snapshot, so changing it here affects just the
  // next one.
  snapshot.running->transition->transition.kind = domain::TransitionKind::Push;
  snapshot.running->transition->transition.direction = domain::TransitionDirection::Up;
  const Reply push{Reply::Prototype{base::Shared<PrototypeSnapshot>(snapshot)}};
  expect_round_trip(push);
  const std::string push_text = push.encode();
  // The record separator at the end of the search text shows that kind and direction are the last
  // two header fields.
  EXPECT_NE(push_text.find(US + "push" + US + "up" + RS), std::string::npos);

  const std::string stopped = wire_line({"prototype", session, "4", "stopped"});
  expect_round_trip(*Reply::decode(stopped));
  const std::string scene_record = RS + wire_line({"scene", kSceneA});
  // Announces one scroll. Four US are added after it in the texts below, giving empty duration,
  // easing, hovered and pressed fields.
  const std::string running_head = wire_line({"prototype", session, "4", "running", "0", "0", "1", "0"});
  const std::string scroll = RS + wire_line({testing_records::kNode, "1", "2"});
  // In the text with two scrolls the count is right, 1 + 2 = 3 records, so it is the repeated node
  // that gets it refused. The last text promises 2 back screens and needs 3 records but has 2.
  expect_invalid({
      stopped + RS,
      wire_line({"prototype", session, "4", "running", "0", "0", "0", "0", "300", "", "", ""}) + scene_record,
      wire_line({"prototype", session, "4", "running", "0", "0", "0", "0", "", "linear", "", ""}) + scene_record,
      running_head + US + US + US + US + scene_record + RS + wire_line({testing_records::kNode, "16777216", "0"}),
      wire_line({"prototype", session, "4", "running", "0", "0", "2", "0", "", "", "", ""}) + scene_record + scroll +
          scroll,
      wire_line({"prototype", session, "4", "running", "2", "0", "0", "0", "", "", "", ""}) + scene_record +
          scene_record,
  });
  // The same text as the refused one with 16777216, lowered by one, shows that the limit and
  // nothing else caused the refusal.
  EXPECT_TRUE(Reply::decode(running_head + US + US + US + US + scene_record +
                            RS + wire_line({testing_records::kNode, "16777215", "0"})));
}

}  // namespace FLORN_UNIT
}  // namespace florn::protocol

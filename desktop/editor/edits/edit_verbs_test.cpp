#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "domain/geometry/path.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "editor/testing/session_testing.hpp"
#include "editor/edits/edit_outcome.hpp"
#include "editor/bands/tooltip_search.hpp"
#include "editor/edits/node_scaling.hpp"
#include "editor/edits/testing/edit_verbs_rig.hpp"
#include "editor/edits/testing/verbs_page.hpp"
#include "editor/documents/node_description.hpp"
#include "infrastructure/format/document_json.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using protocol::Edit;
using protocol::Reply;
using renderer::window::EditVerbsRig;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

// The document the tests start from (edits/testing/verbs_page.hpp).
using Page = renderer::window::testing::VerbsPage;
using renderer::window::testing::path_node;
using renderer::window::testing::square;

// The edit verbs over that document, without a window (edit_verbs_rig.hpp).
struct Verbs : Page {
  Verbs() : rig(std::move(staged)) {}

  std::string text_of() const {
    auto value = infrastructure::format::document_to_json_value(rig.session().document());
    EXPECT_TRUE(value.has_value());
    return value ? json::to_text(*value) : std::string();
  }
  const domain::Scene& scene() const { return *rig.session().document().scene(page); }
  const domain::Node* node(const domain::NodeId& id) const { return scene().node(id); }
  Reply apply(Edit edit) { return rig.apply(std::move(edit)); }
  Reply attach_lucide() {
    return apply(Edit::AttachLibrary{domain::LibraryRef{"Lucide", domain::LibrarySource{
                                                                      domain::LibrarySource::BuiltIn{"lucide"}}}});
  }

  // A scene instance of "Other" under the root, and a frame "Inside" in
  // "Other"; made by `add_instance`.
  void add_instance() {
    instance = made_by_reply(apply(Edit::NewInstance{other, std::nullopt, kEnd, 0, 0, 50, 50, ""}));
    domain::Node frame =
        renderer::scene_draw::new_node_owned_name("Inside", domain::NodeData{domain::Frame::with_size(5, 5)});
    inside = frame.id;
    (void)rig.document.apply_command(domain::command::InsertNode{other, other_root, kEnd, std::move(frame)});
  }
  static domain::NodeId made_by_reply(const Reply& reply) {
    const std::vector<domain::NodeId> made = renderer::window::reported_nodes(reply);
    return made.empty() ? domain::NodeId{} : made.front();
  }

  EditVerbsRig rig;
};

std::string refusal_of(const Reply& reply) {
  const auto* refused = std::get_if<Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : std::string();
}

// ------------------------------------------------------------ the table

struct Row {
  std::string name;
  std::function<Edit(Verbs&)> edit;
  // Empty: accepted. Otherwise the whole refusal.
  std::function<std::string(const Verbs&)> refusal = [](const Verbs&) { return std::string(); };
  // Undo steps an accepted edit adds (0 where nothing changes).
  std::size_t steps = 1;
  // Runs before the edit, its own steps not counted.
  std::function<void(Verbs&)> setup = [](Verbs&) {};
};

std::string text_of_length(std::size_t chars) {
  std::string out;
  for (std::size_t i = 0; i < chars; ++i) out += "\xc3\xa9";  // é
  return out;
}

std::vector<domain::Subpath> squares(std::size_t count, std::size_t sides) {
  std::vector<domain::Subpath> out;
  for (std::size_t i = 0; i < count; ++i) {
    domain::Subpath s;
    s.start = {0, 0};
    for (std::size_t k = 0; k < sides; ++k) {
      s.segments.push_back(domain::Segment{domain::Segment::Line{{static_cast<float>(k + 1), 0}}});
    }
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<Row> rows() {
  using F = Verbs;
  const auto fixed = [](std::string text) { return [text](const F&) { return text; }; };
  const auto named = [](std::string pattern, domain::NodeId F::*member) {
    return [pattern, member](const F& f) { return fmt::format(fmt::runtime(pattern), f.*member); };
  };
  domain::Interaction interaction;
  interaction.action = domain::Action{domain::Action::CloseOverlay{}};
  std::vector<Row> out;
  // ------------------------------------------------------- own verbs
  out.push_back({"new scene of 256 wide characters", [](F&) { return Edit::NewScene{1, text_of_length(256)}; }});
  out.push_back({"new scene of 257 characters", [](F&) { return Edit::NewScene{1, text_of_length(257)}; },
                 fixed("a scene name may contain at most 256 characters")});
  out.push_back({"rename scene", [](F& f) { return Edit::RenameScene{f.other, "Renamed"}; }});
  out.push_back({"erase scene", [](F& f) { return Edit::EraseScene{f.other}; }});
  out.push_back({"new style", [](F&) {
                   return Edit::NewStyle{domain::StyleValue{domain::StyleValue::Effect{}}, "Shadow"};
                 }});
  out.push_back({"set style", [](F& f) {
                   return Edit::SetStyle{f.colour_style,
                                         domain::StyleValue{domain::StyleValue::Color{domain::Paint::one({0, 1, 0, 1})}}};
                 }});
  out.push_back({"rename style", [](F& f) { return Edit::RenameStyle{f.colour_style, "Green"}; }});
  out.push_back({"erase an unused style", [](F& f) { return Edit::EraseStyle{f.colour_style}; }});
  out.push_back({"erase a style one node names", [](F& f) { return Edit::EraseStyle{f.colour_style}; },
                 [](const F& f) {
                   return fmt::format(
                       "style {} is still named by 1 node(s); detach each of them first, or point them at another "
                       "style",
                       f.colour_style);
                 },
                 1, [](F& f) { (void)f.apply(Edit::SetNodeStyle{f.a, f.colour_style}); }});
  out.push_back({"grid change", [](F& f) {
                   return Edit::DocumentGrid{!f.rig.session().document().pixel_grid(), std::nullopt};
                 }});
  out.push_back({"grid as it is",
                 [](F& f) {
                   return Edit::DocumentGrid{f.rig.session().document().pixel_grid(),
                                             f.rig.session().document().snap_to_pixel()};
                 },
                 fixed(""), 0});
  out.push_back({"grid without a flag", [](F&) { return Edit::DocumentGrid{}; },
                 fixed("set_document_grid requires pixel_grid or snap_to_pixel")});
  out.push_back({"undo with an empty history", [](F&) { return Edit::Undo{}; }, fixed("there is nothing to undo")});
  out.push_back({"redo with nothing undone", [](F&) { return Edit::Redo{}; }, fixed("there is nothing to redo")});
  out.push_back({"attach a library", [](F&) {
                   return Edit::AttachLibrary{domain::LibraryRef{
                       "Lucide", domain::LibrarySource{domain::LibrarySource::BuiltIn{"lucide"}}}};
                 }});
  out.push_back({"append an interaction", [interaction](F& f) { return Edit::AddInteraction{f.a, 0, interaction}; }});
  out.push_back({"interaction past the end", [interaction](F& f) { return Edit::AddInteraction{f.a, 1, interaction}; },
                 fixed("interaction index 1 is past the end of 0 rows")});
  out.push_back({"interaction on the root", [interaction](F& f) { return Edit::AddInteraction{f.root, 0, interaction}; },
                 fixed("the scene root cannot carry interactions")});
  out.push_back({"remove a missing interaction", [](F& f) { return Edit::RemoveInteraction{f.a, 0}; },
                 fixed("no interaction at index 0; the node has 0 rows")});
  // ---------------------------------------------------------- scaling
  out.push_back({"scale two nodes about their centre", [](F& f) { return Edit::ScaleNodes{{f.a, f.b, f.a}, 2, 2, {}}; }});
  out.push_back({"scale a group and its member", [](F& f) {
                   return Edit::ScaleNodes{{f.group, f.member}, 0.5F, 0.5F, {}};
                 }});
  out.push_back({"scale nothing", [](F&) { return Edit::ScaleNodes{{}, 2, 2, {}}; },
                 fixed("scale_nodes requires handles")});
  out.push_back({"scale a missing node about a point", [](F&) {
                   return Edit::ScaleNodes{{domain::NodeId::fresh()}, 2, 2, base::Vec2{0, 0}};
                 },
                 [](const F&) { return std::string("no node "); }});
  // ------------------------------------------------------- executor
  out.push_back({"rename", [](F& f) { return Edit::Rename{f.a, "Renamed"}; }});
  out.push_back({"opacity", [](F& f) { return Edit::Opacity{f.a, 0.5F}; }});
  out.push_back({"hide", [](F& f) { return Edit::Visible{f.a, false}; }});
  out.push_back({"lock", [](F& f) { return Edit::Locked{f.a, true}; }});
  out.push_back({"fill colours", [](F& f) { return Edit::Fill{f.a, {{0, 1, 0, 1}}}; }});
  out.push_back({"nine export settings", [](F& f) {
                   return Edit::NodeExports{f.a, std::vector<domain::ExportSetting>(9)};
                 },
                 fixed("a node carries at most 8 export settings, each with a scale above zero and at most 16, and "
                       "a suffix of at most 32 characters that are legal in a file name")});
  out.push_back({"export scale 16.5", [](F& f) {
                   domain::ExportSetting setting;
                   setting.scale = 16.5F;
                   return Edit::NodeExports{f.a, {setting}};
                 },
                 fixed("a node carries at most 8 export settings, each with a scale above zero and at most 16, and "
                       "a suffix of at most 32 characters that are legal in a file name")});
  out.push_back({"a 33-character export suffix", [](F& f) {
                   domain::ExportSetting setting;
                   setting.suffix = std::string(33, 'x');
                   return Edit::NodeExports{f.a, {setting}};
                 },
                 fixed("a node carries at most 8 export settings, each with a scale above zero and at most 16, and "
                       "a suffix of at most 32 characters that are legal in a file name")});
  out.push_back({"eight export settings at the limits", [](F& f) {
                   domain::ExportSetting setting;
                   setting.scale = 16;
                   setting.suffix = std::string(32, 'x');
                   return Edit::NodeExports{f.a, std::vector<domain::ExportSetting>(8, setting)};
                 }});
  // ------------------------------------------------------- booleans
  out.push_back({"union", [](F& f) { return Edit::Boolean{domain::PathOp::Union, {f.a, f.b}, ""}; }});
  out.push_back({"seventeen operands", [](F& f) {
                   return Edit::Boolean{domain::PathOp::Union, std::vector<domain::NodeId>(17, f.a), ""};
                 },
                 fixed("a boolean operation takes between 2 and 16 paths; 17 were named")});
  out.push_back({"an operand twice", [](F& f) { return Edit::Boolean{domain::PathOp::Union, {f.a, f.b, f.a}, ""}; },
                 named("node {} was named twice; each operand may appear once", &F::a)});
  out.push_back({"a frame operand", [](F& f) { return Edit::Boolean{domain::PathOp::Union, {f.a, f.card}, ""}; },
                 named("node {} is not a path", &F::card)});
  out.push_back({"disjoint intersection", [](F& f) { return Edit::Boolean{domain::PathOp::Intersect, {f.a, f.c}, ""}; },
                 fixed("the result region is empty; there is no geometry to store")});
  out.push_back({"different parents", [](F& f) { return Edit::Boolean{domain::PathOp::Union, {f.a, f.inner}, ""}; },
                 fixed("the paths have different parents; move them under one parent first")});
  // --------------------------------------------------------- points
  out.push_back({"move a point", [](F& f) { return Edit::PathPoint{f.a, 0, 1, 60, 0}; }});
  out.push_back({"point edit of a frame", [](F& f) { return Edit::PathPoint{f.card, 0, 1, 60, 0}; },
                 named("node {} is not a path, so it has no points to edit", &F::card)});
  out.push_back({"a point past 1024 segments", [](F& f) { return Edit::InsertPathPoint{f.a, 0, 0, 0.5F}; },
                 named("path {} would hold 1 contours and 1025 segments, past the 64 and 1024 a path may carry", &F::a),
                 1, [](F& f) {
                   (void)f.rig.document.apply_command(
                       domain::command::SetPathGeometry{f.page, f.a, squares(1, 1024)});
                 }});
  // ------------------------------------------------------- creation
  out.push_back({"new frame", [](F&) { return Edit::NewFrame{std::nullopt, 1, 2, 30, 40, ""}; }});
  out.push_back({"new note", [](F&) { return Edit::NewNote{std::nullopt, domain::NoteKind::Comment, 1, 2, "hi"}; }});
  out.push_back({"new text", [](F& f) { return Edit::NewText{f.card, 1, 2, 16, ""}; }});
  out.push_back({"new group", [](F&) { return Edit::NewGroup{std::nullopt, 0, 3, 4, ""}; }});
  out.push_back({"new ellipse 0 by 0", [](F&) {
                   return Edit::NewShape{std::nullopt, domain::Shape{domain::Shape::Ellipse{}}, 0, 0, 0, 0, ""};
                 }});
  out.push_back({"new star 10 by 0", [](F&) {
                   return Edit::NewShape{std::nullopt, domain::Shape{domain::Shape::Star{}}, 0, 0, 10, 0, ""};
                 },
                 fixed("shape width and height must be positive")});
  out.push_back({"new line 10 by 0", [](F&) {
                   return Edit::NewShape{std::nullopt, domain::Shape{domain::Shape::Line{}}, 0, 0, 10, 0, ""};
                 }});
  out.push_back({"new path of 64 subpaths and 1024 segments", [](F&) {
                   return Edit::NewPath{std::nullopt, kEnd, 0, 0, domain::Rgba{1, 1, 1, 1}, std::nullopt,
                                        squares(64, 16), ""};
                 }});
  out.push_back({"new path of 65 subpaths", [](F&) {
                   return Edit::NewPath{std::nullopt, kEnd, 0, 0, std::nullopt, std::nullopt, squares(65, 1), ""};
                 },
                 fixed("the path authoring request is out of bounds")});
  out.push_back({"new path with fill alpha 1.5", [](F&) {
                   return Edit::NewPath{std::nullopt, kEnd, 0, 0, domain::Rgba{1, 1, 1, 1.5F}, std::nullopt,
                                        squares(1, 1), ""};
                 },
                 fixed("the path authoring request is out of bounds")});
  out.push_back({"icon before the library", [](F&) {
                   Edit::NewIcon icon;
                   icon.icon = "house";
                   icon.size = 24;
                   return icon;
                 },
                 fixed("attach the Lucide icons library first (attach_library)")});
  out.push_back({"icon too large", [](F&) {
                   Edit::NewIcon icon;
                   icon.icon = "house";
                   icon.size = 10000.5F;
                   return icon;
                 },
                 fixed("icon size must be above zero and at most 10000"), 1,
                 [](F& f) { (void)f.attach_lucide(); }});
  out.push_back({"icon at 10000", [](F&) {
                   Edit::NewIcon icon;
                   icon.icon = "house";
                   icon.size = 10000;
                   return icon;
                 },
                 fixed(""), 1, [](F& f) { (void)f.attach_lucide(); }});
  // ------------------------------------------- align, group, place
  out.push_back({"align two nodes left", [](F& f) { return Edit::Align{domain::Align::Right, {f.a, f.b}}; }});
  out.push_back({"align nodes already aligned", [](F& f) { return Edit::Align{domain::Align::Top, {f.a, f.a}}; },
                 fixed(""), 0});
  out.push_back({"align one node at the root", [](F& f) { return Edit::Align{domain::Align::Left, {f.a}}; },
                 named("node {} is at the scene root; one node aligns within its parent, and the canvas has no edges",
                       &F::a)});
  out.push_back({"align one node in its frame", [](F& f) { return Edit::Align{domain::Align::Right, {f.inner}}; }});
  out.push_back({"distribute across parents", [](F& f) {
                   return Edit::Distribute{domain::Distribute::Horizontally, {f.a, f.inner, f.b}};
                 },
                 fixed("every node in a distribution must share one parent; these boxes are measured against "
                       "different origins")});
  out.push_back({"align nothing", [](F&) { return Edit::Align{domain::Align::Left, {}}; },
                 fixed("an alignment names no nodes")});
  out.push_back({"group two paths", [](F& f) { return Edit::Group{"", {f.b, f.a}}; }});
  out.push_back({"group a node twice", [](F& f) { return Edit::Group{"", {f.a, f.a}}; },
                 named("node {} is named twice; a node can only be in one group", &F::a)});
  out.push_back({"ungroup", [](F& f) { return Edit::Ungroup{f.group}; }});
  out.push_back({"ungroup a frame", [](F& f) { return Edit::Ungroup{f.card}; },
                 named("node {} is a frame and not a group; only a group can be taken away", &F::card)});
  out.push_back({"move", [](F& f) { return Edit::Move{f.a, 7, 8}; }});
  out.push_back({"rotate", [](F& f) { return Edit::Rotate{f.a, 90}; }});
  out.push_back({"scale", [](F& f) { return Edit::Scale{f.a, 2, 3}; }});
  out.push_back({"resize", [](F& f) { return Edit::Resize{f.card, 50, 60}; }});
  out.push_back({"resize a hug width", [](F& f) { return Edit::Resize{f.card, 50, 60}; },
                 named("node {}'s width is hug and comes from the layout; set it to fixed sizing first", &F::card), 1,
                 [](F& f) {
                   domain::Sizing sizing;
                   sizing.width.mode = domain::SizingMode::Hug;
                   (void)f.apply(Edit::Sizing{f.card, sizing});
                 }});
  out.push_back({"resize to zero", [](F& f) { return Edit::Resize{f.card, 0, 60}; },
                 fixed("resize width and height must be positive and below 1000000")});
  out.push_back({"restack the last child forward", [](F& f) { return Edit::Restack{f.text, domain::ZOrder::Forward}; },
                 fixed(""), 0});
  out.push_back({"restack to the back", [](F& f) { return Edit::Restack{f.text, domain::ZOrder::Back}; }});
  out.push_back({"adopt", [](F& f) { return Edit::Adopt{f.a, f.card, 0}; }});
  out.push_back({"auto layout", [](F& f) { return Edit::AutoLayout{f.card, domain::AutoLayout{}}; }});
  // ---------------------------------------- clipboard and instances
  out.push_back({"copy", [](F& f) { return Edit::Copy{f.a}; }, fixed(""), 0});
  out.push_back({"copy the root", [](F& f) { return Edit::Copy{f.root}; },
                 fixed("the scene root cannot be copied; copy the nodes under it")});
  out.push_back({"paste before a copy", [](F&) { return Edit::Paste{std::nullopt, kEnd}; },
                 fixed("nothing has been copied; copy_node names what a paste inserts")});
  out.push_back({"paste", [](F&) { return Edit::Paste{std::nullopt, kEnd}; }, fixed(""), 1,
                 [](F& f) { (void)f.apply(Edit::Copy{f.card}); }});
  out.push_back({"duplicate", [](F& f) { return Edit::Duplicate{f.card}; }});
  out.push_back({"erase", [](F& f) { return Edit::Erase{f.card}; }});
  out.push_back({"colour style without a slot", [](F& f) { return Edit::SetNodeStyle{f.text, f.colour_style}; }});
  out.push_back({"text style in the fill slot", [](F& f) {
                   return Edit::SetNodeStyleSlot{f.a, f.text_style, domain::StyleKind::Color};
                 },
                 [](const F& f) {
                   return fmt::format("node {} cannot wear a text style ({}) in its fill slot", f.a, f.text_style);
                 }});
  out.push_back({"clear a node style", [](F& f) { return Edit::ClearNodeStyle{f.a, domain::StyleKind::Color}; }, fixed(""),
                 1, [](F& f) { (void)f.apply(Edit::SetNodeStyle{f.a, f.colour_style}); }});
  out.push_back({"three override steps", [](F& f) {
                   return Edit::SetOverride{f.a, {f.a, f.b, f.c}, domain::OverrideValue{}};
                 },
                 named("node {} is a path and draws no scene; only a scene instance carries overrides", &F::a)});
  // ----------------------------------------------- further refusals
  out.push_back({"a batch holding scalenodes", [](F& f) {
                   return Edit::Batch{{Edit{Edit::Rename{f.a, "x"}}, Edit{Edit::ScaleNodes{{f.a}, 2, 2, {}}}}};
                 },
                 fixed("scalenodes cannot travel inside a batch; send it on its own")});
  out.push_back({"export scale 0", [](F& f) {
                   domain::ExportSetting setting;
                   setting.scale = 0;
                   return Edit::NodeExports{f.a, {setting}};
                 },
                 fixed("a node carries at most 8 export settings, each with a scale above zero and at most 16, and "
                       "a suffix of at most 32 characters that are legal in a file name")});
  out.push_back({"sixteen operands", [](F& f) { return Edit::Boolean{domain::PathOp::Union, f.operands, ""}; },
                 fixed(""), 1, [](F& f) {
                   f.operands = {f.a, f.b};
                   for (int i = 0; i < 14; ++i) {
                     f.operands.push_back(F::made_by_reply(f.apply(
                         Edit::NewPath{std::nullopt, kEnd, 10, 10, domain::Rgba{1, 1, 1, 1}, std::nullopt,
                                       {square(0, 0, 30)}, ""})));
                   }
                 }});
  out.push_back({"three override steps on an instance", [](F& f) {
                   return Edit::SetOverride{f.instance, {f.inside, f.inside, f.inside}, domain::OverrideValue{}};
                 },
                 fixed("an override path may name at most 2 nodes, and 3 were given; the renderer composites 2 "
                       "levels of nesting, so a deeper override would change a node that reaches no canvas"),
                 1, [](F& f) { f.add_instance(); }});
  out.push_back({"no override step", [](F& f) { return Edit::SetOverride{f.instance, {}, domain::OverrideValue{}}; },
                 fixed("name at least one node; an override path is instance handles inside the main, outermost "
                       "first, with the node being overridden last"),
                 1, [](F& f) { f.add_instance(); }});
  out.push_back({"a frame as the first of two steps", [](F& f) {
                   return Edit::SetOverride{f.instance, {f.inside, f.a}, domain::OverrideValue{}};
                 },
                 [](const F& f) {
                   return fmt::format("step 0 of the override path is node {}, a frame in scene {}; every step but "
                                      "the last has to be a scene instance, because the steps after it name nodes "
                                      "in the scene it draws",
                                      f.inside, f.other);
                 },
                 1, [](F& f) { f.add_instance(); }});
  out.push_back({"clear an override whose step is gone", [](F& f) {
                   return Edit::ClearOverride{f.instance, {f.inside}, domain::OverrideKey::Visible};
                 },
                 fixed(""), 1, [](F& f) {
                   f.add_instance();
                   domain::OverrideValue hidden;
                   hidden.kind = domain::OverrideValue::Visible{false};
                   ASSERT_EQ(refusal_of(f.apply(Edit::SetOverride{f.instance, {f.inside}, hidden})), "");
                   ASSERT_TRUE(f.rig.document
                                   .apply_command(domain::command::RemoveNode{f.other, f.inside})
                                   .has_value());
                 }});
  out.push_back({"swap an instance to its own scene", [](F& f) { return Edit::SwapInstance{f.instance, f.page}; },
                 [](const F& f) {
                   // The cycle names both scenes by their bare handles.
                   return fmt::format("instance {} cannot draw scene {}: instancing scene {} inside {} would create "
                                      "a cycle; swap it to a scene that does not contain this one",
                                      f.instance, f.page, f.page.to_string(), f.page.to_string());
                 },
                 1, [](F& f) { f.add_instance(); }});
  out.push_back({"a colour style in a text's stroke colour slot", [](F& f) {
                   return Edit::SetNodeStyleSlot{f.text, f.colour_style, domain::StyleKind::StrokeColor};
                 },
                 [](const F& f) {
                   return fmt::format("node {} cannot wear a color style ({}) in its stroke colour slot", f.text,
                                      f.colour_style);
                 }});
  out.push_back({"a colour style in an instance's stroke colour slot", [](F& f) {
                   return Edit::SetNodeStyleSlot{f.instance, f.colour_style, domain::StyleKind::StrokeColor};
                 },
                 fixed(""), 1, [](F& f) { f.add_instance(); }});
  return out;
}

TEST(EditVerbs, EveryVerbIsOneUndoStepOrAWholeRefusal) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    Verbs f;
    row.setup(f);
    const std::string before = f.text_of();
    const std::size_t undo = f.rig.session().history().undo_entries().size();
    const std::uint64_t revision = f.rig.session().revision();
    Edit edit = row.edit(f);
    const std::string expected = row.refusal(f);
    const Reply reply = f.apply(std::move(edit));
    const std::string refused = refusal_of(reply);
    if (!expected.empty()) {
      // A refusal changes nothing.
      if (expected == "no node ") {
        EXPECT_EQ(refused.rfind(expected, 0), 0U) << refused;
      } else {
        EXPECT_EQ(refused, expected);
      }
      EXPECT_EQ(f.text_of(), before);
      EXPECT_EQ(f.rig.session().history().undo_entries().size(), undo);
      EXPECT_EQ(f.rig.session().revision(), revision);
      continue;
    }
    ASSERT_EQ(refused, "") << "the edit was refused";
    EXPECT_EQ(f.rig.session().history().undo_entries().size(), undo + row.steps);
    if (row.steps == 0) {
      EXPECT_EQ(f.text_of(), before);
      EXPECT_EQ(f.rig.session().revision(), revision);
      continue;
    }
    const std::string after = f.text_of();
    EXPECT_NE(after, before);
    ASSERT_EQ(refusal_of(f.apply(Edit::Undo{})), "");
    EXPECT_EQ(f.text_of(), before);
    ASSERT_EQ(refusal_of(f.apply(Edit::Redo{})), "");
    EXPECT_EQ(f.text_of(), after);
  }
}

// ------------------------------------------------------------ details

// One edit of every family, each naming nodes of the fixture.
std::vector<Edit> one_of_each(const Verbs& f) {
  return {Edit::Rename{f.a, "x"},
          Edit::Visible{f.a, false},
          Edit::NodeExports{f.a, {}},
          Edit::ScaleNodes{{f.a}, 2, 2, {}},
          Edit::ScaleNodes{{f.a}, 2, 2, base::Vec2{0, 0}},
          Edit::Batch{{Edit{Edit::Rename{f.a, "x"}}}},
          Edit::AddInteraction{f.a, 0, domain::Interaction{}},
          Edit::RemoveInteraction{f.a, 0},
          Edit::NewFrame{std::nullopt, 1, 2, 30, 40, ""},
          Edit::Move{f.a, 1, 1},
          Edit::Align{domain::Align::Left, {f.a, f.b}},
          Edit::Group{"", {f.a, f.b}},
          Edit::Boolean{domain::PathOp::Union, {f.a, f.b}, ""},
          Edit::PathPoint{f.a, 0, 1, 60, 0},
          Edit::Copy{f.a},
          Edit::Paste{std::nullopt, kEnd},
          Edit::Duplicate{f.a},
          Edit::Erase{f.a},
          Edit::SetNodeStyle{f.a, f.colour_style}};
}

TEST(EditVerbs, PlaybackRefusesEveryVerbUndoAndRedoIncludedAfterTheTextEntryLands) {
  Verbs f;
  std::vector<Edit> edits = one_of_each(f);
  for (Edit own : std::vector<Edit>{Edit::Undo{}, Edit::Redo{}, Edit::NewScene{0, "S"},
                                                      Edit::DocumentGrid{true, std::nullopt}}) {
    edits.push_back(std::move(own));
  }
  const std::string before = f.text_of();
  // The text entry is `CanvasTextEntry`'s: the verbs are seen asking it
  // to end (what was typed landing) before they refuse.
  renderer::window::PlayerStub& player = f.rig.player;
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.verb());
    if (f.rig.playback.running) {
      ASSERT_TRUE(player.stop());
    }
    f.rig.typing.begin(f.text);
    ASSERT_TRUE(f.rig.typing.typed_text().has_value());
    const int ended = f.rig.typing.ended;
    ASSERT_TRUE(player.start(f.page, f.card)) << "playback starts over the open text entry";
    EXPECT_EQ(refusal_of(f.apply(edit)), "authoring is disabled during prototype playback");
    EXPECT_FALSE(f.rig.typing.typed_text().has_value()) << "the pending text entry was not ended first";
    EXPECT_EQ(f.rig.typing.ended, ended + 1);
  }
  EXPECT_EQ(f.text_of(), before);
  EXPECT_TRUE(f.rig.session().history().undo_entries().empty());
  EXPECT_FALSE(f.rig.verbs.copied_node().has_value());
}

TEST(EditVerbs, AVanishedOpenSceneRefusesEveryNodeVerb) {
  Verbs f;
  ASSERT_EQ(f.rig.session().open_scene(), f.page);
  const std::string before = f.text_of();
  const std::uint64_t revision = f.rig.session().revision();
  for (const Edit& edit : one_of_each(f)) {
    SCOPED_TRACE(edit.verb());
    // The executor handed a scene the document does not hold.
    const auto outcome = f.rig.verbs.edit_command(edit, domain::SceneId::fresh(), f.root);
    ASSERT_NE(outcome.reply(), nullptr);
    EXPECT_EQ(refusal_of(*outcome.reply()), "no scene is open");
    // The session's open scene gone from the document.
    f.rig.session().put_open_scene(domain::SceneId::fresh());
    EXPECT_EQ(refusal_of(f.apply(edit)), "no scene is open");
    f.rig.session().put_open_scene(f.page);
  }
  EXPECT_EQ(f.text_of(), before);
  EXPECT_EQ(f.rig.session().revision(), revision);
  EXPECT_TRUE(f.rig.session().history().undo_entries().empty());
}

// A handle the open scene lacks (a deleted node, or one of a document since
// replaced) gets one answer on every road, naming it as the client sent it:
// as the node an edit changes, as the parent a node is made or moved under,
// inside a batch, and where only the document's own check would find it.
TEST(EditVerbs, AHandleTheOpenSceneLacksGetsOneAnswerOnEveryRoad) {
  Verbs f;
  const domain::NodeId gone = domain::NodeId::fresh();
  const std::vector<std::pair<std::string, Edit>> edits = {
      {"rename", Edit::Rename{gone, "x"}},
      {"resize", Edit::Resize{gone, 10, 10}},
      {"auto layout", Edit::AutoLayout{gone, domain::AutoLayout{}}},
      {"duplicate", Edit::Duplicate{gone}},
      {"new frame under it", Edit::NewFrame{gone, 0, 0, 10, 10, ""}},
      {"new text under it", Edit::NewText{gone, 0, 0, 12, "T"}},
      {"adopted by it", Edit::Adopt{f.a, gone, 0}},
      {"pasted under it", Edit::Paste{gone, kEnd}},
      {"a batch member", Edit::Batch{{Edit{Edit::Move{f.a, 1, 1}}, Edit{Edit::Resize{gone, 10, 10}}}}},
  };
  ASSERT_EQ(refusal_of(f.apply(Edit::Copy{f.a})), "");
  const std::string before = f.text_of();
  const std::uint64_t revision = f.rig.session().revision();
  for (const auto& [what, edit] : edits) {
    SCOPED_TRACE(what);
    EXPECT_EQ(refusal_of(f.apply(edit)), fmt::format("no node {} in the open scene", gone));
  }
  EXPECT_EQ(f.text_of(), before);
  EXPECT_EQ(f.rig.session().revision(), revision);
}

TEST(EditVerbs, TheExecutorRefusesBatchesAndScalingHandedDirectly) {
  Verbs f;
  for (Edit edit : std::vector<Edit>{Edit::Batch{}, Edit::ScaleNodes{{f.a}, 2, 2, {}}}) {
    const auto outcome = f.rig.verbs.edit_command(std::move(edit), f.page, f.root);
    ASSERT_NE(outcome.reply(), nullptr);
    EXPECT_EQ(refusal_of(*outcome.reply()), "a batch cannot be translated as one node edit");
  }
}

TEST(EditVerbs, ScalingNamesTheAncestorOnlyAndRepeatsTheHandles) {
  Verbs f;
  const std::vector<domain::NodeId> handles = {f.group, f.member, f.group};
  auto built =
      renderer::window::scale_nodes_command(f.rig.session().document(), f.page, handles, 2, 2, {0, 0});
  auto* command = std::get_if<domain::command::Command>(&built);
  ASSERT_NE(command, nullptr);
  const auto* scale = std::get_if<domain::command::ScaleNodes>(&command->variant());
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->nodes, std::vector<domain::NodeId>{f.group});
  const Reply reply = f.apply(Edit::ScaleNodes{handles, 2, 2, {}});
  EXPECT_EQ(reply, (Reply{Reply::Batched{handles}}));
}

// The node a creation verb made, read from its reply.
domain::NodeId made_by(const Reply& reply) {
  const std::vector<domain::NodeId> made = renderer::window::reported_nodes(reply);
  EXPECT_EQ(made.size(), 1U) << refusal_of(reply);
  return made.empty() ? domain::NodeId{} : made.front();
}

TEST(EditVerbs, ScalingReexpressesTheOriginUnderPlacedAncestors) {
  Verbs f;
  // A frame the card's auto layout places away from its stored (5, 5),
  // holding a leaf.
  ASSERT_EQ(refusal_of(f.apply(Edit::AutoLayout{f.card, domain::AutoLayout{}})), "");
  const domain::NodeId sub = made_by(f.apply(Edit::NewFrame{f.card, 5, 5, 10, 10, "Sub"}));
  const domain::NodeId leaf = made_by(f.apply(Edit::NewFrame{sub, 1, 1, 2, 2, "Leaf"}));
  // Handles under the root alone agree on the origin: one command.
  auto plain =
      renderer::window::scale_nodes_command(f.rig.session().document(), f.page, {f.a, f.b}, 2, 2, {0, 0});
  ASSERT_TRUE(std::holds_alternative<domain::command::Command>(plain));
  EXPECT_TRUE(std::holds_alternative<domain::command::ScaleNodes>(std::get<domain::command::Command>(plain).variant()));
  // A handle under the placed frame gets its own origin: a batch.
  auto mixed =
      renderer::window::scale_nodes_command(f.rig.session().document(), f.page, {f.a, leaf}, 2, 2, {0, 0});
  ASSERT_TRUE(std::holds_alternative<domain::command::Command>(mixed));
  const auto* batch = std::get_if<domain::command::Batch>(&std::get<domain::command::Command>(mixed).variant());
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->commands.size(), 2U);
  const std::size_t undo = f.rig.session().history().undo_entries().size();
  ASSERT_EQ(refusal_of(f.apply(Edit::ScaleNodes{{f.a, leaf}, 2, 2, base::Vec2{0, 0}})), "");
  EXPECT_EQ(f.rig.session().history().undo_entries().size(), undo + 1);
  // A zero scale on that placed ancestor has no inverse.
  ASSERT_EQ(refusal_of(f.apply(Edit::Scale{sub, 0, 1})), "");
  auto singular =
      renderer::window::scale_nodes_command(f.rig.session().document(), f.page, {leaf}, 2, 2, {0, 0});
  ASSERT_TRUE(std::holds_alternative<Reply>(singular));
  EXPECT_EQ(refusal_of(std::get<Reply>(singular)), fmt::format("node {} has a singular transform", leaf));
}

TEST(EditVerbs, ScalingAGroupWithoutOriginTakesTheCentreOfItsMembers) {
  Verbs f;
  // The member's box is (305, 5)–(315, 15); doubling about its centre
  // (310, 10) puts it at (300, 0)–(320, 20).
  ASSERT_EQ(refusal_of(f.apply(Edit::ScaleNodes{{f.group}, 2, 2, {}})), "");
  const auto box = renderer::window::scalable_bounds(f.scene(), f.group);
  ASSERT_TRUE(box.has_value());
  EXPECT_FLOAT_EQ(box->min_x, 300);
  EXPECT_FLOAT_EQ(box->min_y, 0);
  EXPECT_FLOAT_EQ(box->max_x, 320);
  EXPECT_FLOAT_EQ(box->max_y, 20);
}

TEST(EditVerbs, RotateStoresAQuarterTurnAboutZ) {
  Verbs f;
  auto outcome = f.rig.verbs.edit_command(Edit{Edit::Rotate{f.a, 90}}, f.page, f.root);
  ASSERT_NE(outcome.command(), nullptr);
  const auto* set = std::get_if<domain::command::SetTransform>(&outcome.command()->command.variant());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->transform.rotation.x, 0.0F);
  EXPECT_EQ(set->transform.rotation.y, 0.0F);
  EXPECT_EQ(set->transform.rotation.z, 0.70710677F);
  EXPECT_EQ(set->transform.rotation.w, 0.70710677F);
  EXPECT_EQ(set->transform.translation, f.node(f.a)->transform.translation);
  // A 2D scene keeps the turn normalised on the z axis.
  constexpr float kTolerance = 1e-6F;
  ASSERT_EQ(refusal_of(f.apply(Edit::Rotate{f.a, 90})), "");
  const base::Quat q = f.node(f.a)->transform.rotation;
  EXPECT_NEAR(q.z, 0.70710677F, kTolerance) << q.z;
  EXPECT_NEAR(q.w, 0.70710677F, kTolerance) << q.w;
}

TEST(EditVerbs, GroupingKeepsTheTopmostPlaceAndTheOrder) {
  Verbs f;
  // Root children: card 0, a 1, b 2, c 3, group 4, text 5; group a and c.
  const Reply reply = f.apply(Edit::Group{"", {f.c, f.a}});
  ASSERT_EQ(refusal_of(reply), "");
  const auto& children = f.node(f.root)->children;
  ASSERT_EQ(children.size(), 5U);
  const domain::Node* made = f.node(children[2]);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name, "Group");
  EXPECT_EQ(made->children, (std::vector<domain::NodeId>{f.a, f.c}));
  EXPECT_EQ(children[1], f.b);
}

TEST(EditVerbs, UngroupAddsTheGroupTranslation) {
  Verbs f;
  ASSERT_EQ(refusal_of(f.apply(Edit::Ungroup{f.group})), "");
  EXPECT_EQ(f.node(f.group), nullptr);
  EXPECT_EQ(f.node(f.member)->parent, f.root);
  EXPECT_EQ(f.node(f.member)->transform.translation.x, 305.0F);
  EXPECT_EQ(f.node(f.member)->transform.translation.y, 5.0F);
}

TEST(EditVerbs, SubtractTakesTheFirstOperandsPlaceAndPaint) {
  Verbs f;
  // A is child 1; B moves from 2 to 3, above C.
  ASSERT_EQ(refusal_of(f.apply(Edit::Restack{f.b, domain::ZOrder::Forward})), "");
  ASSERT_EQ(f.node(f.root)->children.at(3), f.b);
  ASSERT_EQ(refusal_of(f.apply(Edit::Boolean{domain::PathOp::Subtract, {f.a, f.b}, ""})), "");
  EXPECT_EQ(f.node(f.root)->children.at(2), f.c);
  const auto& children = f.node(f.root)->children;
  const domain::Node* result = f.node(children[1]);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->name, "subtract");
  const auto* path = result->data.get_if<domain::Path>();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->fill, domain::Paint::one({1, 0, 0, 1}));
  EXPECT_EQ(path->strokes.size(), 1U);
  EXPECT_EQ(f.node(f.a), nullptr);
  EXPECT_EQ(f.node(f.b), nullptr);
}

TEST(EditVerbs, AdoptingIntoAnAutoLayoutClearsTheCoordinatesInTheSameStep) {
  Verbs f;
  ASSERT_EQ(refusal_of(f.apply(Edit::AutoLayout{f.card, domain::AutoLayout{}})), "");
  ASSERT_EQ(refusal_of(f.apply(Edit::Move{f.c, 30, 40})), "");
  const std::size_t undo = f.rig.session().history().undo_entries().size();
  ASSERT_EQ(refusal_of(f.apply(Edit::Adopt{f.c, f.card, 0})), "");
  EXPECT_EQ(f.rig.session().history().undo_entries().size(), undo + 1);
  EXPECT_EQ(f.node(f.c)->transform.translation.x, 0.0F);
  EXPECT_EQ(f.node(f.c)->transform.translation.y, 0.0F);
  // A placed child is not moved by coordinates.
  EXPECT_EQ(refusal_of(f.apply(Edit::Move{f.c, 1, 1})),
            fmt::format("node {} is positioned by the auto layout on {}; reorder it with a reparent, which also "
                        "clears any coordinate it still carries, clear the auto layout first, or use set_constraints "
                        "with position absolute to move it freely",
                        f.c, f.card));
}

// The row the node listing reads for `node`; none when unlisted. A client's
// "nodes" read is answered by the read queries, as here.
std::optional<protocol::NodeView> listed_row(Verbs& f, const domain::NodeId& node) {
  const Reply listing = f.rig.reads.answer(protocol::ReadRequest{protocol::ReadRequest::Nodes{}});
  const auto* state = std::get_if<Reply::State>(&listing.value);
  if (state == nullptr) return std::nullopt;
  for (const protocol::Event& event : state->events) {
    const auto* nodes = std::get_if<protocol::Event::Nodes>(&event.value);
    if (nodes == nullptr) continue;
    for (const protocol::NodeView& row : nodes->rows) {
      if (row.handle == node) return row;
    }
  }
  return std::nullopt;
}

TEST(EditVerbs, NodeEditsAnswerTheNodeAsTheListingReadsItAfterTheChange) {
  struct Case {
    std::string name;
    std::function<Edit(Verbs&)> edit;
    // The node the answer is about; none: the one the edit made.
    std::function<std::optional<domain::NodeId>(const Verbs&)> subject;
    std::function<void(Verbs&)> setup = [](Verbs&) {};
  };
  const auto same = [](domain::NodeId Verbs::*member) {
    return [member](const Verbs& f) { return std::optional<domain::NodeId>(f.*member); };
  };
  const auto made = [](const Verbs&) { return std::optional<domain::NodeId>(); };
  const std::vector<Case> cases{
      {"a move one level down", [](Verbs& f) { return Edit{Edit::Move{f.inner, 3, 4}}; }, same(&Verbs::inner)},
      {"a rename under a group", [](Verbs& f) { return Edit{Edit::Rename{f.member, "Renamed"}}; },
       same(&Verbs::member)},
      {"a restack", [](Verbs& f) { return Edit{Edit::Restack{f.a, domain::ZOrder::Forward}}; }, same(&Verbs::a)},
      {"a fill", [](Verbs& f) { return Edit{Edit::Fill{f.b, {domain::Rgba{0.2F, 0.4F, 1, 1}}}}; },
       same(&Verbs::b)},
      {"a path point", [](Verbs& f) { return Edit{Edit::AddPathPoint{f.a, 0, 2, 60, 10}}; }, same(&Verbs::a)},
      {"a frame made in the card", [](Verbs& f) { return Edit{Edit::NewFrame{f.card, 1, 2, 30, 40, "Made"}}; },
       made},
      {"a group", [](Verbs& f) { return Edit{Edit::Group{"Pair", {f.a, f.b}}}; }, made},
      {"a copy", [](Verbs& f) { return Edit{Edit::Copy{f.c}}; }, same(&Verbs::c)},
      {"a duplicate", [](Verbs& f) { return Edit{Edit::Duplicate{f.c}}; }, made},
      {"a paste into the card", [](Verbs&) { return Edit{Edit::Paste{std::nullopt, kEnd}}; }, made,
       [](Verbs& f) { ASSERT_EQ(refusal_of(f.apply(Edit::Copy{f.member})), ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Verbs f;
    c.setup(f);
    const std::vector<domain::NodeId> before = f.scene().subtree(f.root);
    const Reply reply = f.apply(c.edit(f));
    ASSERT_EQ(refusal_of(reply), "");
    const auto* state = std::get_if<Reply::State>(&reply.value);
    ASSERT_NE(state, nullptr) << "not a state reply";
    ASSERT_EQ(state->events.size(), 1U);
    const auto* event = std::get_if<protocol::Event::Node>(&state->events.front().value);
    ASSERT_NE(event, nullptr) << "not a node event";
    const protocol::NodeView& report = *event->node;
    if (const std::optional<domain::NodeId> subject = c.subject(f)) {
      EXPECT_EQ(report.handle, *subject);
    } else {
      EXPECT_EQ(std::ranges::find(before, report.handle), before.end()) << "not a node the edit made";
    }
    const std::optional<protocol::NodeView> row = listed_row(f, report.handle);
    ASSERT_TRUE(row.has_value()) << "the listing does not hold the reported node";
    EXPECT_EQ(report, *row);
  }
}

TEST(EditVerbs, TheNodeReportCountsTheAncestorsBelowTheRoot) {
  Verbs f;
  // Three frames deep inside the card: the report counts the ancestors
  // below the root, as every listing does.
  domain::NodeId parent = f.card;
  for (int level = 0; level < 3; ++level) {
    parent = Verbs::made_by_reply(f.apply(Edit::NewFrame{parent, 0, 0, 5, 5, ""}));
    ASSERT_NE(parent, domain::NodeId{});
  }
  const Reply deep = f.apply(Edit::Rename{parent, "Deep"});
  const auto* state = std::get_if<Reply::State>(&deep.value);
  ASSERT_NE(state, nullptr) << refusal_of(deep);
  const auto& node = *std::get<protocol::Event::Node>(state->events.at(0).value).node;
  EXPECT_EQ(node.name, "Deep");
  EXPECT_EQ(node.depth, 3);
}

TEST(EditVerbs, CopyPasteFollowTheNodeAsItIsNow) {
  Verbs f;
  const std::uint64_t revision = f.rig.session().revision();
  ASSERT_EQ(refusal_of(f.apply(Edit::Copy{f.a})), "");
  EXPECT_EQ(f.rig.session().revision(), revision);
  ASSERT_EQ(refusal_of(f.apply(Edit::Rename{f.a, "Changed"})), "");
  ASSERT_EQ(refusal_of(f.apply(Edit::Paste{f.card, kEnd})), "");
  ASSERT_EQ(refusal_of(f.apply(Edit::Paste{f.card, kEnd})), "");
  const auto& pasted = f.node(f.card)->children;
  ASSERT_EQ(pasted.size(), 3U);
  EXPECT_NE(pasted[1], pasted[2]);
  EXPECT_EQ(f.node(pasted[1])->name, "Changed");
  ASSERT_EQ(refusal_of(f.apply(Edit::Erase{f.a})), "");
  EXPECT_EQ(refusal_of(f.apply(Edit::Paste{std::nullopt, kEnd})),
            fmt::format("the copied node {} is no longer in the document; copy something else before pasting", f.a));
}

TEST(EditVerbs, ErasingClearsSelectionAndHoverAndUndoRestores) {
  Verbs f;
  // The selection and the hover are `SelectionOperations`' and the canvas
  // input's: the canvas hovers A, and the verbs are seen letting go of it.
  f.rig.session().put_selection({f.a, f.b});
  f.rig.hover.hovered = renderer::window::NodeHandle{f.a, std::nullopt, std::nullopt};
  ASSERT_TRUE(f.rig.hover.hover().has_value());
  ASSERT_EQ(f.rig.hover.hover()->node, f.a);
  const std::string before = f.text_of();
  EXPECT_EQ(f.apply(Edit::Erase{f.a}), (Reply{Reply::Ok{}}));
  EXPECT_EQ(f.rig.session().selection(), std::vector<domain::NodeId>{f.b});
  EXPECT_FALSE(f.rig.hover.hover().has_value());
  EXPECT_EQ(f.rig.hover.forgotten, 1);
  ASSERT_EQ(refusal_of(f.apply(Edit::Undo{})), "");
  EXPECT_EQ(f.text_of(), before);
}

TEST(EditVerbs, HidingASelectedNodeForgetsIt) {
  Verbs f;
  f.rig.session().put_selection({f.inner, f.a});
  ASSERT_EQ(refusal_of(f.apply(Edit::Visible{f.card, false})), "");
  EXPECT_EQ(f.rig.session().selection(), std::vector<domain::NodeId>{f.a});
  ASSERT_EQ(refusal_of(f.apply(Edit::Locked{f.b, false})), "");
  EXPECT_EQ(f.rig.session().selection(), std::vector<domain::NodeId>{f.a});
}

TEST(EditVerbs, AColourStyleWithoutSlotBindsTheSlotTheNodeHas) {
  Verbs f;
  ASSERT_EQ(refusal_of(f.apply(Edit::SetNodeStyle{f.text, f.colour_style})), "");
  ASSERT_EQ(refusal_of(f.apply(Edit::SetNodeStyle{f.card, f.colour_style})), "");
  const auto& refs = f.rig.session().document().style_references(f.colour_style);
  EXPECT_EQ(refs.size(), 2U);
  EXPECT_EQ(f.node(f.text)->styles.get(domain::StyleKind::TextColor), f.colour_style);
  EXPECT_EQ(f.node(f.card)->styles.get(domain::StyleKind::Color), f.colour_style);
}

// A scene as a reader may hand it over before validation: the root holds
// X, X and Y name each other as parent and as child.
struct Cycle {
  Cycle() {
    domain::Node r = renderer::scene_draw::new_node_owned_name("Root", domain::NodeData{domain::Group{}});
    domain::Node x = renderer::scene_draw::new_node_owned_name("X", domain::NodeData{domain::Frame::with_size(10, 10)});
    domain::Node y = renderer::scene_draw::new_node_owned_name("Y", domain::NodeData{domain::Frame::with_size(10, 10)});
    root = r.id;
    a = x.id;
    b = y.id;
    r.children = {a};
    x.parent = b;
    x.children = {b};
    y.parent = a;
    y.children = {a};
    domain::OrderedNodes nodes;
    (void)nodes.insert(root, std::move(r));
    (void)nodes.insert(a, std::move(x));
    (void)nodes.insert(b, std::move(y));
    scene.emplace(domain::SceneId::fresh(), "Cycle", domain::SceneKind::TwoD,
                  domain::SceneCamera{domain::SceneCamera::Orthographic{}}, domain::PrototypeDevice{}, root,
                  std::move(nodes));
  }
  std::optional<domain::Scene> scene;
  domain::NodeId root, a, b;
};

TEST(EditVerbs, AParentCycleOnlyValidationSeesEndsEveryWalk) {
  Cycle cycle;
  const domain::Scene& scene = *cycle.scene;
  // Upward walks: depth, scaling's ancestors; none reaches the root.
  EXPECT_LE(renderer::window::node_depth(scene, cycle.a), 3);
  domain::Document document = domain::Document::untitled();
  document.add_scene(scene);
  // The tooltip search over every node, each with a box under the point.
  const ui::Roles roles;
  const renderer::window::TooltipSurface surface{
      scene, roles, [](const domain::NodeId&) { return std::optional<ui::Rect>(ui::Rect{0, 0, 10, 10}); }, {}};
  EXPECT_FALSE(renderer::window::search_tooltip(surface, 1, 1).has_value());
  // The verbs' walk over concealed nodes, the cyclic scene put in place
  // of a sound one (the panels never see it).
  Verbs f;
  renderer::window::staged_document(f.rig.session()) = document;
  f.rig.session().put_selection({cycle.a, cycle.b});
  f.rig.verbs.forget_concealed_nodes(scene.id());
  EXPECT_TRUE(f.rig.session().selection().empty())
      << "a node that never reaches the root counts as concealed";
}

}  // namespace
}  // namespace FLORN_UNIT

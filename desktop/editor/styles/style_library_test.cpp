// The style library over the real edit verbs and a real session, as the
// window hands them to it (edits/testing/edit_verbs_rig.hpp), with the panels'
// context fingerprint the panels answer: a colour style applied over a frame
// and a text in one undo step, the refusals with their texts, the view's rows
// and kind lists, and the themes on offer.

#include <gtest/gtest.h>

#include "editor/bands/panel_controller.hpp"
#include "editor/edits/testing/edit_verbs_rig.hpp"
#include "editor/styles/style_library.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

namespace fx = scene_draw::testing;
using protocol::Command;
using protocol::Reply;

// Each call makes a fresh id, so two calls with the same name and colour still give two separate
// styles. Tests therefore look a style up by name through `id_of` or `row_of`.
domain::Style colour_style(std::string name, domain::Rgba colour) {
  return domain::Style{domain::StyleId::fresh(), std::move(name),
                       domain::StyleValue{domain::StyleValue::Color{domain::Paint::one(colour)}}};
}

// The panels as the library reads them: the context fingerprint of the
// session they show.
struct SessionFingerprint final : PanelRequestsStub {
  // Keeps a reference, not a copy, so the session must outlive this object.
  explicit SessionFingerprint(const DocumentSession& session) : session(session) {}
  const DocumentSession& session;
  // Worked out anew on each call, so a change of selection shows at once. The `window::` is
  // needed: inside the class the plain name finds this member, which takes no argument.
  [[nodiscard]] std::uint64_t context_fingerprint() const override { return window::context_fingerprint(session); }
};

// A frame, a text and an image node; three colour styles, the first named
// "Brand".
struct Library {
  // The ids exist only once the nodes are added, so they go out through the reference parameters
  // while the return value carries the document.
  static domain::Document library_document(domain::SceneId& scene, domain::NodeId& frame, domain::NodeId& text,
                                   domain::NodeId& image) {
    domain::Document document = domain::Document::untitled();
    fx::SceneFixture fixture;
    frame = fixture.add(fx::at(fx::frame(100, 100), 0, 0));
    text = fixture.add(fx::at(fx::text("Hello", 16), 200, 0));
    domain::Node picture = renderer::scene_draw::new_node_owned_name("Picture", domain::NodeData{domain::Image{}});
    image = fixture.add(std::move(picture));
    scene = fixture.scene.id();
    document.add_scene(fixture.scene);
    for (const char* name : {"Brand", "Ink", "Paper"}) {
      auto inserted = document.insert_style(colour_style(name, {0.1F, 0.2F, 0.3F, 1}));
      // An `ASSERT_` macro returns without a value and would not compile in a function that
      // returns a document, hence `EXPECT_`.
      EXPECT_TRUE(inserted.has_value());
    }
    return document;
  }

  Reply run(const Command& command) {
    return run_style_command(StyleRoads{rig.base.context, panels, rig.verbs, rig.document}, command);
  }
  std::uint64_t view() const { return panels.context_fingerprint(); }
  // The selection, as the selection's operations put it in the session.
  void select(std::vector<domain::NodeId> nodes) { rig.selection.set_selection(std::move(nodes)); }
  const DocumentSession& session() const { return rig.session(); }
  // The row of the style named `name`, in the table's order.
  std::uint64_t row_of(const std::string& name) const {
    // Ids are fresh on each run, so a style's row need not follow the order of insertion and has
    // to be counted. A name that is not there gives the number of styles, for example 3 of three,
    // which is no valid row.
    std::uint64_t row = 0;
    for (const auto& [id, style] : session().document().styles()) {
      if (style.name == name) return row;
      ++row;
    }
    return row;
  }
  domain::StyleId id_of(const std::string& name) const {
    for (const auto& [id, style] : session().document().styles()) {
      if (style.name == name) return id;
    }
    return {};
  }
  const domain::Node& node(const domain::NodeId& id) const {
    // Both lookups are dereferenced unchecked, so `id` must be a node of the fixture's scene.
    // Reading through the session each time shows the node as the last command left it.
    return *session().document().scene(scene)->node(id);
  }

  // These four must stay declared above `rig`: members are initialised in declaration order, and
  // `library_document` writes to them while `rig` is being made. Declared below it, they would be
  // written before their own construction.
  domain::SceneId scene;
  domain::NodeId frame, text, image;
  EditVerbsRig rig{library_document(scene, frame, text, image)};
  // Comes after `rig`, whose session it refers to.
  SessionFingerprint panels{rig.session()};
};

// Turns a reply into one comparable string: the refusal's text, or "<served>" for every other kind
// of reply. A failed comparison then prints the unexpected refusal itself.
std::string refusal(const Reply& reply) {
  const auto* refused = std::get_if<Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : std::string("<served>");
}

TEST(StyleLibrary, AColourStyleOnAFrameAndATextSetsFillAndTextColourInOneUndoStep) {
  Library l;
  l.select({l.frame, l.text});
  const domain::StyleId brand = l.id_of("Brand");
  // The view is read after the selection is made; a fingerprint taken before `select` would be
  // refused as stale.
  const Reply applied = l.run(Command::StyleApply{l.view(), l.row_of("Brand")});
  ASSERT_EQ(refusal(applied), "<served>");
  EXPECT_EQ(l.node(l.frame).styles.get(domain::StyleKind::Color), brand);
  EXPECT_EQ(l.node(l.text).styles.get(domain::StyleKind::TextColor), brand);
  // The colour style went to the text node's `TextColor` slot alone, and its `Color` slot stays
  // empty.
  EXPECT_FALSE(l.node(l.text).styles.get(domain::StyleKind::Color).has_value());
  EXPECT_EQ(l.session().history().undo_entries().size(), 1U);

  // The answer is the fresh view: the row applied to both.
  const auto* state = std::get_if<Reply::State>(&applied.value);
  ASSERT_NE(state, nullptr);
  const auto& view = std::get<protocol::Event::StyleLibrary>(state->events.at(0).value).library;
  // `l.view()` is read here after the command, so the rows sent back can be used for the next
  // command without a refresh.
  EXPECT_EQ(view.view, l.view());
  ASSERT_EQ(view.rows.size(), 3U);
  EXPECT_EQ(view.rows[l.row_of("Brand")].applied, protocol::Applied::Yes);
  EXPECT_EQ(view.rows[l.row_of("Brand")].users, 2U);
  EXPECT_EQ(view.rows[l.row_of("Ink")].applied, protocol::Applied::No);

  // Everyone already linked: served without another undo step.
  EXPECT_EQ(refusal(l.run(Command::StyleApply{l.view(), l.row_of("Brand")})), "<served>");
  EXPECT_EQ(l.session().history().undo_entries().size(), 1U);
}

TEST(StyleLibrary, RefusalsCarryTheirTextsAndChangeNothing) {
  Library l;
  l.select({l.frame});
  // Taken with the frame selected and used in the first case with the image selected, which is
  // what makes it stale.
  const std::uint64_t earlier = l.view();
  l.select({l.image});
  struct Case {
    const char* name;
    Command command;
    std::vector<domain::NodeId> selection;
    std::string text;
  };
  // A view of 0 stands for "stamp the current one". In the other fields each case is wrong in one
  // way only: row 0 exists where the node's kind is at fault, and row 3 is the first past rows 0
  // to 2.
  const std::vector<Case> cases = {
      {"an earlier selection's view", Command::StyleApply{earlier, 0}, {l.image},
       "style library view is stale; retry with the refreshed library"},
      {"an image", Command::StyleApply{0, 0}, {l.image}, "this style kind does not fit every selected node"},
      {"row 3 of three", Command::StyleDelete{0, 3}, {l.frame}, "style row is outside the current library"},
      {"two nodes captured", Command::StyleCreate{0, domain::StyleKind::Color, "Two", true}, {l.frame, l.text},
       "select one compatible node with a uniform current value"},
      {"detach from an image", Command::StyleDetach{0, domain::StyleKind::Text}, {l.image},
       "this style kind does not fit every selected node"},
      {"not a library command", Command::HistoryUndo{}, {l.frame}, "not a style library action"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Selecting comes before stamping, since the stamp must belong to this case's selection. The
    // other way round, the cases would be refused as stale before reaching their own check.
    l.select(c.selection);
    Command command = c.command;
    // Stamp the current view unless the case is about a stale one.
    std::visit(
        [&](auto& kind) {
          // The visitor is compiled for every command kind, so those without a `view` member must
          // be skipped at compile time.
          if constexpr (requires { kind.view; }) {
            if (kind.view == 0) kind.view = l.view();
          }
        },
        command.value);
    EXPECT_EQ(refusal(l.run(std::move(command))), c.text);
  }
  // All cases share one library, so checking once after the loop covers them together: a style
  // created or deleted by any case would show in the undo entries or in the count of 3.
  EXPECT_TRUE(l.session().history().undo_entries().empty());
  EXPECT_EQ(l.session().document().styles().size(), 3U);
}

TEST(StyleLibrary, AnOpenGestureRefusesEveryCommandButTheRefresh) {
  Library l;
  l.select({l.frame});
  ASSERT_TRUE(l.rig.document.begin_gesture().has_value());
  // The fingerprint is current and row 0 exists, which leaves the open gesture as the only ground
  // for refusal.
  EXPECT_EQ(refusal(l.run(Command::StyleRename{l.view(), 0, "New"})),
            "finish the continuous correction before editing the style library");
  EXPECT_EQ(refusal(l.run(Command::StyleLibrary{})), "<served>");
  l.rig.document.abandon_gesture();
}

TEST(StyleLibrary, CaptureMakesALinkedStyleAndTheViewListsWhatFits) {
  Library l;
  l.select({l.frame});
  const protocol::StyleLibraryView before =
      style_library_view(StyleSource{&l.session().document(), l.session().open_scene(),
                                     l.session().selection(), l.view()});
  // The comparison includes the order of the kinds, `Color` before `Effect`.
  EXPECT_EQ(before.sources, (std::vector{domain::StyleKind::Color, domain::StyleKind::Effect}));
  EXPECT_EQ(before.applicable, (std::vector{domain::StyleKind::Color, domain::StyleKind::Effect}));
  EXPECT_TRUE(before.detachable.empty());

  ASSERT_EQ(refusal(l.run(Command::StyleCreate{l.view(), domain::StyleKind::Color, "Captured", true})), "<served>");
  ASSERT_EQ(l.session().document().styles().size(), 4U);
  EXPECT_EQ(l.node(l.frame).styles.get(domain::StyleKind::Color), l.id_of("Captured"));
  // Adding the style and linking the frame to it make one undo entry, not two.
  EXPECT_EQ(l.session().history().undo_entries().size(), 1U);
  const protocol::StyleLibraryView after =
      style_library_view(StyleSource{&l.session().document(), l.session().open_scene(),
                                     l.session().selection(), l.view()});
  // Only the slot that now holds a link can be detached; `Effect` fits the frame but names no
  // style.
  EXPECT_EQ(after.detachable, std::vector{domain::StyleKind::Color});
}

TEST(AvailableThemes, DocumentThemesTakeTheBuiltInsPlacesByExactNameAndFollowThem) {
  domain::Document document = domain::Document::untitled();
  // A theme holds at least one style.
  const std::vector<domain::ThemeStyle> one{{"Brand", domain::StyleValue{domain::StyleValue::Color{domain::Paint::one(domain::Rgba{1, 0, 0, 1})}}}};
  // Given first here but expected second below, so the test tells taking the built-in's place from
  // keeping the document's order.
  domain::Theme dark{"Florn Dark", domain::Theme::current_version, one};
  domain::Theme ocean{"Ocean", domain::Theme::current_version, one};
  domain::Theme lower{"florn light", domain::Theme::current_version, one};
  ASSERT_TRUE(document.set_themes({dark, ocean, lower}).has_value());
  const std::vector<domain::Theme> themes = available_themes(document);
  // Two built-in themes and three from the document, less the one that replaces its namesake: 2 +
  // 3 - 1 = 4.
  ASSERT_EQ(themes.size(), 4U);
  EXPECT_EQ(themes[0].name, "Florn Light");
  // The document's themes hold one style each, so 23 shows that "florn light" did not replace this
  // one.
  EXPECT_EQ(themes[0].styles.size(), 23U) << "the built-in light theme";
  EXPECT_EQ(themes[1], dark) << "the document's dark theme in the built-in's place";
  EXPECT_EQ(themes[2].name, "Ocean");
  EXPECT_EQ(themes[3].name, "florn light") << "another letter case is another theme";

  const protocol::Event::ThemeLibrary view = theme_list_view(document, 7);
  EXPECT_EQ(view.names, (std::vector<std::string>{"Florn Light", "Florn Dark", "Ocean", "florn light"}));
  EXPECT_EQ(view.view, 7U);
  EXPECT_FALSE(view.active.has_value());
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window

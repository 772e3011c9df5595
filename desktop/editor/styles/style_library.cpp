// The style library's editor side: the selection tests, the library view
// with its use counts, the themes on offer, and the library commands.

#include "editor/styles/style_library.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include "application/themes/builtin_themes.hpp"
#include "base/uuid/uuid_generator.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/payload_members.hpp"
#include "domain/scene/style_kind.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/documents/document_edits.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "protocol/control/outbox.hpp"
#include "protocol/lookups/editor_lookups.hpp"

namespace florn::renderer::window {

namespace {

namespace cmd = domain::command;
using domain::NodeKind;
using domain::StyleKind;
using protocol::Command;
using protocol::Reply;

// `run_style_command` returns this one at once. The other texts below reach the client twice, in
// the reply and as the message of the `StyleRefused` event.
constexpr char kNotStyleAction[] = "not a style library action";
constexpr char kStyleStale[] = "style library view is stale; retry with the refreshed library";
constexpr char kStyleGestureOpen[] = "finish the continuous correction before editing the style library";
constexpr char kRowOutside[] = "style row is outside the current library";
constexpr char kNoUniformValue[] = "select one compatible node with a uniform current value";
constexpr char kStyleNoScene[] = "no scene is open";
constexpr char kKindDoesNotFit[] = "this style kind does not fit every selected node";

// The order in which the view lists applicable kinds. Stroke colour and text colour are missing
// because they are slots that hold a colour value, not separate kinds of value.
constexpr std::array<StyleKind, 3> kStyleValueKinds = {StyleKind::Color, StyleKind::Text, StyleKind::Effect};

// No document, no open scene, an id the document does not know and a scene that is not 2D all give
// null, so callers need one check.
const domain::Scene* style_open_2d_scene(const StyleSource& source) {
  if (source.document == nullptr || !source.open_scene) return nullptr;
  const domain::Scene* scene = source.document->scene(*source.open_scene);
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD) return nullptr;
  return scene;
}

// Colour on a text node is its text colour.
StyleKind style_slot_for(const domain::Node& node, StyleKind slot) {
  // Colour on a text node becomes `TextColor`, while on other nodes it stays `Color`. Other slots
  // pass through, so mapping a slot twice does no harm.
  if (slot == StyleKind::Color && node.data.node_kind() == NodeKind::Text) return StyleKind::TextColor;
  return slot;
}

// Maps the slot itself, so callers may pass it mapped or not.
bool style_carries(const domain::Node& node, StyleKind slot) {
  return domain::node_may_wear(node.data.node_kind(), style_slot_for(node, slot));
}

// The node's own value of a slot it carries; none when there is none.
std::optional<domain::StyleValue> style_own_value(const domain::Node& node, StyleKind slot) {
  using V = domain::StyleValue;
  switch (slot) {
    case StyleKind::Color: {
      const auto* fill = domain::fill_of(node.data);
      if (fill == nullptr) return std::nullopt;
      return V{V::Color{*fill}};
    }
    case StyleKind::StrokeColor: {
      const auto* strokes = domain::strokes_of(node.data);
      // A node may be able to have strokes and still have none; both cases yield no value, which
      // keeps `front` off an empty list.
      if (strokes == nullptr || strokes->empty()) return std::nullopt;
      return V{V::Color{strokes->front().paints}};
    }
    case StyleKind::Effect:
      // There is no test for emptiness, so a node without effects still has a value for this slot.
      return V{V::Effect{node.effects}};
    case StyleKind::Text: {
      const auto* text = node.data.get_if<domain::Text>();
      if (text == nullptr || text->spans.empty()) return std::nullopt;
      const domain::TextStyle& first = text->spans.front().style;
      // The spans must agree on the whole style: one at 16 and another at 20 give no value,
      // because neither could stand for the node.
      const bool uniform = std::ranges::all_of(text->spans, [&](const auto& span) { return span.style == first; });
      if (!uniform) return std::nullopt;
      return V{V::Text{first}};
    }
    case StyleKind::TextColor: {
      const auto* text = node.data.get_if<domain::Text>();
      if (text == nullptr || text->spans.empty()) return std::nullopt;
      return V{V::Color{{domain::Paint{domain::Paint::Solid{text->spans.front().style.color, true}}}}};
    }
  }
  // Each kind returns above. A kind added to `StyleKind` needs its own case here, since reaching
  // this line is undefined behaviour.
  std::unreachable();
}

// The style ids a node names: its references and its spans' colour styles.
std::set<domain::StyleId> styles_named_by(const domain::Node& node) {
  // A set, so a style named by the node and again by two of its spans is counted once for that
  // node.
  std::set<domain::StyleId> ids;
  for (const auto& [kind, id] : node.styles) ids.insert(id);
  if (const auto* text = node.data.get_if<domain::Text>()) {
    for (const domain::TextSpan& span : text->spans) {
      if (span.color_style) ids.insert(*span.color_style);
    }
  }
  return ids;
}

domain::StyleValue style_default_value(StyleKind kind) {
  using V = domain::StyleValue;
  // Switches on the kind of value rather than the slot. Colour kinds leave the switch and get the
  // solid opaque black below.
  switch (domain::style_value_kind(kind)) {
    case StyleKind::Text:
      return V{V::Text{domain::TextStyle{"Inter", 16.0F, domain::FontWeight::Regular, domain::FontStyle::Normal,
                                         domain::Rgba{0, 0, 0, 1}, 0.0F}}};
    case StyleKind::Effect:
      return V{V::Effect{}};
    case StyleKind::Color:
    case StyleKind::StrokeColor:
    case StyleKind::TextColor:
      break;
  }
  return V{V::Color{{domain::Paint{domain::Paint::Solid{domain::Rgba{0, 0, 0, 1}, true}}}}};
}

bool style_refused(const Reply& reply) { return std::holds_alternative<Reply::Refused>(reply.value); }

// The fingerprint and row a command carries (none for the row-less ones).
struct StyleKeyed {
  // `view` is the fingerprint of the library the client was looking at, and `row` is a zero-based
  // position in that library's rows.
  std::uint64_t view = 0;
  std::optional<std::uint64_t> row;
};

// The choice is made at compile time from the command's type. `StyleLibrary` carries no key and
// yields none like any foreign command, which is why `is_style_command` tests for it separately.
std::optional<StyleKeyed> style_keyed(const Command& command) {
  return std::visit(
      [](const auto& kind) -> std::optional<StyleKeyed> {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, Command::StyleCreate> || std::is_same_v<K, Command::StyleDetach>) {
          return StyleKeyed{kind.view, std::nullopt};
        } else if constexpr (std::is_same_v<K, Command::StyleRename> || std::is_same_v<K, Command::StyleDelete> ||
                             std::is_same_v<K, Command::StyleApply> || std::is_same_v<K, Command::StyleUpdate>) {
          return StyleKeyed{kind.view, kind.row};
        } else {
          return std::nullopt;
        }
      },
      command.value);
}

// Describes the session at the moment of the call and points at its document. Callers take a new
// one after an edit instead of keeping an old one.
StyleSource style_source_of(const StyleRoads& roads) {
  const DocumentSession& session = roads.context.session;
  return StyleSource{&session.document(), session.open_scene(), session.selection(),
                     roads.panel_controller.context_fingerprint()};
}

// An applied edit's reply: none counts as taken.
Reply style_edit_reply(std::optional<Reply> reply) { return reply ? std::move(*reply) : Reply{Reply::Ok{}}; }

}  // namespace

// ------------------------------------------------------------ selection

std::optional<domain::StyleValue> capture_style_value(const StyleSource& source, StyleKind slot) {
  const domain::Scene* scene = style_open_2d_scene(source);
  // A value is captured from exactly one node, and never from the scene's root.
  if (scene == nullptr || source.selection.size() != 1 || source.selection.front() == scene->root()) return std::nullopt;
  const domain::Node* node = scene->node(source.selection.front());
  if (node == nullptr) return std::nullopt;
  slot = style_slot_for(*node, slot);
  if (!style_carries(*node, slot)) return std::nullopt;
  // A style the node names takes precedence over the node's own value. If the document does not
  // have that style, the node's own value is used.
  if (const std::optional<domain::StyleId> named = node->styles.get(slot)) {
    if (const domain::Style* style = source.document->styles().find(*named)) return style->value;
  }
  return style_own_value(*node, slot);
}

bool style_kind_fits_selection(const StyleSource& source, StyleKind slot) {
  const domain::Scene* scene = style_open_2d_scene(source);
  // The empty selection needs its own test, because `all_of` over nothing is true.
  if (scene == nullptr || source.selection.empty()) return false;
  return std::ranges::all_of(source.selection, [&](const domain::NodeId& id) {
    const domain::Node* node = scene->node(id);
    // One missing node, the root or a node that cannot carry the slot rules the kind out for the
    // whole selection.
    return node != nullptr && id != scene->root() && style_carries(*node, slot);
  });
}

protocol::StyleLibraryView style_library_view(const StyleSource& source) {
  protocol::StyleLibraryView view;
  // Clients send this number back with a command, and `run_style_command` refuses the command if
  // it no longer matches.
  view.view = source.fingerprint;
  // The kinds with a current value, and of those that fit every selected
  // node the ones applied to one of them, as the lookups list them.
  const auto has_value = [&](StyleKind kind) { return capture_style_value(source, kind).has_value(); };
  const auto fit = [&](StyleKind kind) { return style_kind_fits_selection(source, kind); };
  const protocol::StyleKindFlags current{has_value(StyleKind::Color), has_value(StyleKind::Text),
                                         has_value(StyleKind::Effect)};
  const protocol::StyleKindFlags fits{fit(StyleKind::Color), fit(StyleKind::Text), fit(StyleKind::Effect)};
  view.sources = protocol::applicable_style_kinds(current);
  for (const StyleKind kind : kStyleValueKinds) {
    if (fit(kind)) view.applicable.push_back(kind);
  }
  view.detachable = protocol::applied_style_kinds(fits, style_open_2d_scene(source), source.selection);
  // The lists above cope with a missing document themselves; the rows cannot be built without one.
  if (source.document == nullptr) return view;

  // Each node counted once per style it names, in every scene.
  std::map<domain::StyleId, std::uint64_t> users;
  for (const domain::Scene& each : source.document->scenes()) {
    for (const auto& entry : each.nodes()) {
      for (const domain::StyleId& style : styles_named_by(*entry.node)) ++users[style];
    }
  }
  std::map<domain::StyleId, std::uint64_t> selected;
  std::size_t entries = 0;
  // Unlike the tests above, this accepts a scene that is not 2D, so `applied` is worked out there
  // too.
  const domain::Scene* open = source.open_scene ? source.document->scene(*source.open_scene) : nullptr;
  for (const domain::NodeId& id : source.selection) {
    // Counted before the node is looked up. A selected id without a node thus raises the total and
    // keeps a row from reading Yes.
    ++entries;
    const domain::Node* node = open != nullptr ? open->node(id) : nullptr;
    if (node == nullptr) continue;
    for (const domain::StyleId& style : styles_named_by(*node)) ++selected[style];
  }
  // Rows follow the document's own order of styles, and `run_style_command` finds a row by
  // counting in that order. Sorting or filtering here would make commands act on the wrong style.
  for (const auto& [id, style] : source.document->styles()) {
    protocol::StyleLibraryRow row;
    row.kind = style.value.value_kind();
    row.name = style.name;
    const auto used = users.find(id);
    row.users = used != users.end() ? used->second : 0;
    const auto chosen = selected.find(id);
    const std::uint64_t count = chosen != selected.end() ? chosen->second : 0;
    // With three nodes selected, a count of 0 is No, 3 is Yes and 2 is Mixed. Zero is tested
    // first, so an empty selection reads No although 0 equals its total.
    row.applied = count == 0 ? protocol::Applied::No : count == entries ? protocol::Applied::Yes : protocol::Applied::Mixed;
    view.rows.push_back(std::move(row));
  }
  return view;
}

// --------------------------------------------------------------- themes

std::vector<domain::Theme> available_themes(const domain::Document& document) {
  std::vector<domain::Theme> themes = {
      application::themes::builtin_palette("Florn Light", application::themes::kLightPalette),
      application::themes::builtin_palette("Florn Dark", application::themes::kDarkPalette)};
  for (const domain::Theme& theme : document.themes()) {
    // A document theme takes the place of one with the same name, and others go to the end. A
    // document with "Florn Dark" and "Sea" gives the built-in light theme, its own dark one, then
    // "Sea".
    const auto same = std::ranges::find(themes, theme.name, &domain::Theme::name);
    if (same != themes.end()) {
      *same = theme;
    } else {
      themes.push_back(theme);
    }
  }
  return themes;
}

protocol::Event::ThemeLibrary theme_list_view(const domain::Document& document, std::uint64_t fingerprint) {
  protocol::Event::ThemeLibrary view;
  view.view = fingerprint;
  // The names are moved out of the temporary list, so the document's themes are untouched.
  for (domain::Theme& theme : available_themes(document)) view.names.push_back(std::move(theme.name));
  view.active = document.active_theme_name();
  return view;
}

// ------------------------------------------------------------- commands

bool is_style_command(const Command& command) {
  return std::holds_alternative<Command::StyleLibrary>(command.value) || style_keyed(command).has_value();
}

Reply apply_command_batch(DocumentEdits& document, std::vector<cmd::Command> commands) {
  // An empty list is a success that leaves the document alone, as when the selected nodes already
  // wear the applied style.
  if (commands.empty()) return Reply{Reply::Ok{}};
  // Wrapped in one batch, so the commands go to the document in a single call with a single result
  // to report.
  auto applied = document.apply_command(cmd::Command(cmd::Batch(std::move(commands))));
  if (!applied) return Reply::refused(applied.error().message());
  return Reply{Reply::Ok{}};
}

namespace {

// The command's effect once it passed the common checks; `row` is the
// row's style when the command names one.
Reply carry_out_style_command(const StyleRoads& roads, const Command& command, const domain::Style* row) {
  const StyleSource source = style_source_of(roads);
  const DocumentSession& session = roads.context.session;
  const domain::Scene* scene = session.open_scene() ? session.document().scene(*session.open_scene()) : nullptr;
  if (const auto* create = std::get_if<Command::StyleCreate>(&command.value)) {
    // Without capture only the style is made, from a default value, and no node is changed.
    if (!create->capture) {
      return style_edit_reply(roads.edits.apply_edit(protocol::Edit{protocol::Edit::NewStyle{style_default_value(create->kind), create->name}}));
    }
    std::optional<domain::StyleValue> captured = capture_style_value(source, create->kind);
    if (!captured) return Reply::refused(kNoUniformValue);
    if (scene == nullptr) return Reply::refused(kStyleNoScene);
    // The capture succeeded, so the selection holds exactly one node and the scene has it. That
    // makes `front` and the dereference below valid.
    const domain::NodeId node = source.selection.front();
    const StyleKind slot = style_slot_for(*scene->node(node), create->kind);
    // The id is made here because both commands need it. The style is inserted first, so that it
    // exists when the node is pointed at it.
    const domain::StyleId id = domain::StyleId::fresh();
    std::vector<cmd::Command> commands;
    commands.emplace_back(cmd::InsertStyle{domain::Style{id, create->name, std::move(*captured)}});
    commands.emplace_back(cmd::SetNodeStyleAt{*session.open_scene(), node, slot, id});
    return apply_command_batch(roads.document, std::move(commands));
  }
  if (const auto* rename = std::get_if<Command::StyleRename>(&command.value)) {
    // `row` is not null here or in the branches for delete and update: those commands carry a row,
    // and one out of range was refused earlier.
    return style_edit_reply(roads.edits.apply_edit(protocol::Edit{protocol::Edit::RenameStyle{row->id, rename->name}}));
  }
  if (std::holds_alternative<Command::StyleDelete>(command.value)) {
    return style_edit_reply(roads.edits.apply_edit(protocol::Edit{protocol::Edit::EraseStyle{row->id}}));
  }
  if (std::holds_alternative<Command::StyleUpdate>(command.value)) {
    // Asks for the kind of value the style already has, so an update does not turn a text style
    // into a colour.
    std::optional<domain::StyleValue> captured = capture_style_value(source, row->value.value_kind());
    if (!captured) return Reply::refused(kNoUniformValue);
    return style_edit_reply(roads.edits.apply_edit(protocol::Edit{protocol::Edit::SetStyle{row->id, std::move(*captured)}}));
  }
  // Only apply and detach are left at this point. `row` is null for detach, so it is read only
  // when `apply` is true.
  const bool apply = std::holds_alternative<Command::StyleApply>(command.value);
  const StyleKind kind = apply ? row->value.value_kind() : std::get<Command::StyleDetach>(command.value).kind;
  // The whole selection is tested before the first command is built, so a mixed selection is
  // refused rather than changed in part.
  if (!style_kind_fits_selection(source, kind)) return Reply::refused(kKindDoesNotFit);
  if (scene == nullptr) return Reply::refused(kStyleNoScene);
  std::vector<cmd::Command> commands;
  for (const domain::NodeId& id : source.selection) {
    const domain::Node* node = scene->node(id);
    if (node == nullptr) continue;
    // Worked out for each node: with a rectangle and a text selected, one colour style goes to
    // `Color` on the first and `TextColor` on the second.
    const StyleKind slot = style_slot_for(*node, kind);
    if (!apply) {
      commands.emplace_back(cmd::ClearNodeStyle{*session.open_scene(), id, slot});
    } else if (node->styles.get(slot) != row->id) {
      // Nodes that already wear the style are left out, which keeps changes without effect out of
      // the batch.
      commands.emplace_back(cmd::SetNodeStyleAt{*session.open_scene(), id, slot, row->id});
    }
  }
  return apply_command_batch(roads.document, std::move(commands));
}

void post_style_views(const StyleRoads& roads) {
  // Both events are built from one source, so they carry the same fingerprint.
  const StyleSource source = style_source_of(roads);
  roads.context.outbox.post(protocol::Event{theme_list_view(*source.document, source.fingerprint)});
  roads.context.outbox.post(protocol::Event{protocol::Event::StyleLibrary{style_library_view(source)}});
}

}  // namespace

Reply run_style_command(StyleRoads roads, const Command& command) {
  // Listing needs no fingerprint, so a client whose view is out of date can get a current one this
  // way.
  if (std::holds_alternative<Command::StyleLibrary>(command.value)) {
    post_style_views(roads);
    return Reply{Reply::State{{protocol::Event{protocol::Event::StyleLibrary{style_library_view(style_source_of(roads))}}}}};
  }
  const std::optional<StyleKeyed> key = style_keyed(command);
  if (!key) return Reply::refused(kNotStyleAction);
  Reply outcome = Reply{Reply::Ok{}};
  // Stays null for create and detach, which name no row.
  const domain::Style* row = nullptr;
  // Tested before the row, because a row number means something only in the library it was read
  // from: the same number may now be another style.
  if (key->view != roads.panel_controller.context_fingerprint()) {
    outcome = Reply::refused(kStyleStale);
  } else if (roads.context.session.gesture()) {
    outcome = Reply::refused(kStyleGestureOpen);
  } else if (key->row) {
    const domain::Styles& styles = roads.context.session.document().styles();
    // With three styles, rows 0 to 2 are valid and 3 is refused.
    if (*key->row >= styles.size()) {
      outcome = Reply::refused(kRowOutside);
    } else {
      // Points into the document's own styles. The command may change or erase that entry, so
      // `row` must not be used once it has been carried out.
      row = &std::next(styles.begin(), static_cast<std::ptrdiff_t>(*key->row))->second;
    }
  }
  if (!style_refused(outcome)) outcome = carry_out_style_command(roads, command, row);
  // Sent after a refusal as well, so that a client with a stale view receives the library it needs
  // to try again.
  post_style_views(roads);
  // Success posts an empty message, so the event goes out either way and can replace an earlier
  // refusal.
  const std::string status = style_refused(outcome) ? std::get<Reply::Refused>(outcome.value).message : std::string();
  roads.context.outbox.post(protocol::Event{protocol::Event::StyleRefused{status}});
  if (style_refused(outcome)) return outcome;
  // The source is read again, so the reply shows the rows and the fingerprint as they are after
  // the edit.
  return Reply{Reply::State{{protocol::Event{protocol::Event::StyleLibrary{style_library_view(style_source_of(roads))}}}}};
}

}  // namespace florn::renderer::window

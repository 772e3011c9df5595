// The prototype section: its collapsible sub-sections, the interaction rows,
// scroll position and frame scrolling, the scene's flows and its device.

#include <algorithm>
#include <cmath>

#include "base/text/format.hpp"
#include "domain/prototype/device_catalogue.hpp"
#include "ui/bands/inspector/sections.hpp"
#include "ui/widgets/menu.hpp"

namespace florn::ui::inspector {

using domain::LayoutDirection;
using domain::NodeData;

namespace prototype_detail {

// In the trigger, action and easing tables an entry's place is the number the model stores and the
// edit intent sends, so reordering one would give stored interactions another meaning. Lower-case
// words get their capital from display_label: "after delay" is shown as "After delay".
constexpr std::array<std::string_view, 4> kTriggers = {"click", "hover", "press", "after delay"};
constexpr std::array<std::string_view, 4> kActions = {"Navigate to", "Open overlay", "Close overlay", "Scroll to"};
constexpr std::array<std::string_view, 6> kTransitions = {"Instant", "Push",      "Move in",
                                                          "Dissolve", "Slide in", "Smart animate"};
constexpr std::array<std::string_view, 4> kEasings = {"linear", "ease in", "ease out", "ease in out"};
constexpr std::array<std::string_view, 4> kEdges = {"top", "bottom", "left", "right"};

// The transition kind's shown name, in the scene's order of kinds.
std::string_view transition_name(domain::TransitionKind kind) {
  // There is no default, and std::unreachable makes an unlisted value undefined behaviour rather
  // than an empty name. A new transition kind therefore needs its own case here.
  switch (kind) {
    case domain::TransitionKind::Instant:
      return "Instant";
    case domain::TransitionKind::Dissolve:
      return "Dissolve";
    case domain::TransitionKind::MoveIn:
      return "Move in";
    case domain::TransitionKind::Push:
      return "Push";
    case domain::TransitionKind::SlideIn:
      return "Slide in";
    case domain::TransitionKind::SmartAnimate:
      return "Smart animate";
  }
  std::unreachable();
}

// Turns a stored number into its word, and a number outside the table into a dash instead of
// reading past the end. With kEasings, 2 gives "ease out" and 4 gives the dash.
std::string at_or_dash(std::span<const std::string_view> names, std::size_t value) {
  return value < names.size() ? std::string(names[value]) : std::string("\u2014");
}

// Makes the 36-high frame that holds one row and returns it without touching the context.
// choice_row and number_field_row put their field straight under context.parent, so a caller who
// wants the slot around them must set it as parent first.
NodeId slot(RowContext& context, std::string_view key) {
  return context.builder.frame(context.parent, fmt::format("inspector/{}/pitch", key), LayoutDirection::Vertical,
                               context.width, 36.0F, 0.0F);
}

// Builds one block per interaction, in the model's order. The index i goes into the role strings
// and into the intents, so an edit lands on the interaction its row shows. The context's parent
// and width change along the way and must both be back in place before the next block.
void interactions(RowContext& context, const SelectionModel& model, const DisclosureMap& disclosures, Icons icons,
                  bool& open) {
  const CommonModel& c = model.common;
  const std::uint64_t count = c.interactions.size();
  // The add button sends the current count as its index, one past the last: with three
  // interactions it sends 3.
  open = disclosure(context, disclosures, "interactions", "Interactions",
                    ChoiceOption{"Add interaction", Intent::EditInteraction{8, 0, 0, count}}, icons);
  if (!open) return;
  Builder& b = context.builder;
  const NodeId section = context.parent;
  const float width = context.width;
  for (std::size_t i = 0; i < c.interactions.size(); ++i) {
    const InteractionModel& item = c.interactions[i];
    const bool back = i < c.prototype.back.size() && c.prototype.back[i];
    const NodeId block = b.frame(section, fmt::format("inspector/prototype/{}/block", i), LayoutDirection::Vertical,
                                 width, 0.0F, 0.0F);
    edit_layout(b, block, [](domain::AutoLayout& layout) { layout.gap = 0.0F; });
    const NodeId on_row = b.frame(block, fmt::format("inspector/prototype/{}/on-row", i), LayoutDirection::Horizontal,
                                  width, 36.0F, 0.0F);
    // choice_row takes its parent and width from the context, so both are narrowed here: 216 for
    // the trigger field, next to a remove button of 24.
    context.parent = on_row;
    context.width = 216.0F;
    std::vector<ChoiceOption> triggers;
    for (std::uint64_t t = 0; t < 4; ++t) {
      triggers.push_back({display_label(kTriggers[t]), Intent::EditInteraction{0, t, 0, i}});
    }
    choice_row(context, model, fmt::format("prototype/{}/trigger", i), "On", at_or_dash(kTriggers, item.trigger),
               std::move(triggers));
    icon_button(b, context.controls, on_row, fmt::format("inspector/prototype/{}/remove", i), "Remove interaction",
                24.0F, "x", Tri::Unset, true, Intent::EditInteraction{9, 0, 0, i}, icons);
    // The rows below take their slot from the context too. Without this they would land inside the
    // horizontal trigger row, at its narrower width.
    context.parent = block;
    context.width = width;

    // Back is a flag beside the action number, not a number of its own, so it is tested first and
    // hides whatever number the item holds. Choosing it sends kind 7, while the other three
    // choices send kind 1 with their action number.
    const std::string action = back ? std::string("Back") : at_or_dash(kActions, item.action);
    pitched_choice_row(context, model, fmt::format("prototype/{}/action", i), "Action", action,
                       {{"Navigate to", Intent::EditInteraction{1, 0, 0, i}},
                        {"Open overlay", Intent::EditInteraction{1, 1, 0, i}},
                        {"Close overlay", Intent::EditInteraction{1, 2, 0, i}},
                        {"Back", Intent::EditInteraction{7, 0, 0, i}}});
    if (!back && (item.action == 0 || item.action == 1)) {
      std::string target = "\u2014";
      // An unset target or an index past the names keeps the dash. The name is shown even if the
      // target is not among the allowed ones offered below.
      if (item.target && *item.target < c.prototype_names.size()) target = c.prototype_names[*item.target];
      std::vector<ChoiceOption> targets;
      for (std::uint64_t k = 0; k < c.prototype_names.size(); ++k) {
        const auto& allowed = c.prototype.target_indices;
        // Skipping a name leaves the numbering alone: with three names and allowed indices 0 and
        // 2, the second option sends 2, its place in prototype_names and not its place in the
        // menu.
        if (std::find(allowed.begin(), allowed.end(), k) == allowed.end()) continue;
        targets.push_back({c.prototype_names[k], Intent::EditInteraction{2, k, 0, i}});
      }
      pitched_choice_row(context, model, fmt::format("prototype/{}/target", i), "Target", target, std::move(targets));
    }
    b.frame(block, fmt::format("inspector/prototype/{}/animation-gap", i), LayoutDirection::Vertical, width, 12.0F,
            0.0F);
    Label::build(b, block, fmt::format("inspector/prototype/{}/animation", i), Label{"Animation", false});
    b.frame(block, fmt::format("inspector/prototype/{}/animation-space", i), LayoutDirection::Vertical, width, 8.0F,
            0.0F);
    const domain::TransitionKind kind = item.transition.kind;
    const std::string kind_key = fmt::format("prototype/{}/kind", i);
    popup_row(context, kind_key, "Transition", std::string(transition_name(kind)),
              Intent::OpenTransitionPopup{i, static_cast<std::uint8_t>(kind), {}});
    // Other kinds get no direction row. The arrows must stand in the order of the direction enum's
    // numbers, since d is both compared with the stored direction and sent as the new one.
    if (kind == domain::TransitionKind::MoveIn || kind == domain::TransitionKind::Push ||
        kind == domain::TransitionKind::SlideIn) {
      static constexpr std::array<std::string_view, 4> kArrows = {"arrow-left", "arrow-right", "arrow-up",
                                                                  "arrow-down"};
      std::vector<SegmentItem> items;
      for (std::uint64_t d = 0; d < 4; ++d) {
        items.push_back({std::string(kArrows[d]), static_cast<std::uint64_t>(item.transition.direction) == d,
                         Intent::EditInteraction{6, d, 0, i}});
      }
      icon_segments(context, fmt::format("prototype/{}/direction", i), std::nullopt, items, icons);
    }
    // Easing and duration share this row: 160, a gap of 6 and 82 make 248. Both builders read the
    // context's width, so it is set before each call.
    const NodeId timing = b.frame(block, fmt::format("inspector/prototype/{}/timing", i), LayoutDirection::Horizontal,
                                  width, 36.0F, 0.0F);
    edit_layout(b, timing, [](domain::AutoLayout& layout) { layout.gap = 6.0F; });
    context.parent = timing;
    context.width = 160.0F;
    std::vector<ChoiceOption> easings;
    for (std::uint64_t e = 0; e < 4; ++e) {
      easings.push_back({std::string(kEasings[e]), Intent::EditInteraction{4, e, 0, i}});
    }
    choice_row(context, model, fmt::format("prototype/{}/easing", i), "Easing",
               at_or_dash(kEasings, static_cast<std::size_t>(item.transition.easing)), std::move(easings));
    context.width = 82.0F;
    number_field_row(context, model, fmt::format("prototype/{}/duration", i), "ms",
                     static_cast<float>(item.transition.duration_ms), NumericField{19, 0, {i, i, 0}});
    context.parent = section;
    context.width = width;
    b.frame(section, fmt::format("inspector/prototype/{}/end", i), LayoutDirection::Vertical, width, 8.0F, 0.0F);
  }
}

// Requires a scroll position in the model, because it is dereferenced here without a test;
// prototype_section checks for one before it calls.
void scroll_position(RowContext& context, const SelectionModel& model, const DisclosureMap& disclosures, Icons icons,
                     bool& open) {
  const PrototypeModel& p = model.common.prototype;
  open = disclosure(context, disclosures, "scroll-position", "Scroll behaviour", std::nullopt, icons);
  if (!open) return;
  const ScrollPositionModel& position = *p.scroll_position;
  static constexpr std::array<std::string_view, 3> kKinds = {"Scroll with parent", "Fixed", "Sticky"};
  popup_row(context, "prototype/position", "Position", at_or_dash(kKinds, position.kind),
            Intent::OpenScrollPositionPopup{position.kind, position.edge, position.until, position.offset, {}});
  // Kind 2 is Sticky. The other two kinds show no edge, offset or end, so their section stops
  // after the popup.
  if (position.kind != 2) return;
  static constexpr std::array<std::string_view, 4> kEdgeIcons = {"arrow-up-to-line", "arrow-down-to-line",
                                                                 "arrow-left-to-line", "arrow-right-to-line"};
  std::vector<SegmentItem> edges;
  for (std::uint8_t e = 0; e < 4; ++e) {
    edges.push_back({std::string(kEdgeIcons[e]), position.edge == e, Intent::EditScrollPosition{3, static_cast<float>(e)}});
  }
  icon_segments(context, "prototype/edge", std::string("Edge"), edges, icons);
  const NodeId parent = context.parent;
  // number_field_row makes no slot of its own, so one is set as its parent and the old parent is
  // put back afterwards. pitched_choice_row does the same by itself.
  context.parent = slot(context, "prototype/offset");
  number_field_row(context, model, "prototype/offset", "Offset", position.offset, NumericField{20, 0, {}});
  context.parent = parent;
  pitched_choice_row(context, model, "prototype/until", "Until",
                     position.until == 1 ? "The frame ends" : "Its parent ends",
                     {{"Its parent ends", Intent::EditScrollPosition{5, 0.0F}},
                      {"The frame ends", Intent::EditScrollPosition{5, 1.0F}}});
  // With edge 0, until 1 and a frame named Home this reads "Stays at the top while Home is on
  // screen, then scrolls away with it."
  note(context, "sticky-note",
       fmt::format("Stays at the {} while {} is on screen, then scrolls away with it.",
                   at_or_dash(kEdges, position.edge), position.until == 1 ? p.frame_name : p.parent_name));
}

void frame_scroll(RowContext& context, const SelectionModel& model, const DisclosureMap& disclosures, Icons icons,
                  bool& open) {
  const PrototypeModel& p = model.common.prototype;
  open = disclosure(context, disclosures, "frame-scroll", "Scroll behaviour", std::nullopt, icons);
  if (!open) return;
  static constexpr std::array<std::string_view, 3> kAxes = {"Horizontal", "Vertical", "Both"};
  // An empty axis in the model means no scrolling, but the intent sends 3 for it. The menu's order
  // also differs from kAxes, so the numbers are written out: Vertical comes before Horizontal yet
  // sends 1, and Horizontal sends 0.
  pitched_choice_row(context, model, "prototype/overflow", "Overflow",
                     p.scroll_axis ? at_or_dash(kAxes, *p.scroll_axis) : std::string("No scrolling"),
                     {{"No scrolling", Intent::SetScrollOverflow{3}},
                      {"Vertical", Intent::SetScrollOverflow{1}},
                      {"Horizontal", Intent::SetScrollOverflow{0}},
                      {"Both", Intent::SetScrollOverflow{2}}});
  const ScrollBehaviourModel& behaviour = p.behaviour;
  // Kind 2 edits the snap, 3 the scrollbars, 4 the bounce, and 0 sets the start to the top. None
  // of these names a node; the start entries further down do, so they build their intent directly
  // with kind 1.
  auto edit = [](std::uint8_t kind, std::uint8_t value) { return Intent::EditScrollBehaviour{kind, value, {}}; };
  static constexpr std::array<std::string_view, 3> kSnaps = {"Off", "To children", "By page"};
  static constexpr std::array<std::string_view, 3> kBars = {"While scrolling", "Always", "Never"};
  pitched_choice_row(context, model, "prototype/snap", "Snap", at_or_dash(kSnaps, behaviour.snap),
                     {{"Off", edit(2, 0)}, {"To children", edit(2, 1)}, {"By page", edit(2, 2)}});
  pitched_choice_row(context, model, "prototype/scrollbars", "Scrollbars", at_or_dash(kBars, behaviour.scrollbars),
                     {{"While scrolling", edit(3, 0)}, {"Always", edit(3, 1)}, {"Never", edit(3, 2)}});
  pitched_choice_row(context, model, "prototype/bounce", "Bounce", behaviour.bounce ? "On" : "Off",
                     {{"On", edit(4, 1)}, {"Off", edit(4, 0)}});
  // Without a start node the field reads Top. A node found in the entries gives its name, and one
  // that is not listed gives the dash.
  std::string start = "Top";
  if (behaviour.start) {
    start = "\u2014";
    for (const StartEntry& entry : p.starts) {
      if (entry.node == *behaviour.start) {
        start = entry.name;
        break;
      }
    }
  }
  std::vector<ChoiceOption> starts = {{"Top", edit(0, 0)}};
  for (const StartEntry& entry : p.starts) {
    starts.push_back({entry.name, Intent::EditScrollBehaviour{1, 0, entry.node}});
  }
  pitched_choice_row(context, model, "prototype/start", "Starts at", start, std::move(starts));
}

// Works without a known model as well: entry is then null, the model row reads "Screen only", the
// finish reads "Black" and has no swatches, and the remaining rows are built as usual.
void device(RowContext& context, const SelectionModel& model, const DisclosureMap& disclosures, Icons icons,
            bool& open) {
  const domain::PrototypeDevice& device = model.common.prototype.device;
  open = disclosure(context, disclosures, "device", "Device", std::nullopt, icons);
  if (!open) return;
  Builder& b = context.builder;
  const float width = context.width;
  const domain::DeviceModel* entry = device.model ? domain::find_device_model(*device.model) : nullptr;
  popup_row(context, "prototype/device/model", "Model",
            entry != nullptr ? std::string(entry->display_name) : std::string("Screen only"),
            Intent::OpenDevicePicker{{}, "", device.model, 0, {}});

  const NodeId finish_slot = b.frame(context.parent, "inspector/prototype/device/finish/pitch",
                                     LayoutDirection::Vertical, width, 36.0F, 0.0F);
  const domain::DeviceFinish* finish = entry != nullptr ? entry->find_finish(device.finish) : nullptr;
  const NodeId finish_field =
      b.labelled_field(finish_slot, "inspector/prototype/device/finish", "Finish", width,
                       finish != nullptr ? std::string(finish->display_name) : std::string("Black"), false);
  if (entry != nullptr) {
    const auto n = static_cast<float>(entry->finishes.size());
    // The swatches end 9 before the right edge, and the value text gets the room to their left. At
    // width 248 with 4 finishes, x0 is 248 - 9 - 64 = 175 and v is 107, so the text starts at 175
    // - 8 - 107 = 60 and stops 8 before the first swatch. If many finishes push x0 below 68, v is
    // held at 0 instead of turning negative.
    const float x0 = width - 9.0F - 16.0F * n;
    const float v = std::max(x0 - 68.0F, 0.0F);
    edit_chrome(b, role_id("inspector/prototype/device/finish/value"), [x0, v](domain::Node& node) {
      node.sizing.width = domain::AxisSizing{domain::SizingMode::Fixed, v, v};
      node.layout_position = domain::LayoutPosition::Absolute;
      if (auto* text = node.data.get_if<domain::Text>()) text->size = base::Vec2{v, 16.0F};
      node.transform = domain::Transform3{};
      node.transform.translation = base::Vec3{x0 - 8.0F - v, 6.0F, 0.0F};
    });
    for (std::size_t j = 0; j < entry->finishes.size(); ++j) {
      const domain::DeviceFinish& option = entry->finishes[j];
      const bool current = option.id == device.finish;
      domain::Frame swatch = domain::Frame::with_size(16.0F, 16.0F);
      swatch.fill = {solid_paint(option.color)};
      if (current) {
        domain::Stroke ring = domain::Stroke::solid(b.palette.rgba(Token::Foreground), 2.0F);
        ring.alignment = domain::StrokeAlignment::Outside;
        ring.join = domain::StrokeJoin::Miter;
        ring.miter_limit = 4.0F;
        swatch.strokes = {ring};
      }
      const std::string role = fmt::format("inspector/prototype/device/finish/{}", j);
      domain::Node node = chrome_node(role, NodeData{swatch});
      node.layout_position = domain::LayoutPosition::Absolute;
      node.transform.translation = base::Vec3{x0 + 16.0F * static_cast<float>(j), 6.0F, 0.0F};
      // The id is copied before the node is moved away, as the role entry and the control below
      // both need it.
      const NodeId id = node.id;
      b.insert_node(finish_field, std::move(node), role);
      RoleEntry swatch_entry = RoleEntry::named(std::string(option.display_name), RoleKind::Swatch);
      swatch_entry.active = tri(current);
      b.roles.insert(id, std::move(swatch_entry));
      context.add(Intent::EditPrototypeDevice{1, std::string(option.id), 0}, id);
    }
  }

  // From here on, kinds 2, 3 and 4 set the orientation, what is shown and the status bar, with 0
  // for the first choice and 1 for the second. Kind 1, sent by the swatches, carries an id
  // instead.
  const bool landscape = device.orientation == domain::DeviceOrientation::Landscape;
  icon_segments(context, "prototype/device/orientation", std::string("Orientation"),
                {{"rectangle-vertical", !landscape, Intent::EditPrototypeDevice{2, "", 0}},
                 {"rectangle-horizontal", landscape, Intent::EditPrototypeDevice{2, "", 1}}},
                icons);
  const bool screen_only = device.show == domain::DeviceShow::ScreenOnly;
  pitched_choice_row(context, model, "prototype/device/show", "Show", screen_only ? "Screen only" : "Device frame",
                     {{"Device frame", Intent::EditPrototypeDevice{3, "", 0}},
                      {"Screen only", Intent::EditPrototypeDevice{3, "", 1}}});
  const bool hidden = device.status_bar == domain::StatusBar::Hidden;
  pitched_choice_row(context, model, "prototype/device/status", "Status bar", hidden ? "Hidden" : "Simulated",
                     {{"Simulated", Intent::EditPrototypeDevice{4, "", 0}},
                      {"Hidden", Intent::EditPrototypeDevice{4, "", 1}}});

  // No background reads "canvas", a transparent one reads as black at 0%, a plain colour gives its
  // hex, and an HDRI has no such short form and gets the dash.
  std::string background = "canvas";
  if (device.background) {
    const domain::Background::Kind& kind = device.background->kind;
    if (std::holds_alternative<domain::Background::Transparent>(kind)) background = "000000 \u00b7 0%";
    if (const auto* colour = std::get_if<domain::Background::Color>(&kind)) background = colour_hex(colour->color);
    if (std::holds_alternative<domain::Background::Hdri>(kind)) background = "\u2014";
  }
  const NodeId background_slot = b.frame(context.parent, "inspector/prototype/device/background/pitch",
                                         LayoutDirection::Vertical, width, 36.0F, 0.0F);
  const NodeId field =
      b.labelled_field(background_slot, "inspector/prototype/device/background", "Background", width, background, true);
  RoleEntry field_entry = RoleEntry::named("Background", RoleKind::Popup);
  field_entry.tooltip = background;
  field_entry.open = Tri::Off;
  b.roles.insert(field, std::move(field_entry));
  context.add(Intent::OpenBackgroundPicker{}, field);
  note(context, "device-note", "Sizes come from the model. A frame of another size is scaled to its width.");
}

}  // namespace prototype_detail

using namespace prototype_detail;

// Builds a sub-section's header and returns whether its body should follow. The state is stored
// under the id made from the role, the same id that ToggleDisclosure sends, so two sections with
// the same key would fold together. A section with no stored state counts as open.
bool disclosure(RowContext& context, const DisclosureMap& disclosures, std::string_view key, const std::string& title,
                std::optional<ChoiceOption> action, Icons icons) {
  Builder& b = context.builder;
  const float width = context.width;
  const std::string base = fmt::format("inspector/prototype/{}", key);
  const NodeId id = role_id(base + "/disclosure");
  const auto found = disclosures.find(id);
  const bool open = found == disclosures.end() || found->second;
  stack(b, context.parent, base + "/section-space", width, 1.0F, 0.0F, LayoutDirection::Horizontal);
  // The spacing depends on the state: open, the header takes 1 + 33 + 16 + 10 = 60 in height;
  // closed, it takes 1 + 9 + 16 + 18 = 44.
  b.frame(context.parent, base + "/top", LayoutDirection::Vertical, width, open ? 33.0F : 9.0F, 0.0F);
  const NodeId header = b.frame(context.parent, base + "/header", LayoutDirection::Horizontal, width, 16.0F, 0.0F);
  edit_layout(b, header, [](domain::AutoLayout& layout) {
    layout.gap = 0.0F;
    layout.cross = domain::CrossAlign::Center;
  });
  const NodeId title_id = Label::build(b, header, base + "/title", Label{title, false});
  // The title gives up the 24 that an add button needs. 208 + 24 + 24 and 232 + 24 both make 256,
  // so the chevron keeps its place either way.
  const float title_width = action ? 208.0F : 232.0F;
  edit_chrome(b, title_id, [title_width](domain::Node& node) {
    node.sizing.width = domain::AxisSizing{domain::SizingMode::Fixed, title_width, title_width};
  });
  if (action) {
    // This is read before the intent is moved into the button. An Unavailable intent, like the one
    // for Flows, still gets a plus, but icon_button draws it faded and adds no control for it.
    const bool enabled = !action->intent.is<Intent::Unavailable>();
    icon_button(b, context.controls, header, base + "/add", action->label, 24.0F, "plus", Tri::Unset, enabled,
                std::move(action->intent), icons);
  }
  context.add(Intent::ToggleDisclosure{id}, title_id);
  icon_button(b, context.controls, header, base + "/chevron", title, 24.0F, open ? "chevron-down" : "chevron-right",
              Tri::Unset, true, Intent::ToggleDisclosure{id}, icons);
  b.frame(context.parent, base + "/gap", LayoutDirection::Vertical, width, open ? 10.0F : 18.0F, 0.0F);
  return open;
}

void popup_row(RowContext& context, std::string_view key, const std::string& label, const std::string& value,
               Intent popup) {
  Builder& b = context.builder;
  const NodeId pitch = slot(context, key);
  const NodeId field = b.labelled_field(pitch, fmt::format("inspector/{}", key), label, context.width, value, true);
  RoleEntry entry = RoleEntry::named(label, RoleKind::Popup);
  entry.tooltip = value;
  entry.open = Tri::Off;
  b.roles.insert(field, std::move(entry));
  // The popup opens anchored at the field.
  std::visit(
      [&field](auto& kind) {
        // The test is made at compile time for each kind of intent, so a kind without such a
        // member passes through unchanged. It has to come before the popup is moved into the
        // control below.
        if constexpr (requires { kind.field = field; }) kind.field = field;
      },
      popup.kind);
  context.add(std::move(popup), field);
}

void pitched_choice_row(RowContext& context, const SelectionModel& model, std::string_view key,
                        const std::string& label, const std::string& value, std::vector<ChoiceOption> options) {
  const NodeId parent = context.parent;
  context.parent = slot(context, key);
  choice_row(context, model, key, label, value, std::move(options));
  context.parent = parent;
}

// With a label, small buttons stand at the right end; without one, wide buttons run from the left.
// At width 248, two labelled items start at 248 - 9 - 48 = 191, while four unlabelled ones reach
// from 5 to 5 + 4 * 59.5 = 243, which leaves 5 on either side.
std::size_t icon_segments(RowContext& context, std::string_view key, const std::optional<std::string>& label,
                          const std::vector<SegmentItem>& items, Icons icons) {
  Builder& b = context.builder;
  const float width = context.width;
  const NodeId pitch = slot(context, key);
  const std::string role = fmt::format("inspector/{}", key);
  const NodeId field = b.labelled_field(pitch, role, label.value_or(""), width, "", false);
  const auto n = static_cast<float>(items.size());
  const float segment_width = label ? 24.0F : 59.5F;
  const float segment_height = label ? 20.0F : 24.0F;
  const float top = label ? 4.0F : 2.0F;
  const float x0 = label ? width - 9.0F - 24.0F * n : 5.0F;
  if (!label) {
    // Without a label the whole field becomes an accent-coloured track, and that reverses the
    // fills below: the selected segment takes the card colour and the others merge with the track.
    // With a label the selected segment is the accented one.
    edit_chrome(b, field, [&b](domain::Node& node) { node.data.get_if<domain::Frame>()->fill = {b.palette.solid(Token::Accent)}; });
  }
  for (std::size_t j = 0; j < items.size(); ++j) {
    const SegmentItem& item = items[j];
    const NodeId id = icon_button(b, context.controls, field, fmt::format("{}/{}", role, j), item.icon,
                                  segment_width, item.icon, tri(item.selected), true, item.intent.clone(), icons);
    const bool accent = label ? item.selected : !item.selected;
    // icon_button has made a box 28 high and chosen a fill from the active state. Both are
    // replaced here, so this edit must follow that call.
    edit_chrome(b, id, [&](domain::Node& node) {
      node.layout_position = domain::LayoutPosition::Absolute;
      node.transform.translation = base::Vec3{x0 + static_cast<float>(j) * segment_width, top, 0.0F};
      auto* frame = node.data.get_if<domain::Frame>();
      frame->size = base::Vec2{segment_width, segment_height};
      frame->fill = {b.palette.solid(accent ? Token::Accent : Token::Card)};
    });
  }
  return items.size();
}

void note(RowContext& context, std::string_view key, const std::string& text) {
  Builder& b = context.builder;
  const std::string role = fmt::format("inspector/prototype/{}", key);
  b.frame(context.parent, role + "/gap", LayoutDirection::Vertical, context.width, 8.0F, 0.0F);
  domain::Text payload = domain::Text::styled(chrome_span(text, "Inter", 12.0F, b.palette.rgba(Token::MutedForeground)));
  payload.resize = domain::TextResize::Fixed;
  payload.size = base::Vec2{context.width, 40.0F};
  const NodeId id = b.insert(context.parent, role, NodeData{payload});
  hold_text_box(b.scene, id, context.width, 40.0F);
  b.register_role(id, text, RoleKind::Text);
}

// Chooses the sub-sections from the selection. A count of zero gives flows and device; unclipped
// content gives interactions, then a scroll position if there is one; clipped content gives the
// scroll position or, failing that, frame scrolling. The result and the bottom space follow the
// last sub-section built, so open interactions above a closed scroll position return false.
bool prototype_section(RowContext& context, const SelectionModel& model, const DisclosureMap& disclosures,
                       Icons icons) {
  Builder& b = context.builder;
  const NodeId outer = context.parent;
  const NodeId section =
      b.frame(context.parent, "inspector/prototype", LayoutDirection::Vertical, context.width, 0.0F, 0.0F);
  edit_layout(b, section, [](domain::AutoLayout& layout) { layout.gap = 0.0F; });
  context.parent = section;
  bool open = false;
  if (model.common.count == 0) {
    open = disclosure(context, disclosures, "flows", "Flows", ChoiceOption{"Add flow", Intent::Unavailable{}}, icons);
    if (open) {
      b.frame(section, "inspector/prototype/flows/bottom", LayoutDirection::Vertical, context.width, 24.0F, 0.0F);
    }
    // This overwrites the state that flows left in open. An open flows section has already added
    // its own 24 of space.
    device(context, model, disclosures, icons, open);
  } else if (!model.clips_content) {
    interactions(context, model, disclosures, icons, open);
    if (model.common.prototype.scroll_position) scroll_position(context, model, disclosures, icons, open);
  } else if (model.common.prototype.scroll_position) {
    scroll_position(context, model, disclosures, icons, open);
  } else {
    frame_scroll(context, model, disclosures, icons, open);
  }
  if (open) b.frame(section, "inspector/prototype/bottom", LayoutDirection::Vertical, context.width, 16.0F, 0.0F);
  context.parent = outer;
  return open;
}

}  // namespace florn::ui::inspector

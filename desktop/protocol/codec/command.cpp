/*
 * Turns commands into one-line texts and back, with the fields separated by US. `Command::decode`
 * looks the first field up in a single index of verbs, then either copies a ready command from the
 * bare table or hands the remaining fields to `read_fields`. `Command::encode` visits the held
 * kind, writes the verb chosen by `verb_of` and appends the fields. Reader and writer are separate
 * code, so the field order of a verb has to be changed in both together. A missing or malformed
 * field refuses the whole line with an empty optional; no partly filled command is returned.
 */
#include "protocol/codec/command.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "base/text/utf8.hpp"
#include "domain/scene/wire_names.hpp"
#include "protocol/codec/field_rules.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/fields.hpp"
#include "protocol/wire/id_text.hpp"
#include "protocol/wire/ids.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/paint_text.hpp"
#include "protocol/wire/separators.hpp"
#include "protocol/wire/word_index.hpp"
#include "protocol/wire/word_table.hpp"

namespace florn::protocol {
namespace {

// Applied to style names through `read_name`, and counted after unescaping.
constexpr std::size_t kMaxNameChars = 256;
constexpr std::size_t kMaxSelectionDashes = 16;

// Commands without fields: the line is exactly the verb. One table serves
// reader and writer.
const std::vector<std::pair<std::string_view, Command::Variant>>& bare_commands() {
  using C = Command;
  // The position in this table is part of the verb's number in `command_verb_index`:
  // "zoomselection" stands at 3 and gets 42 + 3 = 45. Rows may be reordered freely, because the
  // index is built from this same table.
  static const std::vector<std::pair<std::string_view, Command::Variant>> table{
      {"historyundo", C::HistoryUndo{}},
      {"historyredo", C::HistoryRedo{}},
      {"settings", C::Settings{}},
      {"zoomselection", C::ZoomSelection{}},
      {"zoomfit", C::ZoomFit{}},
      {"closesettings", C::CloseSettings{}},
      {"onboarding", C::Onboarding{}},
      {"component", C::Component{}},
      {"stylelibrary", C::StyleLibrary{}},
      {"selectioninteractionadd", C::SelectionInteractionAdd{}},
      {"begingesture", C::BeginGesture{}},
      {"commitgesture", C::CommitGesture{}},
      {"abortgesture", C::AbortGesture{}},
      {"unfocus", C::Unfocus{}},
      {"takekeyboard", C::TakeKeyboard{}},
      {"selectnone", C::SelectNone{}},
      {"toggleleftpanel", C::ToggleLeftPanel{}},
      {"zoom100", C::Zoom100{}},
  };
  return table;
}

// Used by `frame_field_from_wire` for reading and by `encode` for writing, so a changed word
// changes both directions at once.
constexpr std::array<std::string_view, 4> kFrameFields{"x", "y", "w", "h"};

std::optional<Command::FrameField> frame_field_from_wire(std::string_view word) {
  return word_from_table<Command::FrameField>(kFrameFields, word);
}

// ---------------------------------------------------------------------------
// Field readers

std::optional<float> read_finite_f32(FieldIter& fields) { return fields.next().and_then(parse_finite_f32); }

// The next four fields as command, shift, alt and control.
std::optional<KeyModifiers> read_modifier_flags(FieldIter& fields) {
  // A missing field and an unreadable one end the same way: `and_then` passes an empty optional
  // on, and the check below refuses both. `append_modifiers` writes the flags in this same order.
  const auto command = fields.next().and_then(parse_flag);
  const auto shift = fields.next().and_then(parse_flag);
  const auto alt = fields.next().and_then(parse_flag);
  const auto control = fields.next().and_then(parse_flag);
  if (!command || !shift || !alt || !control) return std::nullopt;
  return KeyModifiers{*command, *shift, *alt, *control};
}

// Empty: none (the outer optional holds); else a count; else failure.
std::optional<std::optional<std::uint64_t>> parse_optional_u64(std::string_view text) {
  // The inner type is spelled out because a plain nullopt would empty the outer optional and mean
  // failure. So "" gives an engaged result holding none, "7" gives 7, and "x" gives nullopt.
  if (text.empty()) return std::optional<std::uint64_t>{};
  const auto value = parse_u64(text);
  if (!value) return std::nullopt;
  return std::optional<std::uint64_t>{*value};
}

// Takes all the fields that are left, so nothing can follow the ids on a line. One bad id refuses
// the whole list, and so does a list without ids. Order and repeats are kept as sent.
std::optional<std::vector<domain::NodeId>> read_node_ids(FieldIter& fields) {
  std::vector<domain::NodeId> nodes;
  while (auto piece = fields.next()) {
    const auto node = parse_node_id(*piece);
    if (!node) return std::nullopt;
    nodes.push_back(*node);
  }
  if (nodes.empty()) return std::nullopt;
  return nodes;
}

// The length is measured on the unescaped text, so an escape sequence counts as what it stands
// for. A missing field fails, while an empty one is a valid, empty name.
std::optional<std::string> read_name(FieldIter& fields, std::size_t max_chars) {
  const auto field = fields.next();
  if (!field) return std::nullopt;
  std::string name = unescape_field(*field);
  if (base::count_chars(name) > max_chars) return std::nullopt;
  return name;
}

// ","-separated lengths, at most 16, no empty item; the empty field is none.
std::optional<std::vector<float>> read_selection_dashes(std::string_view text) {
  std::vector<float> dashes;
  if (text.empty()) return dashes;
  FieldIter pieces = split_fields(text, ',');
  while (auto piece = pieces.next()) {
    const auto length = parse_finite_f32(*piece);
    // The size is tested before the push, so 16 lengths pass and the seventeenth finds the list
    // full and refuses the whole field instead of cutting it short.
    if (!length || dashes.size() == kMaxSelectionDashes) return std::nullopt;
    dashes.push_back(*length);
  }
  return dashes;
}

// Reads a word and a value and sets exactly one member of the patch: "duration" followed by "200"
// gives a patch with just `duration` = 200. `append_patch` is the writing side, and its words must
// stay the same as these.
std::optional<InteractionPatch> read_patch(FieldIter& fields) {
  const auto word = fields.next();
  const auto value = fields.next();
  if (!word || !value) return std::nullopt;
  InteractionPatch patch;
  if (*word == "trigger") {
    // The parsed optional goes straight into the member, so it has to be tested afterwards: an
    // unreadable value would otherwise leave a patch that sets nothing.
    patch.trigger = domain::from_wire<domain::TriggerKind>(*value);
    if (!patch.trigger) return std::nullopt;
  } else if (*word == "action") {
    patch.action = domain::from_wire<domain::ActionKind>(*value);
    if (!patch.action) return std::nullopt;
  } else if (*word == "target") {
    patch.target = parse_u64(*value);
    if (!patch.target) return std::nullopt;
  } else if (*word == "duration") {
    patch.duration = parse_u32(*value);
    if (!patch.duration) return std::nullopt;
  } else if (*word == "easing") {
    patch.easing = domain::from_wire<domain::Easing>(*value);
    if (!patch.easing) return std::nullopt;
  } else {
    // Unknown words are refused, among them the "invalid" that `append_patch` writes for an empty
    // patch.
    return std::nullopt;
  }
  return patch;
}

// The view stamp US the row of the layer family.
struct RowPair {
  std::uint64_t view = 0, row = 0;
};
// Both fields are taken before either is checked, so callers can read the rest of their fields
// first and test everything together. The view goes through `parse_u64` here but through
// `parse_canonical_u64` in `read_view_row`, so the two readers are not interchangeable.
std::optional<RowPair> read_row_pair(FieldIter& fields) {
  const auto view = fields.next().and_then(parse_u64);
  const auto row = fields.next().and_then(parse_u64);
  if (!view || !row) return std::nullopt;
  return RowPair{*view, *row};
}

// View (canonical) and row of the style commands.
std::optional<RowPair> read_view_row(FieldIter& fields) {
  const auto view = fields.next().and_then(parse_canonical_u64);
  const auto row = fields.next().and_then(parse_u64);
  if (!view || !row) return std::nullopt;
  return RowPair{*view, *row};
}

// The verbs that take fields, in the order of `kFieldVerbs`.
enum class Verb : std::uint8_t {
  // The values run from 0 without gaps, because `Command::decode` casts a position in
  // `kFieldVerbs` back to this type. `AgentEffort` has to stay last, as the size assertion below
  // counts from it.
  SetTheme, PrototypeMode, ComponentReset, ComponentSwap, ComponentResetAll, StyleCreate, StyleCapture,
  StyleRename, StyleDelete, StyleApply, StyleUpdate, StyleDetach, SelectionPaint, SelectionPaintFit,
  SelectionDashes, SelectionInteraction, SelectionInteractionRemove, Tool, Scene, Align, Distribute, Report,
  Layer, SelectAgentModel, RenameLayer, ReorderLayer, ReparentLayer, LayerVisible, LayerLocked, ExpandLayer,
  SelectLayerModified, Field, Property, Cursor, Scroll, Click, Press, Key, Select, SelectAdd, ThreadPanel,
  AgentEffort,
};

// The word at position n belongs to the `Verb` of value n: "tool" stands at 17, as does
// `Verb::Tool`. A new verb goes into both lists at the same place.
constexpr std::array<std::string_view, 42> kFieldVerbs{
    "settheme",       "prototypemode",   "componentreset",       "componentswap",
    "componentresetall", "stylecreate",  "stylecapture",         "stylerename",
    "styledelete",    "styleapply",      "styleupdate",          "styledetach",
    "selectionpaint", "selectionpaintfit", "selectiondashes",    "selectioninteraction",
    "selectioninteractionremove", "tool", "scene",               "align",
    "distribute",     "report",          "layer",                "selectagentmodel",
    "renamelayer",    "reorderlayer",    "reparentlayer",        "layervisible",
    "layerlocked",    "expandlayer",     "selectlayermodified",  "field",
    "property",       "cursor",          "scroll",               "click",
    "press",          "key",             "select",               "selectadd",
    "threadpanel",    "agenteffort",
};
// Ties the two lengths together: `AgentEffort` is 41, so the table must have 42 places. It
// compares sizes and not order, which has to be kept by hand.
static_assert(kFieldVerbs.size() == static_cast<std::size_t>(Verb::AgentEffort) + 1);

// Every verb: those with fields by their `Verb`, the bare ones after them by
// their place in `bare_commands`.
const WordIndex& command_verb_index() {
  // Built once, on the first call. The words are views of string literals, so they stay valid
  // after the temporary vector is gone.
  static const WordIndex index = [] {
    std::vector<std::pair<std::string_view, std::size_t>> words;
    // `words.size()` is evaluated before the element is added and is therefore its own position.
    // The first loop hands out 0 to 41, and the second carries on from 42, starting with
    // "historyundo".
    for (const std::string_view verb : kFieldVerbs) words.emplace_back(verb, words.size());
    for (const auto& [verb, value] : bare_commands()) words.emplace_back(verb, words.size());
    return WordIndex(words);
  }();
  return index;
}

// A command of one kind, built where the caller's result lives.
template <typename Kind>
std::optional<Command> built(Kind&& kind) {
  // Forwarding moves a temporary kind into the command, so names, node lists and dashes are not
  // copied.
  return std::optional<Command>(std::in_place, std::forward<Kind>(kind));
}

// The fields of one verb, read in order; `exact` lines must end after them.
// Each kind is built in the command it returns: the command is not moved
// again on its way out.
std::optional<Command> read_fields(Verb verb, FieldIter& fields, bool& exact) {
  using C = Command;
  // Set first, so that a case has to opt out to let further fields through; the tool, scene,
  // align, distribute and report group is the one that does.
  exact = true;
  switch (verb) {
    case Verb::SetTheme: {
      const auto theme = fields.next().and_then(application::ThemeChoice::from_wire);
      if (!theme) return std::nullopt;
      return built(C::SetTheme{*theme});
    }
    case Verb::PrototypeMode: {
      const auto view = fields.next().and_then(parse_canonical_u64);
      const auto index = fields.next().and_then(parse_canonical_u64);
      const auto running = fields.next().and_then(parse_flag);
      if (!view || !index || !running) return std::nullopt;
      return built(C::PrototypeMode{*view, *index, *running});
    }
    // Both verbs have the same fields, so one case reads them and the verb decides at the end
    // which kind is built. Several cases below work this way.
    case Verb::ComponentReset: case Verb::ComponentSwap: {
      const auto view = fields.next().and_then(parse_canonical_u64);
      const auto index = fields.next().and_then(parse_canonical_u64);
      if (!view || !index) return std::nullopt;
      if (verb == Verb::ComponentReset) return built(C::ComponentReset{*view, *index});
      return built(C::ComponentSwap{*view, *index});
    }
    case Verb::ComponentResetAll: {
      const auto view = fields.next().and_then(parse_canonical_u64);
      if (!view) return std::nullopt;
      return built(C::ComponentResetAll{*view});
    }
    // Two verbs give one kind: the last member, `capture`, records which of them was read, and
    // `verb_of` uses it to choose the verb when writing.
    case Verb::StyleCreate: case Verb::StyleCapture: {
      const auto view = fields.next().and_then(parse_canonical_u64);
      const auto kind = fields.next().and_then(domain::from_wire<domain::StyleKind>);
      if (!view || !kind) return std::nullopt;
      // Not const, so that the text can be moved into the command below.
      auto name = read_name(fields, kMaxNameChars);
      if (!name) return std::nullopt;
      return built(C::StyleCreate{*view, *kind, std::move(*name), verb == Verb::StyleCapture});
    }
    case Verb::StyleRename: {
      // Reads the view in its canonical form. The layer verbs further down use `read_row_pair`
      // instead.
      const auto at = read_view_row(fields);
      if (!at) return std::nullopt;
      auto name = read_name(fields, kMaxNameChars);
      if (!name) return std::nullopt;
      return built(C::StyleRename{at->view, at->row, std::move(*name)});
    }
    case Verb::StyleDelete: case Verb::StyleApply: case Verb::StyleUpdate: {
      const auto at = read_view_row(fields);
      if (!at) return std::nullopt;
      if (verb == Verb::StyleDelete) return built(C::StyleDelete{at->view, at->row});
      if (verb == Verb::StyleApply) return built(C::StyleApply{at->view, at->row});
      return built(C::StyleUpdate{at->view, at->row});
    }
    case Verb::StyleDetach: {
      const auto view = fields.next().and_then(parse_canonical_u64);
      const auto kind = fields.next().and_then(domain::from_wire<domain::StyleKind>);
      if (!view || !kind) return std::nullopt;
      return built(C::StyleDetach{*view, *kind});
    }
    case Verb::SelectionPaint: case Verb::SelectionPaintFit: {
      const auto target = fields.next().and_then(parse_i32);
      const auto index = fields.next().and_then(parse_u64);
      if (!target || !index) return std::nullopt;
      // The verb decides how the third field is read: as an image fit here, as a paint below. The
      // target goes through `parse_i32` and may be negative, unlike the index.
      if (verb == Verb::SelectionPaintFit) {
        const auto fit = fields.next().and_then(domain::from_wire<domain::ImageFit>);
        if (!fit) return std::nullopt;
        return built(C::SelectionPaintFit{*target, *index, *fit});
      }
      auto paint = fields.next().and_then(decode_single_paint);
      if (!paint) return std::nullopt;
      return built(C::SelectionPaint{*target, *index, std::move(*paint)});
    }
    case Verb::SelectionDashes: {
      const auto stroke = fields.next().and_then(parse_u64);
      // A missing field fails, but an empty one gives an engaged, empty list: the verb, a stroke
      // of 0 and an empty field make a valid command without dashes.
      auto dashes = fields.next().and_then(read_selection_dashes);
      if (!stroke || !dashes) return std::nullopt;
      return built(C::SelectionDashes{*stroke, std::move(*dashes)});
    }
    case Verb::SelectionInteraction: {
      const auto index = fields.next().and_then(parse_u64);
      if (!index) return std::nullopt;
      const auto patch = read_patch(fields);
      if (!patch) return std::nullopt;
      return built(C::SelectionInteraction{*index, *patch});
    }
    case Verb::SelectionInteractionRemove: {
      const auto index = fields.next().and_then(parse_u64);
      if (!index) return std::nullopt;
      return built(C::SelectionInteractionRemove{*index});
    }
    case Verb::Tool: case Verb::Scene: case Verb::Align: case Verb::Distribute: case Verb::Report: {
      // Fields beyond the first are ignored for these verbs: "tool", a known word and then some
      // further field still reads as that tool.
      exact = false;
      const auto field = fields.next();
      if (!field) return std::nullopt;
      // The text is stored as it arrives, without unescaping; `encode` likewise writes it without
      // escaping.
      if (verb == Verb::Report) return built(C::Report{std::string(*field)});
      if (verb == Verb::Tool) {
        const auto tool = Tool::from_wire(*field);
        if (!tool) return std::nullopt;
        return built(C::SelectTool{*tool});
      }
      if (verb == Verb::Align) {
        const auto align = domain::from_wire<domain::Align>(*field);
        if (!align) return std::nullopt;
        return built(C::Align{*align});
      }
      if (verb == Verb::Distribute) {
        const auto distribute = domain::from_wire<domain::Distribute>(*field);
        if (!distribute) return std::nullopt;
        return built(C::Distribute{*distribute});
      }
      // Scene is the one verb of the group left at this point, and its field is a row number.
      const auto row = parse_u64(*field);
      if (!row) return std::nullopt;
      return built(C::Scene{*row});
    }
    case Verb::Layer: case Verb::SelectAgentModel: {
      const auto number = fields.next().and_then(parse_u64);
      if (!number) return std::nullopt;
      if (verb == Verb::Layer) return built(C::Layer{*number});
      return built(C::SelectAgentModel{*number});
    }
    case Verb::RenameLayer: {
      const auto rows = read_row_pair(fields);
      // Read without `read_name`, so no length limit applies to a layer's name here. An empty name
      // is accepted, a missing field is not.
      const auto name = fields.next();
      if (!rows || !name) return std::nullopt;
      return built(C::RenameLayer{rows->view, rows->row, unescape_field(*name)});
    }
    case Verb::ReorderLayer: {
      const auto rows = read_row_pair(fields);
      const auto target = fields.next().and_then(parse_u64);
      const auto after = fields.next().and_then(parse_flag);
      if (!rows || !target || !after) return std::nullopt;
      return built(C::ReorderLayer{rows->view, rows->row, *target, *after});
    }
    case Verb::ReparentLayer: {
      const auto rows = read_row_pair(fields);
      // Three outcomes have to be told apart: a missing or unreadable field leaves the outer
      // optional empty and fails, an empty field means no target, and a number is the target.
      // `*target` below strips the outer layer and passes the inner optional on.
      const auto target = fields.next().and_then(parse_optional_u64);
      const auto into = fields.next().and_then(parse_flag);
      const auto after = fields.next().and_then(parse_flag);
      if (!rows || !target || !into || !after) return std::nullopt;
      return built(C::ReparentLayer{rows->view, rows->row, *target, *into, *after});
    }
    case Verb::LayerVisible: case Verb::LayerLocked: case Verb::ExpandLayer: {
      const auto rows = read_row_pair(fields);
      const auto flag = fields.next().and_then(parse_flag);
      if (!rows || !flag) return std::nullopt;
      if (verb == Verb::LayerVisible) return built(C::LayerVisible{rows->view, rows->row, *flag});
      if (verb == Verb::LayerLocked) return built(C::LayerLocked{rows->view, rows->row, *flag});
      return built(C::ExpandLayer{rows->view, rows->row, *flag});
    }
    case Verb::SelectLayerModified: {
      const auto rows = read_row_pair(fields);
      // An empty field means no anchor, as with the target of `ReparentLayer`.
      const auto anchor = fields.next().and_then(parse_optional_u64);
      const auto additive = fields.next().and_then(parse_flag);
      if (!rows || !anchor || !additive) return std::nullopt;
      return built(C::SelectLayerModified{rows->view, rows->row, *anchor, *additive});
    }
    case Verb::Field: {
      const auto field = fields.next().and_then(frame_field_from_wire);
      const auto value = fields.next().and_then(parse_coordinate);
      if (!field || !value) return std::nullopt;
      return built(C::Field{*field, *value});
    }
    case Verb::Property: {
      // The property takes its fields from the same iterator. `read_line_fields` still refuses the
      // line if it leaves some unread.
      auto property = Property::decode(fields);
      if (!property) return std::nullopt;
      return built(C::SetProperty{std::move(*property)});
    }
    case Verb::Cursor: {
      const auto x = read_finite_f32(fields);
      const auto y = read_finite_f32(fields);
      const auto modifiers = read_modifier_flags(fields);
      if (!x || !y || !modifiers) return std::nullopt;
      return built(C::Cursor{*x, *y, *modifiers});
    }
    case Verb::Scroll: {
      const auto x = read_finite_f32(fields);
      const auto y = read_finite_f32(fields);
      const auto dx = read_finite_f32(fields);
      const auto dy = read_finite_f32(fields);
      if (!x || !y || !dx || !dy) return std::nullopt;
      return built(C::Scroll{*x, *y, *dx, *dy});
    }
    case Verb::Click: {
      const auto x = read_finite_f32(fields);
      const auto y = read_finite_f32(fields);
      if (!x || !y) return std::nullopt;
      // The optional itself is passed on, without `and_then`, so that `read_click_count` also sees
      // a missing field. It has to accept that case, because `encode` leaves out a count of 1.
      const auto count = read_click_count(fields.next());
      if (!count) return std::nullopt;
      return built(C::Click{*x, *y, *count});
    }
    case Verb::Press: {
      const auto pressed = fields.next().and_then(parse_flag);
      const auto modifiers = read_modifier_flags(fields);
      if (!pressed || !modifiers) return std::nullopt;
      return built(C::Press{*pressed, *modifiers});
    }
    case Verb::Key: {
      const auto key = fields.next();
      const auto pressed = fields.next().and_then(parse_flag);
      // An empty key name is refused, as is a missing one.
      if (!key || key->empty() || !pressed) return std::nullopt;
      // One verb has two forms, told apart by whether the line ends here. Two fields after the
      // verb give `Key`, six give `KeyWithModifiers`, and three to five fail in
      // `read_modifier_flags`. The test must come before the flags are read, or the short form
      // would be refused.
      if (fields.done()) return built(C::Key{std::string(*key), *pressed});
      const auto modifiers = read_modifier_flags(fields);
      if (!modifiers) return std::nullopt;
      return built(C::KeyWithModifiers{std::string(*key), *pressed, *modifiers});
    }
    case Verb::Select: case Verb::SelectAdd: {
      // `read_node_ids` uses up the line, so the later check for leftover fields has nothing to
      // find for these two verbs.
      auto nodes = read_node_ids(fields);
      if (!nodes) return std::nullopt;
      if (verb == Verb::Select) return built(C::Select{std::move(*nodes)});
      return built(C::SelectAdd{std::move(*nodes)});
    }
    case Verb::ThreadPanel: {
      const auto open = fields.next().and_then(parse_flag);
      if (!open) return std::nullopt;
      return built(C::ThreadPanel{*open});
    }
    case Verb::AgentEffort: {
      const auto level = fields.next().and_then(parse_u8);
      // Levels 0 to 4 are accepted; 5 is refused here even though it parses as a number. The limit
      // is applied on reading, and `encode` writes the level as it is.
      if (!level || *level > 4) return std::nullopt;
      return built(C::AgentEffort{*level});
    }
  }
  // Not reached for a declared verb, since each case returns on all its paths.
  return std::nullopt;
}

// The command of a verb's fields, the line's last unless the verb takes
// more than it reads. One result, returned from one place, so it is built
// where the caller's result lives.
std::optional<Command> read_line_fields(Verb verb, FieldIter& fields) {
  // `read_fields` overwrites this through the reference for each line it reads.
  bool exact = true;
  std::optional<Command> command = read_fields(verb, fields, exact);
  // Leftover fields turn a good command into a refusal: "threadpanel" with a valid flag and one
  // more field gives nothing. The result is reset in place rather than replaced by a second
  // return.
  if (command && exact && !fields.done()) command.reset();
  return command;
}

// ---------------------------------------------------------------------------
// Writers

// A float in its display form ("1", "0.5", "-0").
struct F32 {
  // A type of its own lets `put` choose the display form at compile time. A plain float would fall
  // through to the general fmt branch.
  float value;
};

// A count, or the empty field for none.
struct OptionalCount {
  // The writing side of `parse_optional_u64`, wrapped so that `put` can tell it from the other
  // values.
  std::optional<std::uint64_t> value;
};

// One value as fmt writes it; texts and integers without a format string.
template <typename T>
void put(std::string& out, const T& value) {
  // The first branch that fits is taken, so the two wrappers come before the general tests, and
  // fmt is left for types nothing else handles.
  if constexpr (std::is_same_v<T, F32>) {
    base::append_display_f32(out, value.value);
  } else if constexpr (std::is_same_v<T, OptionalCount>) {
    // Writes nothing for none. `append` has already put the US before it, so the line still has
    // the field, just empty, and the fields after it keep their places.
    if (value.value) put(out, *value.value);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    // Covers strings, views and literals. The text goes out unchanged, so names must pass through
    // `escape_field` before they get here.
    out += std::string_view(value);
  } else if constexpr (std::is_integral_v<T>) {
    // Byte-sized integers are written as digits too, not as characters. A bool would also land
    // here, which is why the callers convert flags with `flag_text` first.
    const fmt::format_int digits(value);
    out.append(digits.data(), digits.size());
  } else if constexpr (requires { append_id(out, value); }) {
    // Chosen for types that have a matching `append_id`, such as the node ids written by
    // `encode_id_list`.
    append_id(out, value);
  } else {
    fmt::format_to(std::back_inserter(out), "{}", value);
  }
}

// Appends US and each value.
template <typename... Fields>
void append(std::string& out, const Fields&... values) {
  ((out += US, put(out, values)), ...);
}

F32 f32(float value) { return F32{value}; }

// The order is the one `read_modifier_flags` expects. All four flags are written, also when none
// is set, because the reader needs the full group.
void append_modifiers(std::string& out, const KeyModifiers& m) {
  append(out, flag_text(m.command), flag_text(m.shift), flag_text(m.alt), flag_text(m.control));
}

OptionalCount optional_u64(const std::optional<std::uint64_t>& value) { return OptionalCount{value}; }

// Each id becomes a field of its own. An empty list adds nothing, and `read_node_ids` refuses the
// resulting line.
void encode_id_list(std::string& out, const std::vector<domain::NodeId>& nodes) {
  for (const auto& node : nodes) append(out, node);
}

// Writes the first member that is set, in this order, and ignores others. Patches from
// `read_patch` have just one set, so they are written back completely.
void append_patch(std::string& out, const InteractionPatch& patch) {
  if (patch.trigger) return append(out, "trigger", domain::to_wire(*patch.trigger));
  if (patch.action) return append(out, "action", domain::to_wire(*patch.action));
  if (patch.target) return append(out, "target", *patch.target);
  if (patch.duration) return append(out, "duration", *patch.duration);
  if (patch.easing) return append(out, "easing", domain::to_wire(*patch.easing));
  // An empty patch still gets a word and a value, but the word is one `read_patch` does not know,
  // so the line is refused on reading instead of passing as a change.
  append(out, "invalid", "");
}

// The comma must stay the one `read_selection_dashes` splits at; the whole list is a single field
// of the line.
std::string dash_text(const std::vector<float>& dashes) { return join_f32(dashes, ','); }

// The verb a command of kind T is written with.
template <typename T>
std::string_view verb_of(const T& command) {
  using C = Command;
  // The branch is chosen by type at compile time. Most kinds have a fixed verb; `StyleCreate`
  // depends on its `capture` member, and `Key` and `KeyWithModifiers` share "key". A new kind with
  // fields needs a branch here, since the final one searches the table of bare commands.
  if constexpr (std::is_same_v<T, C::SetTheme>) return "settheme";
  else if constexpr (std::is_same_v<T, C::PrototypeMode>) return "prototypemode";
  else if constexpr (std::is_same_v<T, C::ComponentReset>) return "componentreset";
  else if constexpr (std::is_same_v<T, C::ComponentResetAll>) return "componentresetall";
  else if constexpr (std::is_same_v<T, C::ComponentSwap>) return "componentswap";
  else if constexpr (std::is_same_v<T, C::StyleCreate>) return command.capture ? "stylecapture" : "stylecreate";
  else if constexpr (std::is_same_v<T, C::StyleRename>) return "stylerename";
  else if constexpr (std::is_same_v<T, C::StyleDelete>) return "styledelete";
  else if constexpr (std::is_same_v<T, C::StyleApply>) return "styleapply";
  else if constexpr (std::is_same_v<T, C::StyleUpdate>) return "styleupdate";
  else if constexpr (std::is_same_v<T, C::StyleDetach>) return "styledetach";
  else if constexpr (std::is_same_v<T, C::SelectionPaint>) return "selectionpaint";
  else if constexpr (std::is_same_v<T, C::SelectionPaintFit>) return "selectionpaintfit";
  else if constexpr (std::is_same_v<T, C::SelectionDashes>) return "selectiondashes";
  else if constexpr (std::is_same_v<T, C::SelectionInteraction>) return "selectioninteraction";
  else if constexpr (std::is_same_v<T, C::SelectionInteractionRemove>) return "selectioninteractionremove";
  else if constexpr (std::is_same_v<T, C::SelectTool>) return "tool";
  else if constexpr (std::is_same_v<T, C::Scene>) return "scene";
  else if constexpr (std::is_same_v<T, C::Layer>) return "layer";
  else if constexpr (std::is_same_v<T, C::RenameLayer>) return "renamelayer";
  else if constexpr (std::is_same_v<T, C::ReorderLayer>) return "reorderlayer";
  else if constexpr (std::is_same_v<T, C::ReparentLayer>) return "reparentlayer";
  else if constexpr (std::is_same_v<T, C::LayerVisible>) return "layervisible";
  else if constexpr (std::is_same_v<T, C::LayerLocked>) return "layerlocked";
  else if constexpr (std::is_same_v<T, C::ExpandLayer>) return "expandlayer";
  else if constexpr (std::is_same_v<T, C::SelectLayerModified>) return "selectlayermodified";
  else if constexpr (std::is_same_v<T, C::Field>) return "field";
  else if constexpr (std::is_same_v<T, C::SetProperty>) return "property";
  else if constexpr (std::is_same_v<T, C::Align>) return "align";
  else if constexpr (std::is_same_v<T, C::Distribute>) return "distribute";
  else if constexpr (std::is_same_v<T, C::Report>) return "report";
  else if constexpr (std::is_same_v<T, C::Cursor>) return "cursor";
  else if constexpr (std::is_same_v<T, C::Scroll>) return "scroll";
  else if constexpr (std::is_same_v<T, C::Click>) return "click";
  else if constexpr (std::is_same_v<T, C::Press>) return "press";
  else if constexpr (std::is_same_v<T, C::Key> || std::is_same_v<T, C::KeyWithModifiers>) return "key";
  else if constexpr (std::is_same_v<T, C::Select>) return "select";
  else if constexpr (std::is_same_v<T, C::SelectAdd>) return "selectadd";
  else if constexpr (std::is_same_v<T, C::ThreadPanel>) return "threadpanel";
  else if constexpr (std::is_same_v<T, C::SelectAgentModel>) return "selectagentmodel";
  else if constexpr (std::is_same_v<T, C::AgentEffort>) return "agenteffort";
  else {
    // Finds the row whose stored variant holds the same type, so a bare command needs no branch
    // above, just its row in the table.
    for (const auto& [verb, bare] : bare_commands()) {
      if (std::holds_alternative<T>(bare)) return verb;
    }
    // Reaching this is undefined behaviour, so each kind without a branch above must have a row in
    // `bare_commands`.
    std::unreachable();
  }
}

}  // namespace

std::optional<Command> Command::decode(std::string_view line) {
  FieldIter fields = split_fields(line, US);
  // The dereference relies on the split giving a first field, also for an empty line. Taking it
  // here leaves the iterator at the first field after the verb.
  const auto found = command_verb_index().find(*fields.next());
  if (!found) return std::nullopt;
  // Numbers below 42 are verbs with fields, the rest are bare. "selectnone" stands at 15 in the
  // bare table, so its number is 57, and 57 - 42 leads back to row 15.
  if (*found >= kFieldVerbs.size()) {
    // A bare verb is the whole line.
    if (!fields.done()) return std::nullopt;
    // The stored variant is copied, so the shared table stays unchanged for later lines.
    return std::optional<Command>(std::in_place, bare_commands()[*found - kFieldVerbs.size()].second);
  }
  // The cast gives a declared `Verb`, because the number is below the size of `kFieldVerbs` here.
  return read_line_fields(static_cast<Verb>(*found), fields);
}

std::string Command::encode() const {
  return std::visit(
      [](const auto& command) {
        using T = std::decay_t<decltype(command)>;
        std::string out;
        // A command with fields: most lines fit, one allocation rather than
        // one for each doubling.
        if constexpr (!std::is_empty_v<T>) out.reserve(64);
        // Written without a separator; `append` puts a US before each field, so the line neither
        // starts nor ends with an extra one.
        out += verb_of(command);
        // Each branch must append its fields in the order `read_fields` takes them. A kind without
        // a branch is written as its verb alone, which is right for bare commands; a new kind with
        // fields has to be added here as well as in `verb_of`.
        if constexpr (std::is_same_v<T, SetTheme>) {
          append(out, command.theme.wire());
        } else if constexpr (std::is_same_v<T, PrototypeMode>) {
          append(out, command.view, command.index, flag_text(command.running));
        } else if constexpr (std::is_same_v<T, ComponentReset> || std::is_same_v<T, ComponentSwap>) {
          append(out, command.view, command.index);
        } else if constexpr (std::is_same_v<T, ComponentResetAll>) {
          append(out, command.view);
        } else if constexpr (std::is_same_v<T, StyleCreate>) {
          // The `capture` member is not a field of the line: it is already expressed by the verb.
          append(out, command.view, domain::to_wire(command.kind), escape_field(command.name));
        } else if constexpr (std::is_same_v<T, StyleRename>) {
          append(out, command.view, command.row, escape_field(command.name));
        } else if constexpr (std::is_same_v<T, StyleDelete> || std::is_same_v<T, StyleApply> ||
                             std::is_same_v<T, StyleUpdate>) {
          append(out, command.view, command.row);
        } else if constexpr (std::is_same_v<T, StyleDetach>) {
          append(out, command.view, domain::to_wire(command.kind));
        } else if constexpr (std::is_same_v<T, SelectionPaint>) {
          append(out, command.target, command.index);
          // `append_paint` writes directly into the line, past `append`, so the separator before
          // it has to be added by hand.
          out += US;
          append_paint(out, command.paint);
        } else if constexpr (std::is_same_v<T, SelectionPaintFit>) {
          append(out, command.target, command.index, domain::to_wire(command.fit));
        } else if constexpr (std::is_same_v<T, SelectionDashes>) {
          append(out, command.stroke, dash_text(command.dashes));
        } else if constexpr (std::is_same_v<T, SelectionInteraction>) {
          append(out, command.index);
          append_patch(out, command.patch);
        } else if constexpr (std::is_same_v<T, SelectionInteractionRemove>) {
          append(out, command.index);
        } else if constexpr (std::is_same_v<T, SelectTool>) {
          append(out, command.tool.word());
        } else if constexpr (std::is_same_v<T, Scene> || std::is_same_v<T, Layer>) {
          append(out, command.row);
        } else if constexpr (std::is_same_v<T, RenameLayer>) {
          append(out, command.view, command.row, escape_field(command.name));
        } else if constexpr (std::is_same_v<T, ReorderLayer>) {
          append(out, command.view, command.row, command.target, flag_text(command.after));
        } else if constexpr (std::is_same_v<T, ReparentLayer>) {
          // The target field is written even when there is no target. Leaving it out would make
          // the reader take the `into` flag for the target.
          append(out, command.view, command.row, optional_u64(command.target), flag_text(command.into),
                 flag_text(command.after));
        } else if constexpr (std::is_same_v<T, LayerVisible>) {
          append(out, command.view, command.row, flag_text(command.visible));
        } else if constexpr (std::is_same_v<T, LayerLocked>) {
          append(out, command.view, command.row, flag_text(command.locked));
        } else if constexpr (std::is_same_v<T, ExpandLayer>) {
          append(out, command.view, command.row, flag_text(command.expanded));
        } else if constexpr (std::is_same_v<T, SelectLayerModified>) {
          append(out, command.view, command.row, optional_u64(command.anchor), flag_text(command.additive));
        } else if constexpr (std::is_same_v<T, Field>) {
          append(out, word_in_table(kFrameFields, command.field), f32(command.value));
        } else if constexpr (std::is_same_v<T, SetProperty>) {
          // The property produces its own text, and `append` adds just the US in front.
          // `Property::decode` is its counterpart in `read_fields`.
          append(out, command.property.encode());
        } else if constexpr (std::is_same_v<T, Align>) {
          append(out, domain::to_wire(command.align));
        } else if constexpr (std::is_same_v<T, Distribute>) {
          append(out, domain::to_wire(command.distribute));
        } else if constexpr (std::is_same_v<T, Report>) {
          append(out, command.text);
        } else if constexpr (std::is_same_v<T, Cursor>) {
          append(out, f32(command.x), f32(command.y));
          append_modifiers(out, command.modifiers);
        } else if constexpr (std::is_same_v<T, Scroll>) {
          append(out, f32(command.x), f32(command.y), f32(command.dx), f32(command.dy));
        } else if constexpr (std::is_same_v<T, Click>) {
          append(out, f32(command.x), f32(command.y));
          // A count of 1 is left out: a single click at 1, 0.5 is written as the verb, "1" and
          // "0.5", and a double click adds a "2". The reader has to take the missing field as 1
          // for the line to read back.
          if (command.count != 1) append(out, command.count);
        } else if constexpr (std::is_same_v<T, Press>) {
          append(out, flag_text(command.pressed));
          append_modifiers(out, command.modifiers);
        } else if constexpr (std::is_same_v<T, Key>) {
          append(out, command.key, flag_text(command.pressed));
        } else if constexpr (std::is_same_v<T, KeyWithModifiers>) {
          // The same start as for `Key`; the four flags after it are what make the reader choose
          // this kind. They must be written even when all are off, or the line would read back as
          // a plain `Key`.
          append(out, command.key, flag_text(command.pressed));
          append_modifiers(out, command.modifiers);
        } else if constexpr (std::is_same_v<T, Select> || std::is_same_v<T, SelectAdd>) {
          // The two kinds differ just in their verb, which is already written.
          encode_id_list(out, command.nodes);
        } else if constexpr (std::is_same_v<T, ThreadPanel>) {
          append(out, flag_text(command.open));
        } else if constexpr (std::is_same_v<T, SelectAgentModel>) {
          append(out, command.model);
        } else if constexpr (std::is_same_v<T, AgentEffort>) {
          append(out, command.level);
        }
        return out;
      },
      value);
}

// Answers by kind for most commands, but a `SetProperty` is judged by the property it holds.
// Anything not named here counts as no observation, so a new kind gets false until it is added.
bool Command::is_observation() const {
  if (const auto* property = std::get_if<SetProperty>(&value)) {
    const auto& held = property->property.value;
    // Returns for each `SetProperty`, so properties other than these three give false and never
    // reach the list of kinds below.
    return std::holds_alternative<Property::AgentActivity>(held) ||
           std::holds_alternative<Property::ThemeList>(held) || std::holds_alternative<Property::ThemeExport>(held);
  }
  return std::holds_alternative<Settings>(value) || std::holds_alternative<CloseSettings>(value) ||
         std::holds_alternative<Onboarding>(value) || std::holds_alternative<SetTheme>(value);
}

FLORN_WIRE_VALUE_DEFINITIONS(Command);
bool Command::operator==(const Command&) const = default;

}  // namespace florn::protocol

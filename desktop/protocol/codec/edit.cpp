/*
 * Translates a document edit between its text line and the Edit variant. Decoding splits the line
 * at the unit separator, looks the verb up to get a variant index, and lets read_edit pull the
 * remaining fields in order through an EditReader; the finish helpers then turn a refused or
 * left-over field into no edit. Encoding writes the verb and visits the variant to reach the write
 * overload of its kind, which must put out the fields in the order the reader takes them. Both
 * directions depend on kVerbs being in the order of the variant's alternatives. A batch is a list
 * of such lines joined by the record separator, and its decoder calls Edit::decode for each of
 * them.
 */
#include "protocol/codec/edit.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "domain/scene/wire_names.hpp"
#include "protocol/codec/edit_fields.hpp"
#include "protocol/codec/field_rules.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/geometry_fields.hpp"
#include "protocol/wire/interaction_fields.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/override_fields.hpp"
#include "protocol/wire/paint_text.hpp"
#include "protocol/wire/separators.hpp"
#include "protocol/wire/style_fields.hpp"
#include "protocol/wire/word_index.hpp"

namespace florn::protocol {
namespace edit_detail {

using E = Edit;
using domain::from_wire;
using domain::to_wire;
using Read = std::optional<Edit::Variant>;

// The verb of each kind, by variant index. "setnodestyle" serves two kinds;
// a styled icon is written "newiconstyle".
constexpr std::array<std::string_view, std::variant_size_v<Edit::Variant>> kVerbs{
    "attachlibrary", "detachlibrary", "newscene2d", "erasescene", "renamescene", "newframe", "newnote",
    "notetext", "newtext", "newgroup", "group", "ungroup", "newinstance", "swapinstance", "setoverride",
    "clearoverride", "newstyle", "setstyle", "renamestyle", "erasestyle", "setnodestyle", "setnodestyle",
    "clearnodestyle", "detachstyle", "nodeexports", "newicon", "newshape", "setshape", "newpath", "boolean",
    "pathpoint", "pathhandle", "addpathpoint", "delpathpoint", "set_point_kind", "connect_points",
    "insert_path_point", "move", "resize", "scalenodes", "rotate", "scale", "visible", "locked", "documentgrid",
    "mask", "clips", "prototypesettings", "framescroll", "rename", "retext", "textstyle", "textspans", "fill",
    "paints", "stroke", "strokepaints", "strokes", "opacity", "effects", "blend", "radius", "sizing",
    "autolayout", "constraints", "align", "distribute", "batch", "erase", "duplicate", "copy", "paste",
    "addinteraction", "removeinteraction", "restack", "adopt", "undo", "redo"};
// Kept apart from kVerbs, which is read by position and holds one entry for each alternative of
// the variant. The lookup table, verbs() and verb() each bring this word in themselves, so a
// second such spelling would need adding in all three.
constexpr std::string_view kStyledIconVerb = "newiconstyle";

// Declared without a body, so that using it with something other than a std::variant does not
// compile.
template <typename T, typename Variant>
struct VariantIndex;
template <typename T, typename... Kinds>
struct VariantIndex<T, std::variant<Kinds...>> {
  // The fold over && stops at the first kind equal to T. Every kind before it adds one to i and
  // yields true, so for the third alternative i is raised twice and the value is 2. A type that is
  // not in the variant runs through the whole pack and gets the number of kinds, an index no value
  // can have.
  static constexpr std::size_t value = [] {
    std::size_t i = 0;
    (void)((std::is_same_v<T, Kinds> ? false : (++i, true)) && ...);
    return i;
  }();
};

// The variant index of kind T.
template <typename T>
constexpr std::size_t index_of() {
  return VariantIndex<T, Edit::Variant>::value;
}

// The edit when the reader refused nothing and every field was taken.
template <typename T>
Read finish(const EditReader& r, T kind) {
  // Callers take fields from the reader while they build the kind argument. Arguments are
  // evaluated before this body runs and r is a reference, so the test sees the reader after the
  // last of those reads.
  if (!r.end()) return std::nullopt;
  return Edit::Variant{std::move(kind)};
}

// Same, after the kind's own check.
template <typename T>
Read finish_if(const EditReader& r, bool check, T kind) {
  // The check arrives as a finished bool, so the fields it depends on must have been taken before
  // the call and not within its argument list, where the order between arguments is open.
  if (!check) return std::nullopt;
  return finish(r, std::move(kind));
}

// Same, for a kind whose name must fit the name limit.
template <typename T>
Read finish_named(const EditReader& r, T kind) {
  if (!name_fits(kind.name)) return std::nullopt;
  return finish(r, std::move(kind));
}

// ---------------------------------------------------------------------------
// Readers, one per verb (the verb already taken)

std::optional<bool> parse_optional_flag_text(std::string_view text, bool& given) {
  // Separates an empty field from a refused one. Empty text gives a present false with given
  // unset; nullopt is left for text that is not a flag, so the caller's take() does not count an
  // absent setting as an error.
  given = !text.empty();
  if (text.empty()) return false;
  return parse_flag(text);
}

// The kind word is matched exactly, against the same two words the AttachLibrary writer puts out.
// The text itself is not examined here; the AttachLibrary case validates the finished LibraryRef.
std::optional<domain::LibrarySource> library_source(std::string_view kind, std::string text) {
  if (kind == "builtIn") return domain::LibrarySource{domain::LibrarySource::BuiltIn{std::move(text)}};
  if (kind == "file") return domain::LibrarySource{domain::LibrarySource::File{std::move(text)}};
  return std::nullopt;
}

// Not blank, at most 256 characters, no control character.
bool library_name_is_valid(std::string_view name) {
  // Starts true so that an empty name, for which the loop never runs, is refused as blank.
  bool blank = true;
  bool control = false;
  for (std::size_t at = 0; at < name.size();) {
    const auto c = base::decode_at(name, at);
    if (!base::is_white_space(c.value)) blank = false;
    // These ranges are the Unicode control characters, and they have to be tested on decoded
    // values. The letter U+00C0 is stored as the bytes 0xC3 0x80, and its second byte, 128, would
    // look like a control character if bytes were compared.
    if (c.value < 32 || (c.value >= 127 && c.value <= 159)) control = true;
    at += c.length;
  }
  return !blank && !control && name_fits(name);
}

// Slot words are not style kind words: "fill" stands for Color, "stroke" for StrokeColor and
// "text" for TextColor. Other text gives nullopt, which the reader's take() turns into a refusal.
std::optional<domain::StyleKind> slot_from_wire(std::string_view word) {
  if (word == "fill") return domain::StyleKind::Color;
  if (word == "stroke") return domain::StyleKind::StrokeColor;
  if (word == "text") return domain::StyleKind::TextColor;
  return std::nullopt;
}

// Reverses slot_from_wire for its three kinds. Any other kind falls through to "fill" and would
// read back as Color, so callers should pass a colour slot only.
std::string_view slot_word(domain::StyleKind slot) {
  if (slot == domain::StyleKind::StrokeColor) return "stroke";
  if (slot == domain::StyleKind::TextColor) return "text";
  return "fill";
}

// A style kind word, then a slot word allowed only after "color".
domain::StyleKind style_target(EditReader& r) {
  const auto kind = r.word(from_wire<domain::StyleKind>);
  // A kind word on its own is complete, so "color" alone targets the fill colour. With a second
  // field, "color" and "stroke" give StrokeColor.
  if (r.failed() || r.exhausted()) return kind;
  // A slot after another kind is recorded as a failure in the reader, while a value is still
  // returned. The result therefore counts only once finish has accepted the reader.
  r.require(kind == domain::StyleKind::Color);
  return r.take(slot_from_wire(r.field()));
}

// Nothing (the outer optional) when the shape text is refused or fails
// `Shape::validate`.
std::optional<std::optional<domain::Shape>> checked_shape(std::string_view text) {
  // The result has two levels: an empty outer optional means unreadable text, an empty inner one
  // means readable text that holds no shape. Only a shape that is present is validated. SetShape
  // passes the empty inner value on, whereas NewShape refuses it because it needs a shape to
  // create.
  auto shape = decode_shape(text);
  if (!shape) return std::nullopt;
  if (*shape && !(*shape)->validate()) return std::nullopt;
  return shape;
}

// Each case takes its fields in wire order, and the braces matter for that: a braced list is
// evaluated from left to right, so E::Move{r.id(), r.coordinate(), r.coordinate()} reads the node,
// x and y in turn. As arguments of a plain function call the same reads could happen in any order.
// A refused field need not end the case at once, because finish asks the reader at the end; the
// explicit failed() tests stand where a value steers what is read or allocated next.
Read read_edit(std::size_t index, std::string_view verb, EditReader& r) {
  switch (index) {
    case index_of<E::AttachLibrary>(): {
      std::string name = r.escaped();
      const std::string_view kind = r.field();
      std::string source_text = r.escaped();
      auto source = library_source(kind, std::move(source_text));
      if (!source) return std::nullopt;
      domain::LibraryRef library{std::move(name), std::move(*source)};
      // Asking end() first keeps validate() from judging a library built from refused or surplus
      // fields. The result is stored before the library is moved into the edit on the next line.
      const bool valid = r.end() && library.validate().has_value();
      return finish_if(r, valid, E::AttachLibrary{std::move(library)});
    }
    case index_of<E::DetachLibrary>(): {
      std::string name = r.escaped();
      // Judged before the move below. Written as an argument next to std::move(name), the check
      // might see a name that has already been emptied.
      const bool valid = library_name_is_valid(name);
      return finish_if(r, valid, E::DetachLibrary{std::move(name)});
    }
    case index_of<E::NewScene>(): {
      // Free text that closes a line is taken with rest() and written with field(). A name that
      // has further fields after it, as in Group, uses escaped() on both sides instead, so a
      // change to one side must be made to the other.
      E::NewScene kind{r.count(), r.rest()};
      return finish_named(r, std::move(kind));
    }
    case index_of<E::EraseScene>():
      return finish(r, E::EraseScene{r.scene_id()});
    case index_of<E::RenameScene>(): {
      E::RenameScene kind{r.scene_id(), r.rest()};
      return finish_named(r, std::move(kind));
    }
    case index_of<E::NewFrame>():
      return finish(r, E::NewFrame{r.parent(), r.coordinate(), r.coordinate(), r.non_negative(), r.non_negative(),
                                   r.rest()});
    case index_of<E::NewNote>():
      return finish(r, E::NewNote{r.parent(), r.word(note_kind_from_wire), r.coordinate(), r.coordinate(), r.rest()});
    case index_of<E::NoteText>():
      return finish(r, E::NoteText{r.id(), r.rest()});
    case index_of<E::NewText>():
      return finish(r, E::NewText{r.parent(), r.coordinate(), r.coordinate(), r.positive(), r.rest()});
    case index_of<E::NewGroup>():
      return finish(r, E::NewGroup{r.parent(), r.count(), r.coordinate(), r.coordinate(), r.rest()});
    case index_of<E::Group>(): {
      E::Group kind{r.escaped(), r.ids(1, kMaxEditIds)};
      return finish_named(r, std::move(kind));
    }
    case index_of<E::Ungroup>():
      return finish(r, E::Ungroup{r.id()});
    case index_of<E::NewInstance>():
      return finish(r, E::NewInstance{r.scene_id(), r.parent(), r.count(), r.coordinate(), r.coordinate(),
                                      r.non_negative(), r.non_negative(), r.rest()});
    case index_of<E::SwapInstance>():
      return finish(r, E::SwapInstance{r.id(), r.scene_id()});
    case index_of<E::SetOverride>(): {
      const auto node = r.id();
      auto path = r.take(decode_override_path(r.fields()));
      const auto key = r.word(from_wire<domain::OverrideKey>);
      // The key decides how the value text is parsed, so an unreadable key has to end the case
      // before decode_override_value is called with it.
      if (r.failed()) return std::nullopt;
      auto value = r.take(decode_override_value(key, r.field()));
      return finish(r, E::SetOverride{node, std::move(path), std::move(value)});
    }
    case index_of<E::ClearOverride>():
      return finish(r, E::ClearOverride{r.id(), r.take(decode_override_path(r.fields())),
                                        r.word(from_wire<domain::OverrideKey>)});
    case index_of<E::NewStyle>(): {
      E::NewStyle kind{r.take(decode_style_value(r.fields())), r.rest()};
      return finish_named(r, std::move(kind));
    }
    case index_of<E::SetStyle>():
      return finish(r, E::SetStyle{r.style_id(), r.take(decode_style_value(r.fields()))});
    case index_of<E::RenameStyle>(): {
      E::RenameStyle kind{r.style_id(), r.rest()};
      return finish_named(r, std::move(kind));
    }
    case index_of<E::EraseStyle>():
      return finish(r, E::EraseStyle{r.style_id()});
    // The verb "setnodestyle" stands twice in kVerbs, so the lookup may lead to either index, and
    // both must arrive at this one reader. The number of fields tells the kinds apart: two ids
    // make a SetNodeStyle, a slot word after them a SetNodeStyleSlot.
    case index_of<E::SetNodeStyle>():
    case index_of<E::SetNodeStyleSlot>(): {
      const auto node = r.id();
      const auto style = r.style_id();
      // If one of the ids was refused, end() does not hold either; the case then goes on to the
      // slot form, where finish refuses the line.
      if (r.end()) return E::SetNodeStyle{node, style};
      return finish(r, E::SetNodeStyleSlot{node, style, r.take(slot_from_wire(r.field()))});
    }
    case index_of<E::ClearNodeStyle>():
    case index_of<E::DetachStyle>(): {
      const auto node = r.id();
      const auto kind = style_target(r);
      // Both verbs carry the same fields, so the verb text, not the index, picks the kind to
      // build.
      if (verb == "clearnodestyle") return finish(r, E::ClearNodeStyle{node, kind});
      return finish(r, E::DetachStyle{node, kind});
    }
    case index_of<E::NodeExports>(): {
      E::NodeExports kind{r.id(), {}};
      const auto n = r.count();
      // The count comes from the line, so it is held to the limit before it sizes the reserve()
      // and the loop below. The other counted lists in this function follow the same order.
      if (r.failed() || n > domain::exports::max_settings) return std::nullopt;
      kind.settings.reserve(n);
      for (std::uint64_t i = 0; i < n && !r.failed(); ++i) {
        domain::ExportSetting setting{r.word(from_wire<domain::ExportFormat>), r.finite(), r.escaped()};
        // A scale of zero is refused and max_scale itself is accepted. A failure here also ends
        // the loop through its failed() test.
        r.require(setting.scale > 0.0f && setting.scale <= domain::exports::max_scale &&
                  domain::exports::suffix_is_portable(setting.suffix));
        kind.settings.push_back(std::move(setting));
      }
      return finish(r, std::move(kind));
    }
    case index_of<E::NewIcon>(): {
      // The members left as {} are filled in below, because reading them depends on an empty width
      // field or on which of the two icon verbs was used.
      E::NewIcon kind{r.parent(), r.count(), r.coordinate(), r.coordinate(), r.coordinate(), r.colour(), {}, {}, {}, {}};
      const std::string_view width = r.field();
      // An empty field means no width was given, which differs from a width of 0; the optional
      // stays empty.
      if (!width.empty()) kind.stroke_width = r.take(parse_coordinate(width));
      kind.icon = r.escaped();
      // Both icon verbs lead to this case. In the styled form a style id follows the name, so the
      // name is escaped; in the plain form the name is last and takes the rest of the line.
      if (verb == kStyledIconVerb) {
        kind.name = r.escaped();
        kind.stroke_style = r.style_id();
      } else {
        kind.name = r.rest();
      }
      return finish(r, std::move(kind));
    }
    case index_of<E::NewShape>(): {
      const auto parent = r.parent();
      const auto shape = r.take(checked_shape(r.field()));
      if (r.failed() || !shape) return std::nullopt;
      return finish(r, E::NewShape{parent, *shape, r.coordinate(), r.coordinate(), r.finite(), r.finite(), r.rest()});
    }
    case index_of<E::SetShape>():
      return finish(r, E::SetShape{r.id(), r.take(checked_shape(r.field()))});
    case index_of<E::NewPath>(): {
      E::NewPath kind{r.parent(), r.count(), r.coordinate(), r.coordinate(), {}, {}, {}, {}};
      const std::string_view fill = r.field();
      // A flag field says whether values follow, and nothing stands in for them when it is "0".
      // The fields "0", "1", "2" and a colour thus mean no fill and an outline of width 2. Text
      // other than "0" or "1" is refused.
      if (fill == "1") {
        kind.fill = r.colour();
      } else {
        r.require(fill == "0");
      }
      const std::string_view stroke = r.field();
      if (stroke == "1") {
        const float width = r.positive();
        kind.stroke = E::Outline{width, r.colour()};
      } else {
        r.require(stroke == "0");
      }
      if (r.failed()) return std::nullopt;
      // The decoder draws on the reader's own field sequence through r.fields() and takes as many
      // fields as the subpaths need. What is left after them is the name, so these two reads
      // cannot change places.
      kind.subpaths = r.take(decode_subpaths(r.fields(), GeometryCheck::Strict));
      kind.name = r.rest();
      return finish_named(r, std::move(kind));
    }
    case index_of<E::Boolean>(): {
      E::Boolean kind{r.word(from_wire<domain::PathOp>), r.ids(2, 16), r.rest()};
      return finish_named(r, std::move(kind));
    }
    case index_of<E::PathPoint>():
      return finish(r, E::PathPoint{r.id(), r.count(), r.count(), r.coordinate(), r.coordinate()});
    case index_of<E::PathHandle>():
      return finish(r, E::PathHandle{r.id(), r.count(), r.count(), r.word(from_wire<domain::PathHandle>),
                                     r.coordinate(), r.coordinate()});
    case index_of<E::AddPathPoint>():
      return finish(r, E::AddPathPoint{r.id(), r.count(), r.count(), r.coordinate(), r.coordinate()});
    case index_of<E::DelPathPoint>():
      return finish(r, E::DelPathPoint{r.id(), r.count(), r.count()});
    case index_of<E::SetPointKind>():
      return finish(r, E::SetPointKind{r.id(), r.count(), r.count(), r.flag()});
    case index_of<E::ConnectPoints>():
      return finish(r, E::ConnectPoints{r.id(), r.count(), r.count(), r.count(), r.count()});
    case index_of<E::InsertPathPoint>():
      return finish(r, E::InsertPathPoint{r.id(), r.count(), r.count(), r.take(parse_f32(r.field()))});
    case index_of<E::Move>():
      return finish(r, E::Move{r.id(), r.coordinate(), r.coordinate()});
    case index_of<E::Resize>():
      return finish(r, E::Resize{r.id(), r.non_negative(), r.non_negative()});
    case index_of<E::ScaleNodes>(): {
      E::ScaleNodes kind{r.ids(1, kMaxEditIds), r.positive(), r.positive(), {}};
      // The word tells whether two coordinates follow: "point", "10", "20" sets the origin to (10,
      // 20), while "centre" stands alone and leaves the origin empty.
      const std::string_view origin = r.field();
      if (origin == "point") {
        const float x = r.coordinate();
        kind.origin = base::Vec2{x, r.coordinate()};
      } else {
        r.require(origin == "centre");
      }
      return finish(r, std::move(kind));
    }
    case index_of<E::Rotate>():
      return finish(r, E::Rotate{r.id(), r.take(parse_angle(r.field()))});
    case index_of<E::Scale>():
      return finish(r, E::Scale{r.id(), r.positive(), r.positive()});
    case index_of<E::Visible>():
      return finish(r, E::Visible{r.id(), r.flag()});
    case index_of<E::Locked>():
      return finish(r, E::Locked{r.id(), r.flag()});
    case index_of<E::DocumentGrid>(): {
      // An empty field leaves its setting untouched: "" and "1" turn snap_to_pixel on and leave
      // pixel_grid empty. Two empty fields would change nothing, so that line is refused at the
      // end of the case.
      bool pixel_given = false;
      bool snap_given = false;
      const bool pixel = r.take(parse_optional_flag_text(r.field(), pixel_given));
      const bool snap = r.take(parse_optional_flag_text(r.field(), snap_given));
      E::DocumentGrid kind;
      if (pixel_given) kind.pixel_grid = pixel;
      if (snap_given) kind.snap_to_pixel = snap;
      return finish_if(r, pixel_given || snap_given, kind);
    }
    case index_of<E::Mask>():
      return finish(r, E::Mask{r.id(), r.flag()});
    case index_of<E::Clips>():
      return finish(r, E::Clips{r.id(), r.flag()});
    case index_of<E::PrototypeSettings>(): {
      auto change = prototype_edit_from_json(r.escaped());
      if (!change) return std::nullopt;
      return finish(r, E::PrototypeSettings{std::move(*change)});
    }
    case index_of<E::FrameScroll>(): {
      E::FrameScroll kind{r.id(), std::nullopt};
      const std::string_view axis = r.field();
      if (!axis.empty()) kind.axis = r.take(from_wire<domain::ScrollAxis>(axis));
      return finish(r, kind);
    }
    case index_of<E::Rename>():
      return finish(r, E::Rename{r.id(), r.rest()});
    case index_of<E::Retext>():
      return finish(r, E::Retext{r.id(), r.rest()});
    case index_of<E::TextStyle>(): {
      const auto node = r.id();
      const std::string_view mode = r.field();
      // The mode word selects how the fields after it are decoded, so a failure up to here has to
      // stop the case first.
      if (r.failed()) return std::nullopt;
      const auto paragraph = r.take(decode_text_layout(mode, r.fields()));
      return finish_if(r, paragraph.is_valid(), E::TextStyle{node, paragraph});
    }
    case index_of<E::TextSpans>(): {
      E::TextSpans kind{r.id(), {}};
      const auto n = r.count();
      // At least one span is required, unlike strokes and effects, where a count of 0 is accepted
      // and gives an empty list.
      if (r.failed() || n < 1 || n > 256) return std::nullopt;
      kind.spans.reserve(n);
      for (std::uint64_t i = 0; i < n && !r.failed(); ++i) kind.spans.push_back(r.take(decode_text_span(r.fields())));
      return finish(r, std::move(kind));
    }
    case index_of<E::Fill>(): {
      const auto node = r.id();
      return finish(r, E::Fill{node, r.colours()});
    }
    case index_of<E::Paints>(): {
      const auto node = r.id();
      auto paints = r.take(decode_paint_list(r.field()));
      // take() removes only one level of optional. The paint list inside may still be empty of a
      // value, and it has to be tested before it is dereferenced.
      if (!paints) return std::nullopt;
      return finish(r, E::Paints{node, std::move(*paints)});
    }
    case index_of<E::Stroke>(): {
      E::Stroke kind{r.id(), std::nullopt};
      // A line that ends after the node id is complete and leaves the stroke empty. If the id was
      // refused, the same finish call refuses the line.
      if (r.failed() || r.exhausted()) return finish(r, std::move(kind));
      E::ColourStroke stroke{r.non_negative(),
                             r.word(from_wire<domain::StrokeAlignment>),
                             r.word(from_wire<domain::StrokeCap>),
                             r.word(from_wire<domain::StrokeJoin>),
                             r.non_negative(),
                             r.finite(),
                             r.take(decode_dash_list(r.field())),
                             {}};
      // A miter limit of exactly 1 is accepted; anything below is refused.
      r.require(stroke.miter_limit >= 1.0f);
      stroke.colours = r.colours();
      kind.stroke = std::move(stroke);
      return finish(r, std::move(kind));
    }
    case index_of<E::StrokePaints>(): {
      E::StrokePaints kind{r.id(), std::nullopt};
      if (!r.failed() && !r.exhausted()) kind.stroke = r.stroke_entry();
      return finish(r, std::move(kind));
    }
    case index_of<E::Strokes>(): {
      E::Strokes kind{r.id(), {}};
      const auto n = r.count();
      if (r.failed() || n > kMaxStrokes) return std::nullopt;
      kind.strokes.reserve(n);
      for (std::uint64_t i = 0; i < n && !r.failed(); ++i) kind.strokes.push_back(r.stroke_entry());
      return finish(r, std::move(kind));
    }
    case index_of<E::Opacity>():
      return finish(r, E::Opacity{r.id(), r.take(parse_unit_interval(r.field()))});
    case index_of<E::Effects>(): {
      E::Effects kind{r.id(), {}};
      const auto n = r.count();
      if (r.failed() || n > domain::StyleValue::max_effects) return std::nullopt;
      kind.effects.reserve(n);
      for (std::uint64_t i = 0; i < n; ++i) {
        auto effect = r.effect();
        // Returns at the first unreadable effect, which is why this loop has no failed() test in
        // its condition and dereferences the effect right after.
        if (!effect) return std::nullopt;
        kind.effects.push_back(std::move(*effect));
      }
      return finish(r, std::move(kind));
    }
    case index_of<E::Blend>():
      return finish(r, E::Blend{r.id(), r.word(blend_mode_from_wire)});
    case index_of<E::Radius>(): {
      E::Radius kind{r.id(), {}};
      std::array<float, 4> radii{};
      std::size_t n = 0;
      while (!r.failed() && !r.exhausted()) {
        // Refuses a fifth number before it could be stored past the end of the array.
        if (!r.require(n < radii.size())) break;
        radii[n++] = r.non_negative();
      }
      // A single radius applies to all corners: "5" gives 5, 5, 5, 5. Four numbers go to the
      // corners in the order read; none, two or three are refused by the check on n below.
      if (n == 1) radii.fill(radii[0]);
      kind.radii = {radii[0], radii[1], radii[2], radii[3]};
      return finish_if(r, n == 1 || n == 4, kind);
    }
    case index_of<E::Sizing>(): {
      E::Sizing kind{r.id(), {}};
      // Each axis takes its own fields from the shared sequence, so the height starts wherever the
      // width stopped and the width has to be read first.
      kind.sizing.width = r.take(decode_sizing(r.fields()));
      kind.sizing.height = r.take(decode_sizing(r.fields()));
      return finish_if(r, kind.sizing.is_valid(), kind);
    }
    case index_of<E::AutoLayout>(): {
      E::AutoLayout kind{r.id(), std::nullopt};
      const std::string_view first = r.field();
      // An empty first field means the node has no auto layout. finish still refuses the line if
      // more fields come after it.
      if (r.failed() || first.empty()) return finish(r, kind);
      domain::AutoLayout layout;
      layout.direction = r.take(from_wire<domain::LayoutDirection>(first));
      layout.gap = r.finite();
      // The braced list reads the sides in wire order, which the writer gives as top, right,
      // bottom, left.
      layout.padding = {r.finite(), r.finite(), r.finite(), r.finite()};
      layout.primary = r.word(from_wire<domain::PrimaryAlign>);
      layout.cross = r.word(from_wire<domain::CrossAlign>);
      layout.wrap = r.flag();
      kind.layout = layout;
      return finish_if(r, layout.is_valid(), kind);
    }
    case index_of<E::Constraints>(): {
      E::Constraints kind{r.id(), {r.word(from_wire<domain::Anchor>), r.word(from_wire<domain::Anchor>)}, {}};
      // The position is an optional last field: a line that stops after the two anchors is
      // complete and leaves it empty.
      if (!r.failed() && !r.exhausted()) kind.position = r.word(from_wire<domain::LayoutPosition>);
      return finish(r, kind);
    }
    case index_of<E::Align>():
      return finish(r, E::Align{r.word(from_wire<domain::Align>), r.ids(1, kMaxEditIds)});
    case index_of<E::Distribute>():
      return finish(r, E::Distribute{r.word(from_wire<domain::Distribute>), r.ids(1, kMaxEditIds)});
    case index_of<E::Erase>():
      return finish(r, E::Erase{r.id()});
    case index_of<E::Duplicate>():
      return finish(r, E::Duplicate{r.id()});
    case index_of<E::Copy>():
      return finish(r, E::Copy{r.id()});
    case index_of<E::Paste>():
      return finish(r, E::Paste{r.parent(), r.count()});
    case index_of<E::AddInteraction>(): {
      const auto node = r.id();
      const auto at = r.count();
      if (r.failed()) return std::nullopt;
      return finish(r, E::AddInteraction{node, at, r.take(decode_interaction(r.fields()))});
    }
    case index_of<E::RemoveInteraction>():
      return finish(r, E::RemoveInteraction{r.id(), r.count()});
    case index_of<E::Restack>():
      return finish(r, E::Restack{r.id(), r.word(from_wire<domain::ZOrder>)});
    case index_of<E::Adopt>():
      return finish(r, E::Adopt{r.id(), r.parent(), r.count()});
    // A history verb with something after it also ends up here. "undo" followed by a field is not
    // equal to "undo" in Edit::decode, so it is found in the table, reaches this label and is
    // refused.
    default:
      // The batch and the history verbs are read before the table.
      return std::nullopt;
  }
}

// Verb to variant index; "newiconstyle" leads to the icon reader and
// "setnodestyle" to the reader of both node style kinds.
const WordIndex& edit_verb_index() {
  // Built on the first call and kept for the life of the program. The words are views of string
  // literals, so they stay valid as long as the table does.
  static const WordIndex table = [] {
    std::vector<std::pair<std::string_view, std::size_t>> words;
    for (std::size_t i = 0; i < kVerbs.size(); ++i) words.emplace_back(kVerbs[i], i);
    words.emplace_back(kStyledIconVerb, index_of<E::NewIcon>());
    return WordIndex(words);
  }();
  return table;
}

// Splits at the record separator first. The head record holds the word "batch" and the count, and
// each record after it is a complete edit line. A batch of two edits is thus three records, with
// "2" as the second field of the first one.
std::optional<Edit> decode_batch(std::string_view text) {
  FieldIter pieces = split_fields(text, kRecordSeparator);
  FieldIter head = split_fields(*pieces.next(), kUnitSeparator);
  // Edit::decode sends every text that merely starts with "batch" here, so the whole word is
  // compared now and something like "batches" is refused.
  if (head.next() != "batch") return std::nullopt;
  const auto count = head.next().and_then(parse_u64);
  // The head must end after the count, and the limit is tested before reserve() uses the number. A
  // count of 0 with no further records is accepted as an empty batch.
  if (!count || !head.done() || *count > kMaxBatchEdits) return std::nullopt;
  E::Batch batch;
  batch.edits.reserve(*count);
  while (auto piece = pieces.next()) {
    // Refuses a surplus record before spending a decode on it. Too few records are caught after
    // the loop.
    if (batch.edits.size() == *count) return std::nullopt;
    auto edit = Edit::decode(*piece);
    // Batches do not nest. A record holds no record separator, so the inner decode can at most
    // yield an empty batch, as from "batch" with count 0, and that is refused here.
    if (!edit || std::holds_alternative<E::Batch>(edit->value)) return std::nullopt;
    batch.edits.push_back(std::move(*edit));
  }
  if (batch.edits.size() != *count) return std::nullopt;
  return Edit{std::move(batch)};
}

// ---------------------------------------------------------------------------
// Writers, one per kind (the verb already written)

void write(EditWriter& w, const E::AttachLibrary& e) {
  w.escaped(e.library.name);
  std::visit(
      [&](const auto& source) {
        using T = std::decay_t<decltype(source)>;
        // Whatever is not BuiltIn is written as a file, so a further kind of source needs a branch
        // of its own here and a word in library_source.
        if constexpr (std::is_same_v<T, domain::LibrarySource::BuiltIn>) {
          w.field("builtIn");
          w.escaped(source.name);
        } else {
          w.field("file");
          w.escaped(source.path);
        }
      },
      e.library.source.kind);
}
void write(EditWriter& w, const E::DetachLibrary& e) { w.escaped(e.name); }
void write(EditWriter& w, const E::NewScene& e) {
  w.count(e.index);
  w.field(e.name);
}
void write(EditWriter& w, const E::EraseScene& e) { w.id(e.scene); }
void write(EditWriter& w, const E::RenameScene& e) {
  w.id(e.scene);
  w.field(e.name);
}
void write(EditWriter& w, const E::NewFrame& e) {
  w.parent(e.parent);
  for (const float v : {e.x, e.y, e.width, e.height}) w.number(v);
  w.field(e.name);
}
void write(EditWriter& w, const E::NewNote& e) {
  w.parent(e.parent);
  w.field(note_kind_word(e.kind));
  w.number(e.x);
  w.number(e.y);
  w.field(e.text);
}
void write(EditWriter& w, const E::NoteText& e) {
  w.id(e.node);
  w.field(e.text);
}
void write(EditWriter& w, const E::NewText& e) {
  w.parent(e.parent);
  for (const float v : {e.x, e.y, e.size}) w.number(v);
  w.field(e.text);
}
void write(EditWriter& w, const E::NewGroup& e) {
  w.parent(e.parent);
  w.count(e.index);
  w.number(e.x);
  w.number(e.y);
  w.field(e.name);
}
void write(EditWriter& w, const E::Group& e) {
  w.escaped(e.name);
  w.ids(e.nodes);
}
// The kinds that name one node and nothing else.
template <typename T>
  requires std::is_same_v<T, E::Ungroup> || std::is_same_v<T, E::Erase> || std::is_same_v<T, E::Duplicate> ||
           std::is_same_v<T, E::Copy>
void write(EditWriter& w, const T& e) {
  w.id(e.node);
}
void write(EditWriter& w, const E::NewInstance& e) {
  w.id(e.scene);
  w.parent(e.parent);
  w.count(e.index);
  for (const float v : {e.x, e.y, e.width, e.height}) w.number(v);
  w.field(e.name);
}
void write(EditWriter& w, const E::SwapInstance& e) {
  w.id(e.node);
  w.id(e.scene);
}
void write(EditWriter& w, const E::SetOverride& e) {
  w.id(e.node);
  // Encoders that may put out several fields append to the line through w.line(), the counterpart
  // of the decoders that are handed r.fields().
  encode_override_path(w.line(), e.path);
  // The edit stores no separate key; it is derived from the value, so the key on the wire cannot
  // disagree with the value after it. ClearOverride has no value and therefore carries its key.
  w.field(to_wire(e.value.key()));
  w.field(encode_override_value(e.value));
}
void write(EditWriter& w, const E::ClearOverride& e) {
  w.id(e.node);
  encode_override_path(w.line(), e.path);
  w.field(to_wire(e.key));
}
void write(EditWriter& w, const E::NewStyle& e) {
  encode_style_value(w.line(), e.value);
  w.field(e.name);
}
void write(EditWriter& w, const E::SetStyle& e) {
  w.id(e.style);
  encode_style_value(w.line(), e.value);
}
void write(EditWriter& w, const E::RenameStyle& e) {
  w.id(e.style);
  w.field(e.name);
}
void write(EditWriter& w, const E::EraseStyle& e) { w.id(e.style); }
void write(EditWriter& w, const E::SetNodeStyle& e) {
  w.id(e.node);
  w.id(e.style);
}
// The slot word is written even for the fill. Without it the line would have two ids only and read
// back as SetNodeStyle.
void write(EditWriter& w, const E::SetNodeStyleSlot& e) {
  w.id(e.node);
  w.id(e.style);
  w.field(slot_word(e.slot));
}
// Stroke and text colour travel as "color" and their slot word.
void write_style_target(EditWriter& w, domain::StyleKind kind) {
  // The reverse of style_target. StrokeColor becomes "color" and "stroke", while Color is written
  // as "color" alone; the longer "color" and "fill" can be read as well, but is not put out.
  if (kind == domain::StyleKind::StrokeColor || kind == domain::StyleKind::TextColor) {
    w.field(to_wire(domain::StyleKind::Color));
    w.field(slot_word(kind));
  } else {
    w.field(to_wire(kind));
  }
}
void write(EditWriter& w, const E::ClearNodeStyle& e) {
  w.id(e.node);
  write_style_target(w, e.kind);
}
void write(EditWriter& w, const E::DetachStyle& e) {
  w.id(e.node);
  write_style_target(w, e.kind);
}
void write(EditWriter& w, const E::NodeExports& e) {
  w.id(e.node);
  w.count(e.settings.size());
  for (const auto& setting : e.settings) {
    w.field(to_wire(setting.format));
    w.number(setting.scale);
    w.escaped(setting.suffix);
  }
}
void write(EditWriter& w, const E::NewIcon& e) {
  w.parent(e.parent);
  w.count(e.index);
  for (const float v : {e.x, e.y, e.size}) w.number(v);
  w.colour(e.colour);
  if (e.stroke_width) {
    w.number(*e.stroke_width);
  } else {
    // The empty field holds the place of the missing width, so that the icon is not read as one.
    w.field("");
  }
  w.escaped(e.icon);
  // The same member decides the verb in Edit::verb(). Both places must keep testing stroke_style,
  // or the fields would no longer fit the verb in front of them.
  if (e.stroke_style) {
    w.escaped(e.name);
    w.id(*e.stroke_style);
  } else {
    w.field(e.name);
  }
}
void write(EditWriter& w, const E::NewShape& e) {
  w.parent(e.parent);
  w.field(encode_shape(e.shape));
  for (const float v : {e.x, e.y, e.width, e.height}) w.number(v);
  w.field(e.name);
}
void write(EditWriter& w, const E::SetShape& e) {
  w.id(e.node);
  w.field(encode_shape(e.shape));
}
void write(EditWriter& w, const E::NewPath& e) {
  w.parent(e.parent);
  w.count(e.index);
  w.number(e.x);
  w.number(e.y);
  // The flag is always written and the colour only when there is one, which is what the reader's
  // "0" and "1" branches expect; the outline below works alike.
  w.flag(e.fill.has_value());
  if (e.fill) w.colour(*e.fill);
  w.flag(e.stroke.has_value());
  if (e.stroke) {
    w.number(e.stroke->width);
    w.colour(e.stroke->colour);
  }
  encode_subpaths(w.line(), e.subpaths);
  w.field(e.name);
}
void write(EditWriter& w, const E::Boolean& e) {
  w.field(to_wire(e.op));
  w.ids(e.nodes);
  w.field(e.name);
}
// Moving a point and adding one share their fields.
template <typename T>
  requires std::is_same_v<T, E::PathPoint> || std::is_same_v<T, E::AddPathPoint>
void write(EditWriter& w, const T& e) {
  w.id(e.node);
  w.count(e.subpath);
  w.count(e.point);
  w.number(e.x);
  w.number(e.y);
}
void write(EditWriter& w, const E::PathHandle& e) {
  w.id(e.node);
  w.count(e.subpath);
  w.count(e.segment);
  w.field(to_wire(e.handle));
  w.number(e.x);
  w.number(e.y);
}
void write(EditWriter& w, const E::DelPathPoint& e) {
  w.id(e.node);
  w.count(e.subpath);
  w.count(e.point);
}
void write(EditWriter& w, const E::SetPointKind& e) {
  w.id(e.node);
  w.count(e.subpath);
  w.count(e.point);
  w.flag(e.smooth);
}
void write(EditWriter& w, const E::ConnectPoints& e) {
  w.id(e.node);
  for (const auto v : {e.first_subpath, e.first_point, e.second_subpath, e.second_point}) w.count(v);
}
void write(EditWriter& w, const E::InsertPathPoint& e) {
  w.id(e.node);
  w.count(e.subpath);
  w.count(e.segment);
  w.number(e.t);
}
void write(EditWriter& w, const E::Move& e) {
  w.id(e.node);
  w.number(e.x);
  w.number(e.y);
}
void write(EditWriter& w, const E::Resize& e) {
  w.id(e.node);
  w.number(e.width);
  w.number(e.height);
}
void write(EditWriter& w, const E::ScaleNodes& e) {
  w.ids(e.nodes);
  w.number(e.factor_x);
  w.number(e.factor_y);
  if (e.origin) {
    w.field("point");
    w.number(e.origin->x);
    w.number(e.origin->y);
  } else {
    w.field("centre");
  }
}
void write(EditWriter& w, const E::Rotate& e) {
  w.id(e.node);
  w.number(e.degrees);
}
void write(EditWriter& w, const E::Scale& e) {
  w.id(e.node);
  w.number(e.x);
  w.number(e.y);
}
void write(EditWriter& w, const E::Visible& e) {
  w.id(e.node);
  w.flag(e.visible);
}
void write(EditWriter& w, const E::Locked& e) {
  w.id(e.node);
  w.flag(e.locked);
}
// Both fields are written in any case, empty for a setting that is not given, as the reader tells
// them apart by position. An edit with neither setting is written as two empty fields, which do
// not read back.
void write(EditWriter& w, const E::DocumentGrid& e) {
  w.field(optional_flag_text(e.pixel_grid));
  w.field(optional_flag_text(e.snap_to_pixel));
}
void write(EditWriter& w, const E::Mask& e) {
  w.id(e.node);
  w.flag(e.mask);
}
void write(EditWriter& w, const E::Clips& e) {
  w.id(e.node);
  w.flag(e.clips);
}
void write(EditWriter& w, const E::PrototypeSettings& e) { w.escaped(prototype_edit_to_json(e.change)); }
void write(EditWriter& w, const E::FrameScroll& e) {
  w.id(e.node);
  w.field(e.axis ? to_wire(*e.axis) : "");
}
void write(EditWriter& w, const E::Rename& e) {
  w.id(e.node);
  w.field(e.name);
}
void write(EditWriter& w, const E::Retext& e) {
  w.id(e.node);
  w.field(e.text);
}
void write(EditWriter& w, const E::TextStyle& e) {
  w.id(e.node);
  encode_text_layout(w.line(), e.paragraph);
}
void write(EditWriter& w, const E::TextSpans& e) {
  w.id(e.node);
  w.count(e.spans.size());
  for (const auto& span : e.spans) encode_text_span(w.line(), span);
}
void write(EditWriter& w, const E::Fill& e) {
  w.id(e.node);
  w.colours(e.colours);
}
void write(EditWriter& w, const E::Paints& e) {
  w.id(e.node);
  w.field(encode_paints(std::span<const domain::Paint>(e.paints)));
}
void write(EditWriter& w, const E::Stroke& e) {
  w.id(e.node);
  // With no stroke the line ends after the node id. An empty placeholder must not be added: the
  // reader would see a further field and take it for the width.
  if (!e.stroke) return;
  const auto& s = *e.stroke;
  w.number(s.width);
  w.field(to_wire(s.alignment));
  w.field(to_wire(s.cap));
  w.field(to_wire(s.join));
  w.number(s.miter_limit);
  w.number(s.dash_offset);
  w.field(encode_dash_list(s.dashes));
  w.colours(s.colours);
}
void write(EditWriter& w, const E::StrokePaints& e) {
  w.id(e.node);
  if (e.stroke) w.stroke_entry(*e.stroke);
}
void write(EditWriter& w, const E::Strokes& e) {
  w.id(e.node);
  w.count(e.strokes.size());
  for (const auto& stroke : e.strokes) w.stroke_entry(stroke);
}
void write(EditWriter& w, const E::Opacity& e) {
  w.id(e.node);
  w.number(e.opacity);
}
void write(EditWriter& w, const E::Effects& e) {
  w.id(e.node);
  w.count(e.effects.size());
  for (const auto& effect : e.effects) w.effect(effect);
}
void write(EditWriter& w, const E::Blend& e) {
  w.id(e.node);
  w.field(blend_mode_word(e.mode));
}
void write(EditWriter& w, const E::Radius& e) {
  w.id(e.node);
  // All four corners are written even when they are equal, so a line read with the single radius 5
  // is written back with 5 four times.
  for (const float v : {e.radii.top_left, e.radii.top_right, e.radii.bottom_right, e.radii.bottom_left}) w.number(v);
}
void write(EditWriter& w, const E::Sizing& e) {
  w.id(e.node);
  encode_sizing(w.line(), e.sizing.width);
  encode_sizing(w.line(), e.sizing.height);
}
void write(EditWriter& w, const E::AutoLayout& e) {
  w.id(e.node);
  if (!e.layout) {
    // Unlike an absent stroke, an absent layout needs this empty field, because the reader takes
    // the field after the id before it decides.
    w.field("");
    return;
  }
  const auto& l = *e.layout;
  w.field(to_wire(l.direction));
  for (const float v : {l.gap, l.padding.top, l.padding.right, l.padding.bottom, l.padding.left}) w.number(v);
  w.field(to_wire(l.primary));
  w.field(to_wire(l.cross));
  w.flag(l.wrap);
}
void write(EditWriter& w, const E::Constraints& e) {
  w.id(e.node);
  w.field(to_wire(e.constraints.horizontal));
  w.field(to_wire(e.constraints.vertical));
  // Nothing is written for a missing position, since the reader takes any field after the two
  // anchors as a layout position.
  if (e.position) w.field(to_wire(*e.position));
}
void write(EditWriter& w, const E::Align& e) {
  w.field(to_wire(e.alignment));
  w.ids(e.nodes);
}
void write(EditWriter& w, const E::Distribute& e) {
  w.field(to_wire(e.axis));
  w.ids(e.nodes);
}
void write(EditWriter& w, const E::Batch& e) {
  w.count(e.edits.size());
  for (const auto& edit : e.edits) {
    // The record separator is appended to the line directly, followed by the edit's full text with
    // its own verb. An edit in the list must not be a batch itself: its records would run into
    // those of the outer one, and the count would no longer match.
    w.line() += kRecordSeparator;
    w.line() += edit.encode();
  }
}
void write(EditWriter& w, const E::Paste& e) {
  w.parent(e.parent);
  w.count(e.index);
}
void write(EditWriter& w, const E::AddInteraction& e) {
  w.id(e.node);
  w.count(e.index);
  w.field(encode_interaction(e.interaction));
}
void write(EditWriter& w, const E::RemoveInteraction& e) {
  w.id(e.node);
  w.count(e.index);
}
void write(EditWriter& w, const E::Restack& e) {
  w.id(e.node);
  w.field(to_wire(e.order));
}
void write(EditWriter& w, const E::Adopt& e) {
  w.id(e.node);
  w.parent(e.parent);
  w.count(e.index);
}
// Nothing follows these verbs, but the overloads are needed: the visit in Edit::encode must find a
// write for every alternative of the variant, or it does not compile.
void write(EditWriter&, const E::Undo&) {}
void write(EditWriter&, const E::Redo&) {}

}  // namespace edit_detail

std::optional<Edit> Edit::decode(std::string_view text) {
  using namespace edit_detail;
  // Has to come before the split at the unit separator, which knows nothing of records and would
  // run the batch count into the verb of the first edit.
  if (text.starts_with("batch")) return decode_batch(text);
  // The history verbs are compared as whole lines, because they carry no fields and the test below
  // refuses a verb that stands alone.
  if (text == "undo") return Edit{Undo{}};
  if (text == "redo") return Edit{Redo{}};
  FieldIter fields = split_fields(text, kUnitSeparator);
  const std::string_view verb = *fields.next();
  const auto& table = edit_verb_index();
  const auto found = table.find(verb);
  // Every verb that read_edit handles takes at least one field, so a bare verb is refused here
  // along with an unknown one.
  if (!found || fields.done()) return std::nullopt;
  EditReader reader(fields);
  auto value = read_edit(*found, verb, reader);
  if (!value) return std::nullopt;
  return Edit{std::move(*value)};
}

// Gives the words of kVerbs in variant order, "setnodestyle" twice included, with "newiconstyle"
// last. The array is static, so the returned span stays valid after the call.
std::span<const std::string_view> Edit::verbs() {
  using namespace edit_detail;
  static constexpr auto kAll = [] {
    std::array<std::string_view, kVerbs.size() + 1> all{};
    std::ranges::copy(kVerbs, all.begin());
    all.back() = kStyledIconVerb;
    return all;
  }();
  return kAll;
}

std::string Edit::encode() const {
  using namespace edit_detail;
  EditWriter writer(verb());
  // The overload is chosen by the type of the stored kind, so a new kind needs its own write next
  // to its verb and its case in read_edit. Each overload adds fields only, as the writer was
  // started with the verb.
  std::visit([&](const auto& kind) { write(writer, kind); }, value);
  return writer.take();
}

std::string Edit::verb() const {
  using namespace edit_detail;
  // The icon is the one kind whose verb depends on its content: with a stroke style it is written
  // as "newiconstyle". For every other value the variant index picks the word from kVerbs.
  if (const auto* icon = std::get_if<NewIcon>(&value); icon && icon->stroke_style) {
    return std::string(kStyledIconVerb);
  }
  return std::string(kVerbs[value.index()]);
}

FLORN_WIRE_VALUE_DEFINITIONS(Edit);
// A batch holds edits, so comparing two batches comes back to this operator for the edits inside
// them.
bool Edit::operator==(const Edit&) const = default;

}  // namespace florn::protocol

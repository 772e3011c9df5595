/*
 * Converts styles between the domain table and a JSON array in which each entry holds "id", "name"
 * and the members of its value side by side. Values pass through a wire type in both directions,
 * and the tag "kind" tells colour, text and effect apart. The writer adds to an object the caller
 * has begun; the reader gathers the entry and reads the value from what is left beside "id" and
 * "name". Two entries with the same identifier make the whole read fail.
 */
#include "infrastructure/format/style_json.hpp"

#include <string>
#include <utility>

#include "base/json/readers.hpp"
#include "base/json/record.hpp"
#include "base/json/tagged_union.hpp"
#include "infrastructure/format/effect_json.hpp"
#include "infrastructure/format/id_json.hpp"
#include "infrastructure/format/number_json.hpp"
#include "infrastructure/format/paint_json.hpp"
#include "infrastructure/format/text_style_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::StyleValue;
using domain::StyleValueWire;
using json::Value;

// Adds members to the caller's object instead of returning one, which lets a style entry put "id"
// and "name" before them. The object is held by reference and must outlive the visit.
struct StyleWireWriter {
  Value::Object& object;

  void operator()(const StyleValueWire::Color& color) const {
    object.push_back({"kind", Value::string("color")});
    // Colors and paints are tested separately, so either, both or neither may be written. A list
    // that is present but empty is written as [], which keeps it distinct from an absent one.
    if (color.colors) {
      Value::Array colors;
      colors.reserve(color.colors->size());
      for (const domain::Rgba& rgba : *color.colors) colors.push_back(rgba_to_json_value(rgba));
      object.push_back({"colors", Value::array(std::move(colors))});
    }
    if (color.paints) object.push_back({"paints", paints_to_json_value(*color.paints)});
  }
  // The "text" and "effects" members are required by the reader, so they are handed to their
  // writers without a condition, unlike the colour lists.
  void operator()(const StyleValueWire::Text& text) const {
    object.push_back({"kind", Value::string("text")});
    text_style_member_to_json(object, "text", text.style);
  }
  void operator()(const StyleValueWire::Effect& effect) const {
    object.push_back({"kind", Value::string("effect")});
    effects_member_to_json(object, effect.effects);
  }
};

// The kinds' bodies, read once the tag is known. A colour body may stop
// after its tag or after "colors" in the array form.
const json::Union<StyleValueWire::Kind>& wire_reader(bool index_tags) {
  using Kind = StyleValueWire::Kind;
  // Both tables come from one recipe and differ only in whether the tag may be an index. The
  // variant order fixes those indexes: 0 is color, 1 is text and 2 is effect.
  auto make = [](bool indexes) {
    return json::Union<Kind>{
        "StyleValueWire",
        {
            json::variant<Kind>(
                "color", json::Record<StyleValueWire::Color>{
                             "StyleValueWire::Color",
                             {json::defaulted("colors", &StyleValueWire::Color::colors, json::optional(&read_colors)),
                              json::defaulted("paints", &StyleValueWire::Color::paints, json::optional(&read_paints))},
                             kTaggedVariant}),
            json::variant<Kind>("text", json::Record<StyleValueWire::Text>{
                                            "StyleValueWire::Text",
                                            {json::required("text", &StyleValueWire::Text::style, text_style_reader())},
                                            kTaggedVariant}),
            json::variant<Kind>("effect", json::Record<StyleValueWire::Effect>{
                                              "StyleValueWire::Effect",
                                              {json::required("effects", &StyleValueWire::Effect::effects,
                                                              &read_effects)},
                                              kTaggedVariant}),
        },
        {.tag = "kind", .index_tags = indexes, .null_word = json::NullWord::Null}};
  };
  static const json::Union<Kind> with_indexes = make(true);
  static const json::Union<Kind> names_only = make(false);
  return index_tags ? with_indexes : names_only;
}

// Shared by table entries and single values, which differ only in index_tags. The wire form is
// converted to the domain value after the union has succeeded.
json::Read<StyleValue> read_value(json::Source& in, bool index_tags) {
  auto wire = wire_reader(index_tags)(in);
  if (!wire) return std::unexpected(std::move(wire).error());
  return StyleValue::from(StyleValueWire{std::move(*wire)});
}

// A table entry as read: the value's members are gathered beside "id" and
// "name" and read once the entry is complete.
struct StyleEntry {
  domain::StyleId id;
  std::string name;
  StyleValue value;
};

// The flattened value is read with index tags allowed, so an entry may say {"kind": 1} for a text
// style. A value read through read_style_value has to name its kind.
const json::Record<StyleEntry>& style_entry_reader() {
  static const json::Record<StyleEntry> record{
      "Style",
      {json::required("id", &StyleEntry::id, &read_style_id), json::required("name", &StyleEntry::name),
       json::flattened(&StyleEntry::value, [](json::Source& in) { return read_value(in, true); })}};
  return record;
}

}  // namespace

void style_value_to_json_members(const domain::StyleValue& value, json::Value::Object& object) {
  // What from returns lives until the end of this full expression, so its kind stays valid during
  // the visit; splitting the line would need a named local to hold it.
  std::visit(StyleWireWriter{object}, StyleValueWire::from(value).kind);
}

json::Value styles_to_json_value(const domain::Styles& styles) {
  Value::Array out;
  out.reserve(styles.size());
  for (const auto& [id, style] : styles) {
    Value::Object object;
    object.push_back({"id", id_value(style.id)});
    object.push_back({"name", Value::string(style.name)});
    // The value's members join the entry's own object, not a nested one, so no kind may use a
    // member called "id" or "name".
    style_value_to_json_members(style.value, object);
    out.push_back(Value::object(std::move(object)));
  }
  return Value::array(std::move(out));
}

json::Read<domain::StyleValue> read_style_value(json::Source& in) { return read_value(in, false); }

json::Read<domain::Styles> read_styles(json::Source& in) {
  // Built once and reused; a fault in one entry fails the list before any style is inserted.
  static const auto entries_reader = json::list(style_entry_reader());
  auto entries = entries_reader(in);
  if (!entries) return std::unexpected(std::move(entries).error());
  domain::Styles styles;
  for (StyleEntry& entry : *entries) {
    // A true result from insert is taken to mean that the identifier was already in the table.
    // With entries a, b, a the third one ends the read, and the local table with the first two is
    // dropped, so no caller sees a partial result.
    if (styles.insert(domain::Style{entry.id, std::move(entry.name), std::move(entry.value)})) {
      return std::unexpected(in.locate(json::Error::custom("two styles share one identifier")));
    }
  }
  return styles;
}

}  // namespace florn::infrastructure::format

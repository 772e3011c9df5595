#pragma once
// The field forms of the edit codec: an `EditReader` that takes an edit's
// fields in order and remembers the first refusal, and an `EditWriter` that
// appends each field after a US. Both are shared by the edit families;
// value forms that other codecs use too live in protocol/wire.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/paint/effect.hpp"
#include "domain/paint/rgba.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/ids.hpp"
#include "protocol/wire/fields.hpp"

namespace florn::protocol {

// The number bounds of edit fields: finite and of magnitude below 2^24,
// then positive (> 0), non-negative (>= 0, so "-0" passes) or an angle
// strictly between -180 and 180.
std::optional<float> parse_positive(std::string_view text);
std::optional<float> parse_non_negative(std::string_view text);
std::optional<float> parse_angle(std::string_view text);

// At most 256 characters (Unicode scalar values); the empty name fits.
bool name_fits(std::string_view name);

// Reads an edit's fields left to right. A field that is missing or that its
// form refuses marks the reader failed and gives a default value, so a
// kind's fields can be read in one expression and judged once by `end`.
class EditReader {
 public:
  explicit EditReader(FieldIter fields) : fields_(fields) {}

  bool failed() const { return failed_; }
  // Refuses the edit.
  void fail() { failed_ = true; }
  // Marks failed unless `condition` holds; answers it.
  bool require(bool condition) {
    if (!condition) failed_ = true;
    return condition;
  }
  // True when nothing was refused and no field is left.
  bool end() const { return !failed_ && fields_.done(); }
  // True when no field is left.
  bool exhausted() const { return fields_.done(); }
  FieldIter& fields() { return fields_; }

  template <typename T>
  T take(std::optional<T> value) {
    if (!value) {
      failed_ = true;
      return T{};
    }
    return std::move(*value);
  }

  std::string_view field();
  domain::NodeId id();
  domain::StyleId style_id();
  domain::SceneId scene_id();
  // Empty: none (the top level).
  std::optional<domain::NodeId> parent();
  std::uint64_t count();
  float coordinate();
  float positive();
  float non_negative();
  float finite();
  bool flag();
  template <typename E>
  E word(std::optional<E> (*from_wire)(std::string_view)) {
    return take(from_wire(field()));
  }
  // One field, unescaped.
  std::string escaped();
  // Every field left, joined with US; at least one must be left.
  std::string rest();
  // A count of 1 to `max`, then exactly that many ids.
  std::vector<domain::NodeId> ids(std::uint64_t min, std::uint64_t max);
  // Four unit fields: red, green, blue, alpha.
  domain::Rgba colour();
  // Every field left, four per colour, at most 64 colours.
  std::vector<domain::Rgba> colours();
  // Eight fields: width, alignment, cap, join, miter limit, dash offset,
  // dashes and a present paint list.
  domain::Stroke stroke_entry();
  // A kind word, an enabled flag and the kind's values, which
  // `Effect::is_valid` must accept; none when refused.
  std::optional<domain::Effect> effect();

 private:
  FieldIter fields_;
  bool failed_ = false;
};

// Appends fields, each after a US, to an edit's text.
class EditWriter {
 public:
  explicit EditWriter(std::string_view verb) : line_(verb) {}

  void field(std::string_view text);
  void id(const domain::NodeId& node) { field(node.to_string()); }
  void id(const domain::StyleId& style) { field(style.to_string()); }
  void id(const domain::SceneId& scene) { field(scene.to_string()); }
  void parent(const std::optional<domain::NodeId>& parent);
  void count(std::uint64_t value);
  void number(float value);
  void flag(bool value);
  void escaped(std::string_view text);
  // The count, then each id.
  void ids(const std::vector<domain::NodeId>& nodes);
  void colour(const domain::Rgba& colour);
  void colours(const std::vector<domain::Rgba>& colours);
  void stroke_entry(const domain::Stroke& stroke);
  void effect(const domain::Effect& effect);

  // The line's text so far, for writers of the shared value forms.
  std::string& line() { return line_; }
  std::string take() { return std::move(line_); }

 private:
  std::string line_;
};

}  // namespace florn::protocol

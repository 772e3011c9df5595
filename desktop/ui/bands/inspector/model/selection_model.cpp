/*
 * Builds the inspector's model of a selection, flattens it into key and text pairs, chooses the
 * sections to show, fingerprints them and merges several models into one. The key and text pairs
 * link these steps: a merge compares them to fill `mixed`, and the fingerprints then read `mixed`
 * and `omitted` back by section prefix. Presence carries meaning throughout, since an empty
 * optional marks a part the selection does not have, and both section choice and merging test for
 * it. A merged model also stores its section list, which from then on takes the place of the
 * choice by kind.
 */
#include "ui/bands/inspector/model/selection_model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/text/format.hpp"
#include "ui/bands/inspector/model/canonical_text.hpp"

namespace florn::ui::inspector {

namespace model_detail {

using canonical::text_of;

// Display order for merged models. `section_list` returns views of these literals rather than of
// the model's own strings, so the views stay valid after the model is gone. A stored section name
// that is not listed here is dropped.
constexpr std::array<std::string_view, 14> kSectionOrder = {
    "prototype", "transform", "shape", "constraints", "auto-layout", "sizing",    "text",
    "appearance", "fill",     "stroke", "effects",    "styles",      "component", "export"};

bool contains(const std::vector<std::string>& list, std::string_view key) {
  return std::any_of(list.begin(), list.end(), [key](const std::string& k) { return k == key; });
}

// Lists the alphas of whichever alternative the paint holds: one for a solid, one per stop for a
// gradient, one per point for a mesh. Two gradients with different stop counts therefore give
// lists of different lengths.
std::string alpha_list(const domain::Paint& paint) {
  std::vector<float> alphas;
  if (const auto* solid = std::get_if<domain::Paint::Solid>(&paint.kind)) alphas.push_back(solid->color.alpha);
  if (const auto* gradient = std::get_if<domain::Paint::Gradient>(&paint.kind)) {
    for (const auto& stop : gradient->gradient.stops) alphas.push_back(stop.color.alpha);
  }
  if (const auto* mesh = std::get_if<domain::Paint::MeshGradient>(&paint.kind)) {
    for (const auto& point : mesh->points) alphas.push_back(point.color.alpha);
  }
  // Index 3 is the image entry of `kPaintKinds`. It has no colour to read, so it gets a fixed word
  // instead of the text of an empty list.
  if (paint.kind.index() == 3) return "none";
  return text_of(alphas);
}

// These three tables are indexed by a variant index or an enum value with no bounds check. Adding
// or reordering alternatives of the paint kind, the image fit or the effect kind means changing
// the matching table too.
constexpr std::array<std::string_view, 4> kPaintKinds = {"solid", "gradient", "mesh gradient", "image"};
constexpr std::array<std::string_view, 3> kFits = {"stretch", "fill", "fit"};
constexpr std::array<std::string_view, 4> kEffectWords = {"drop", "inner", "layer", "background"};

// The radius shared by all four corners, or none.
std::optional<float> common_radius(const domain::CornerRadius& r) {
  // The comparison is exact, so corners of 8, 8, 8 and 8 give 8, while 8, 8, 8 and 8.01 give none.
  // A NaN corner also gives none, because NaN equals nothing.
  if (r.top_left == r.top_right && r.top_left == r.bottom_right && r.top_left == r.bottom_left) return r.top_left;
  return std::nullopt;
}

// Only ever shortens: a length at or beyond the current size leaves the list alone. Erasing the
// tail, unlike `resize`, does not require `T` to have a default constructor.
template <typename T>
void truncate_to(std::vector<T>& list, std::size_t length) {
  if (length < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(length), list.end());
}

// The box merge: NaN coordinates are skipped unless every one is NaN.
void merge_box(CommonModel& r, std::span<const SelectionModel> models) {
  // NaN stands for "nothing seen yet", so the first real number replaces it and an edge that never
  // gets one stays NaN.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  float left = nan;
  float top = nan;
  float right = nan;
  float bottom = nan;
  auto least = [](float& into, float v) {
    if (std::isnan(v)) return;
    if (std::isnan(into) || v < into) into = v;
  };
  auto greatest = [](float& into, float v) {
    if (std::isnan(v)) return;
    if (std::isnan(into) || v > into) into = v;
  };
  for (const SelectionModel& m : models) {
    least(left, m.common.x);
    least(top, m.common.y);
    // Far edges are compared, not widths. Boxes at x 10 with width 20 and at x 50 with width 30
    // give a left of 10 and a right of 80, so the merged width is 70. Rotation is not taken into
    // account.
    greatest(right, m.common.x + m.common.width);
    greatest(bottom, m.common.y + m.common.height);
  }
  r.x = left;
  r.y = top;
  // NaN in either edge carries through the subtraction, so an unknown extent gives a NaN size and
  // not a misleading number.
  r.width = right - left;
  r.height = bottom - top;
}

// Returns the smallest length among the models that have the list, capped at `start`. A model
// without the list is passed over and does not count as zero: lengths 3, absent and 1 give 1.
template <typename T>
std::size_t shortest(std::span<const SelectionModel> models, const std::optional<std::vector<T>> CommonModel::*list,
                     std::size_t start) {
  std::size_t length = start;
  for (const SelectionModel& m : models) {
    const auto& value = m.common.*list;
    if (value) length = std::min(length, value->size());
  }
  return length;
}

// Keys belonging to a section, for its fingerprint.
bool key_belongs(std::string_view section, std::string_view key) {
  // Most sections share their name with their keys' prefix, which also matches the bare count keys
  // such as "fill". The two exceptions are mapped here.
  std::string_view prefix = section;
  if (section == "sizing") prefix = "size/";
  if (section == "transform") prefix = "position/";
  if (key.starts_with(prefix)) return true;
  // Matched whole and not as a prefix, so "size/width" counts for the transform section but
  // "size/width/min" belongs to sizing alone.
  if (section == "transform" && (key == "size/width" || key == "size/height")) return true;
  // The corner radius is recorded under "position/" but hashed with the appearance section, so its
  // keys have to count there as well. Position keys such as "position/x" come along with them.
  return section == "appearance" && key.starts_with("position/");
}

}  // namespace model_detail

using namespace model_detail;

// Black at a quarter opacity, 4 down and blurred by 4. `CommonModel::effect_value` starts from
// this.
domain::Effect default_drop_shadow() {
  domain::Effect::DropShadow shadow;
  shadow.offset = base::Vec2{0.0F, 4.0F};
  shadow.blur = 4.0F;
  shadow.spread = 0.0F;
  shadow.color = domain::Rgba{0.0F, 0.0F, 0.0F, 0.25F};
  shadow.enabled = true;
  return domain::Effect{shadow};
}

// A replaced text keeps its old position in the list. `intersection` relies on steady positions to
// pair up the entries of two models without searching.
void PropertyTexts::record(std::string key, std::string text) {
  for (auto& entry : entries_) {
    if (entry.first == key) {
      entry.second = std::move(text);
      return;
    }
  }
  entries_.emplace_back(std::move(key), std::move(text));
}

// Null when the key was never recorded. The pointer refers into the entry list, so a later
// `record` that adds a key can invalidate it.
const std::string* PropertyTexts::find(std::string_view key) const {
  for (const auto& entry : entries_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Construction

SelectionModel SelectionModel::of_kind(SelectionKind kind) {
  // Starts from defaults where corners, stored size, fills and strokes are all present, then takes
  // away what the kind does not have. An image, for example, keeps its corners and strokes but
  // loses its fills.
  SelectionModel m;
  m.kind = kind;
  CommonModel& c = m.common;
  using K = SelectionKind;
  const bool no_corners = kind == K::Text || kind == K::Path || kind == K::Group || kind == K::Other;
  if (no_corners) c.corner_radius.reset();
  if (kind == K::Path || kind == K::Group || kind == K::Other) c.stored_size.reset();
  if (kind == K::Text || kind == K::Group || kind == K::Other) c.strokes.reset();
  if (kind == K::Image || kind == K::Group || kind == K::Instance || kind == K::Other) c.fills.reset();
  c.all_flag = kind == K::Frame || kind == K::Path || kind == K::Group;
  if (kind == K::Text) m.text = TextModel{};
  if (kind == K::Instance) m.instance = InstanceModel{};
  if (kind == K::Path) m.path = PathModel{};
  // The value matters less than its presence: `property_texts` and `section_list` take a model
  // that has `clips_content` as one that can have auto layout.
  if (kind == K::Frame) m.clips_content = false;
  if (kind == K::Image) m.image = ImageMarker{};
  return m;
}

bool SelectionModel::is_mixed(std::string_view key) const { return contains(mixed, key); }
bool SelectionModel::is_omitted(std::string_view key) const { return contains(omitted, key); }

// ---------------------------------------------------------------------------
// Property texts

void record_paint_properties(PropertyTexts& texts, const std::string& prefix, std::span<const domain::Paint> paints) {
  // The bare prefix holds the count and numbered keys hold the details. Two fills give "fill" with
  // the text for 2, then "fill/0/kind" and so on up to the entries under "fill/1/".
  texts.record(prefix, text_of(static_cast<std::uint64_t>(paints.size())));
  for (std::size_t n = 0; n < paints.size(); ++n) {
    const domain::Paint& paint = paints[n];
    texts.record(fmt::format("{}/{}/kind", prefix, n), std::string(kPaintKinds[paint.kind.index()]));
    texts.record(fmt::format("{}/{}/enabled", prefix, n), text_of(paint.enabled()));
    texts.record(fmt::format("{}/{}/alpha", prefix, n), alpha_list(paint));
    if (const auto* image = std::get_if<domain::Paint::Image>(&paint.kind)) {
      texts.record(fmt::format("{}/{}/fit", prefix, n), std::string(kFits[static_cast<std::size_t>(image->fit)]));
    }
  }
}

// Records in one fixed order, skipping the parts the model lacks. Models of the same shape thus
// give the same keys at the same positions, which `intersection` uses to avoid searching. A
// property left out here can never be found mixed by comparing texts.
PropertyTexts SelectionModel::property_texts() const {
  PropertyTexts t;
  const CommonModel& c = common;
  t.record("position/x", text_of(c.x));
  t.record("position/y", text_of(c.y));
  t.record("position/rotation", text_of(c.rotation));
  t.record("size/width", text_of(c.width));
  t.record("size/height", text_of(c.height));
  t.record("appearance/opacity", text_of(c.opacity));
  t.record("appearance/visible", text_of(c.visible));
  t.record("appearance/locked", text_of(c.locked));
  t.record("appearance/mask", text_of(c.mask));
  t.record("appearance/blend", text_of(c.blend));
  std::optional<float> radius;
  // Corners of 8, 8, 0 and 0 have no common radius, so this key gets the text of an empty value
  // while the four corner keys below still carry each number.
  if (c.corner_radius) radius = common_radius(*c.corner_radius);
  t.record("position/radius", text_of(radius));
  if (c.corner_radius) {
    const domain::CornerRadius& r = *c.corner_radius;
    const std::array<float, 4> corners = {r.top_left, r.top_right, r.bottom_right, r.bottom_left};
    for (std::size_t n = 0; n < 4; ++n) t.record(fmt::format("position/corner/{}", n), text_of(corners[n]));
  }
  for (const bool width_axis : {true, false}) {
    const std::string_view axis = width_axis ? "width" : "height";
    std::optional<float> stored;
    if (c.stored_size) stored = width_axis ? c.stored_size->width : c.stored_size->height;
    const std::optional<AxisSizing>& sizing = width_axis ? c.sizing.width : c.sizing.height;
    t.record(fmt::format("size/{}/authored", axis), text_of(stored));
    t.record(fmt::format("size/{}/resolved", axis),
             text_of(width_axis ? c.resolved_size.width : c.resolved_size.height));
    // An axis without sizing still records all its keys, so a model with sizing and one without
    // differ by text and keep the same key positions.
    t.record(fmt::format("size/{}/mode", axis), sizing ? text_of(sizing->mode) : std::string("none"));
    t.record(fmt::format("size/{}/min", axis), sizing ? text_of(sizing->min) : std::string("none"));
    t.record(fmt::format("size/{}/max", axis), sizing ? text_of(sizing->max) : std::string("none"));
  }
  t.record("constraints/horizontal", text_of(c.constraints.horizontal));
  t.record("constraints/vertical", text_of(c.constraints.vertical));
  if (clips_content) {
    // Recorded even when auto layout is off, so a frame with it and a frame without it disagree on
    // this key whichever of them is the base of a merge.
    t.record("auto-layout/enabled", text_of(auto_layout.has_value()));
    t.record("appearance/clips-content", text_of(*clips_content));
  }
  if (auto_layout) {
    const AutoLayoutModel& a = *auto_layout;
    t.record("auto-layout/direction", text_of(a.direction));
    t.record("auto-layout/wrap", text_of(a.wrap));
    t.record("auto-layout/gap", text_of(a.gap));
    t.record("auto-layout/primary", text_of(a.primary));
    t.record("auto-layout/cross", text_of(a.cross));
    t.record("auto-layout/padding", text_of(std::vector<float>(a.padding.begin(), a.padding.end())));
    for (std::size_t n = 0; n < 4; ++n) t.record(fmt::format("auto-layout/padding/{}", n), text_of(a.padding[n]));
  }
  if (c.fills) record_paint_properties(t, "fill", *c.fills);
  if (c.strokes) {
    for (std::size_t n = 0; n < c.strokes->size(); ++n) {
      record_paint_properties(t, fmt::format("stroke/{}/paints", n), (*c.strokes)[n].paints);
    }
    t.record("stroke", text_of(static_cast<std::uint64_t>(c.strokes->size())));
    for (std::size_t n = 0; n < c.strokes->size(); ++n) {
      const domain::Stroke& s = (*c.strokes)[n];
      t.record(fmt::format("stroke/{}/width", n), text_of(s.width));
      t.record(fmt::format("stroke/{}/alignment", n), text_of(static_cast<std::uint8_t>(s.alignment)));
      t.record(fmt::format("stroke/{}/cap", n), text_of(static_cast<std::uint8_t>(s.cap)));
      t.record(fmt::format("stroke/{}/join", n), text_of(static_cast<std::uint8_t>(s.join)));
      t.record(fmt::format("stroke/{}/dashes", n), text_of(s.dashes));
      t.record(fmt::format("stroke/{}/dash-offset", n), text_of(s.dash_offset));
    }
  }
  if (c.effects) {
    t.record("effects", text_of(static_cast<std::uint64_t>(c.effects->size())));
    for (std::size_t n = 0; n < c.effects->size(); ++n) {
      const domain::Effect& e = (*c.effects)[n];
      const std::string prefix = fmt::format("effects/{}", n);
      t.record(prefix + "/enabled", text_of(e.enabled()));
      t.record(prefix + "/kind", std::string(kEffectWords[e.kind.index()]));
      if (const auto* blur = std::get_if<domain::Effect::LayerBlur>(&e.kind)) {
        t.record(prefix + "/radius", text_of(blur->radius));
      }
      if (const auto* blur = std::get_if<domain::Effect::BackgroundBlur>(&e.kind)) {
        t.record(prefix + "/radius", text_of(blur->radius));
      }
      // One generic body serves both shadow types, so their field names must stay alike. Each
      // component gets its own key, which lets two shadows agree on blur while being mixed on
      // colour.
      auto shadow = [&](const auto& s) {
        const std::array<std::pair<std::string_view, float>, 8> values = {{{"offset-x", s.offset.x},
                                                                           {"offset-y", s.offset.y},
                                                                           {"blur", s.blur},
                                                                           {"spread", s.spread},
                                                                           {"red", s.color.red},
                                                                           {"green", s.color.green},
                                                                           {"blue", s.color.blue},
                                                                           {"alpha", s.color.alpha}}};
        for (const auto& [name, value] : values) t.record(fmt::format("{}/{}", prefix, name), text_of(value));
      };
      if (const auto* s = std::get_if<domain::Effect::DropShadow>(&e.kind)) shadow(*s);
      if (const auto* s = std::get_if<domain::Effect::InnerShadow>(&e.kind)) shadow(*s);
    }
  }
  if (text) {
    const TextModel& x = *text;
    t.record("text/family", text_of(x.family));
    t.record("text/weight", text_of(x.weight));
    t.record("text/style", text_of(x.style));
    t.record("text/size", text_of(x.size));
    t.record("text/line-height-mode", text_of(x.line_height_mode));
    // Automatic line height ignores the stored number. Two texts in mode 0 holding 20 and 24 both
    // record 0 and so are not reported as mixed.
    t.record("text/line-height", text_of(x.line_height_mode == 0 ? 0.0F : x.line_height));
    t.record("text/letter-spacing", text_of(x.letter_spacing));
    t.record("text/paragraph-spacing", text_of(x.paragraph_spacing));
    t.record("text/align", text_of(x.align));
    t.record("text/vertical", text_of(x.vertical));
    t.record("text/resize", text_of(x.resize));
    t.record("text/truncate", text_of(x.truncate));
  }
  t.record("prototype", text_of(static_cast<std::uint64_t>(c.interactions.size())));
  for (std::size_t n = 0; n < c.interactions.size(); ++n) {
    const InteractionModel& i = c.interactions[n];
    t.record(fmt::format("prototype/{}/trigger", n), text_of(i.trigger));
    t.record(fmt::format("prototype/{}/action", n), text_of(i.action));
    t.record(fmt::format("prototype/{}/target", n), text_of(i.target));
    t.record(fmt::format("prototype/{}/duration", n), text_of(i.transition.duration_ms));
    t.record(fmt::format("prototype/{}/easing", n), text_of(static_cast<std::uint8_t>(i.transition.easing)));
  }
  return t;
}

// ---------------------------------------------------------------------------
// Sections

std::vector<std::string_view> SelectionModel::section_list(bool include_prototype) const {
  std::vector<std::string_view> out;
  const CommonModel& c = common;
  // A merged model ignores its kind here and filters the stored names instead. The merge stores
  // the prototype section whenever all models share it, so the caller's flag is applied at this
  // point.
  if (sections) {
    for (std::string_view name : kSectionOrder) {
      if (!contains(*sections, name)) continue;
      if (name == "prototype" && !include_prototype) continue;
      // These sections describe a single node. Two paths with shapes both list "shape", so the
      // name is stored by the merge, but the merged count of 2 hides it here.
      if ((name == "shape" || name == "export" || name == "component") && c.count != 1) continue;
      out.push_back(name);
    }
    return out;
  }
  if (include_prototype) out.push_back("prototype");
  out.push_back("transform");
  if (c.count == 1 && kind == SelectionKind::Path) {
    // A plain path without a shape, or one whose shape has index 3, gets no shape section but goes
    // on to the remaining ones.
    if (path && path->shape && path->shape->kind.index() != 3) out.push_back("shape");
  } else if (kind == SelectionKind::Group) {
    out.push_back("appearance");
    // Groups stop here, with at most the prototype, transform and appearance sections.
    return out;
  }
  if (c.constraints_apply) out.push_back("constraints");
  if (clips_content) out.push_back("auto-layout");
  out.push_back("sizing");
  if (text) out.push_back("text");
  out.push_back("appearance");
  const bool fill_kind = kind == SelectionKind::Frame || kind == SelectionKind::Text || kind == SelectionKind::Path;
  // Frames, texts and paths show the fill section even with no fill list, and other kinds only
  // when they have one. Strokes are stricter and need both a listed kind and a list.
  if (fill_kind || c.fills) out.push_back("fill");
  const bool stroke_kind = kind == SelectionKind::Frame || kind == SelectionKind::Path ||
                           kind == SelectionKind::Image || kind == SelectionKind::Instance;
  if (stroke_kind && c.strokes) out.push_back("stroke");
  if (c.effects) out.push_back("effects");
  out.push_back("styles");
  if (c.count == 1 && instance) out.push_back("component");
  if (c.count == 1 && c.stored_size) out.push_back("export");
  return out;
}

// Feeds the theme, the section's mixed and omitted keys and then the model fields its rows depend
// on into one hash. A row that starts to read another field needs that field added to its branch,
// or a change in it leaves the fingerprint as it was. The section name is not fed in, so compare
// values only for the same section.
std::uint64_t SelectionModel::section_hash(std::string_view section, bool dark_theme) const {
  // Fixed keys: the value is the same in every run.
  base::SipHasher13 hasher(0x666c6f726e2d696eULL, 0x7370656374696f6eULL);
  canonical::HashSink s{hasher};
  s.put(dark_theme ? "dark" : "light");
  canonical::write(s, 280.0F);
  s.put("|");
  for (const auto* list : {&mixed, &omitted}) {
    for (const std::string& key : *list) {
      if (!key_belongs(section, key)) continue;
      canonical::write(s, key);
    }
    // The separator closes each list, so a key that moves from `mixed` to `omitted` changes the
    // input: "fill||" becomes "|fill|".
    s.put("|");
  }
  const CommonModel& c = common;
  const auto k = static_cast<std::uint8_t>(kind);
  using canonical::record;
  if (section == "text") {
    record(s, "v", text);
  } else if (section == "fill") {
    record(s, "v", c.fills, text, c.bound_styles);
  } else if (section == "stroke") {
    record(s, "v", c.strokes, k, path, c.bound_styles);
  } else if (section == "shape") {
    record(s, "v", path);
  } else if (section == "auto-layout") {
    record(s, "v", clips_content, auto_layout);
  } else if (section == "constraints") {
    record(s, "v", c.constraints);
  } else if (section == "sizing") {
    record(s, "v", c.sizing, c.stored_size, c.resolved_size);
  } else if (section == "appearance") {
    record(s, "v", c.corner_radius, c.opacity, c.blend, c.visible, c.locked, clips_content, c.mask, c.all_flag);
  } else if (section == "export") {
    record(s, "v", c.exports, c.destinations, c.destination, c.export_path, c.replace, c.export_status);
  } else if (section == "styles") {
    // Only the presence of text and effects is hashed here. Changing a shadow's blur leaves this
    // value alone, while gaining a first effect list changes it.
    record(s, "v", c.styles, c.style_name, k, text.has_value(), c.effects.has_value(), c.count);
  } else if (section == "effects") {
    record(s, "v", c.effects);
  } else if (section == "transform") {
    record(s, "v", c.x, c.y, c.width, c.height, c.rotation, c.count, c.stored_size, c.sizing, text, c.nested,
           c.constraints_apply, c.align_blocked, c.editor_flag);
  } else if (section == "component") {
    record(s, "v", instance, c.export_status);
  } else if (section == "prototype") {
    record(s, "v", c.count, clips_content, c.interactions, c.prototype_names, c.prototype);
  } else if (section == "name") {
    record(s, "v", c.name, c.count, k, instance.has_value());
  }
  return hasher.finish();
}

// Splits the transform section's inputs by row, so moving a node changes only the "xy" hash. Each
// model field that the transform branch of `section_hash` reads has to appear in at least one row,
// or a change to it would rebuild the section without marking any row as changed.
std::vector<SelectionModel::RowHash> SelectionModel::row_hashes(std::string_view section) const {
  if (section != "transform") return {};
  const auto hash = [](const auto&... fields) {
    // The second key word differs from the one in `section_hash`, which keeps the two kinds of
    // fingerprint in separate hash domains.
    base::SipHasher13 hasher(0x666c6f726e2d696eULL, 0x726f772d68617368ULL);
    canonical::HashSink s{hasher};
    canonical::record(s, "v", fields...);
    return hasher.finish();
  };
  // A number field reads whether its key is left out or mixed, and its value.
  const auto field = [this](std::string_view key) {
    // Bit 0 is omitted and bit 1 is mixed, so a key in both lists gives 3.
    return static_cast<std::uint8_t>((is_omitted(key) ? 1U : 0U) | (is_mixed(key) ? 2U : 0U));
  };
  const CommonModel& c = common;
  return {
      {"alignment", hash(c.count, c.align_blocked, c.nested, c.constraints_apply)},
      {"xy", hash(c.x, field("position/x"), c.y, field("position/y"))},
      {"wh", hash(c.width, field("size/width"), c.height, field("size/height"), c.stored_size, c.sizing, text,
                  c.editor_flag)},
      {"rotation-flips", hash(c.rotation, field("position/rotation"))},
  };
}

// ---------------------------------------------------------------------------
// Merge

std::optional<SelectionModel> SelectionModel::intersection(std::span<const SelectionModel> models) {
  if (models.empty()) return std::nullopt;
  const SelectionModel& first = models.front();
  // Everything not adjusted below keeps the first model's value, even where the models disagree.
  // Check `is_mixed` before presenting such a value as shared.
  SelectionModel r = first.clone();
  CommonModel& c = r.common;

  // Styles bound with the same name in every model.
  for (auto it = c.bound_styles.begin(); it != c.bound_styles.end();) {
    const bool shared = std::all_of(models.begin(), models.end(), [&](const SelectionModel& m) {
      const auto found = m.common.bound_styles.find(it->first);
      return found != m.common.bound_styles.end() && found->second == it->second;
    });
    // Erasing invalidates only the erased map entry, and `erase` returns the next one. The input
    // models are separate copies, so shrinking this map does not affect the comparison.
    it = shared ? std::next(it) : c.bound_styles.erase(it);
  }

  c.count = 0;
  // Adds up the counts instead of counting models, so merging an already merged pair with a single
  // node gives 3.
  for (const SelectionModel& m : models) c.count += m.common.count;

  // Sections every model shows, in the first model's order.
  std::vector<std::string> common_sections;
  std::vector<std::vector<std::string_view>> lists;
  lists.reserve(models.size());
  // Asks the input models, not the result, whose kind and parts are still the first model's at
  // this point.
  for (const SelectionModel& m : models) lists.push_back(m.section_list(true));
  for (std::string_view name : lists.front()) {
    const bool everywhere = std::all_of(lists.begin(), lists.end(), [name](const auto& list) {
      return std::find(list.begin(), list.end(), name) != list.end();
    });
    if (everywhere) common_sections.emplace_back(name);
  }
  r.sections = std::move(common_sections);

  // Mixed keys: R's texts are the first model's (the texts never read
  // `mixed`). Keys usually line up by position, so look them up only where
  // they do not.
  r.mixed.clear();
  const PropertyTexts base = first.property_texts();
  const auto& base_entries = base.entries();
  std::vector<bool> is_mixed(base_entries.size(), false);
  // Carries over disagreements from models that are themselves merges. Their texts hold only their
  // own first model's values, so comparing texts would miss them.
  auto mark_listed = [&](const SelectionModel& m) {
    for (const std::string& key : m.mixed) {
      for (std::size_t j = 0; j < base_entries.size(); ++j) {
        if (base_entries[j].first == key) is_mixed[j] = true;
      }
    }
  };
  mark_listed(first);
  for (std::size_t i = 1; i < models.size(); ++i) {
    const PropertyTexts other = models[i].property_texts();
    const auto& entries = other.entries();
    for (std::size_t j = 0; j < base_entries.size(); ++j) {
      if (is_mixed[j]) continue;
      const std::string* text = nullptr;
      // Positions shift once a list differs in length. With two fills in the base and one in the
      // other model, "fill/1/kind" meets a different key and is looked up by name.
      if (j < entries.size() && entries[j].first == base_entries[j].first) {
        text = &entries[j].second;
      } else {
        text = other.find(base_entries[j].first);
      }
      // A key the other model lacks counts as mixed. The reverse is not checked: a key found only
      // in a later model never enters the list, which holds base keys in base order.
      if (text == nullptr || *text != base_entries[j].second) is_mixed[j] = true;
    }
    mark_listed(models[i]);
  }
  for (std::size_t j = 0; j < base_entries.size(); ++j) {
    if (is_mixed[j]) r.mixed.push_back(base_entries[j].first);
  }

  // Omitted: the union in first-seen order.
  r.omitted.clear();
  for (const SelectionModel& m : models) {
    for (const std::string& key : m.omitted) {
      if (!contains(r.omitted, key)) r.omitted.push_back(key);
    }
  }

  // Replaces the first model's box with the box around all of them, so "position/x" can be mixed
  // while `x` holds the leftmost edge.
  merge_box(c, models);
  auto any_lacks = [&](auto member) {
    return std::any_of(models.begin(), models.end(), [&](const SelectionModel& m) { return !(m.*member).has_value(); });
  };
  if (std::any_of(models.begin(), models.end(), [&](const SelectionModel& m) { return m.kind != first.kind; })) {
    // Any difference in kind gives Other, even when the remaining parts are shared. The stored
    // section list still decides what is shown.
    r.kind = SelectionKind::Other;
  }
  if (any_lacks(&SelectionModel::clips_content)) r.clips_content.reset();
  if (any_lacks(&SelectionModel::text)) r.text.reset();
  if (any_lacks(&SelectionModel::path)) {
    r.path.reset();
  } else if (c.count != 1) {
    r.path->shape.reset();
    // Reading `m.path` needs no test, as the branch above has already handled the case where some
    // model lacks a path. One open path makes the merged path open.
    r.path->closed = std::all_of(models.begin(), models.end(), [](const SelectionModel& m) { return m.path->closed; });
  }
  if (any_lacks(&SelectionModel::image)) r.image.reset();
  if (any_lacks(&SelectionModel::instance)) r.instance.reset();
  for (const SelectionModel& m : models) {
    // Kept only if every model has one, and then with the first model's numbers.
    if (!m.common.stored_size) c.stored_size.reset();
    if (!m.common.corner_radius) c.corner_radius.reset();
    c.all_flag = c.all_flag && m.common.all_flag;
  }
  if (r.clips_content && any_lacks(&SelectionModel::auto_layout)) r.auto_layout.reset();

  std::size_t interactions = c.interactions.size();
  for (const SelectionModel& m : models) interactions = std::min(interactions, m.common.interactions.size());
  // Keeps the leading entries that every model has, so an index into the merged list is valid in
  // each of them: lists of 3 and 1 leave just entry 0.
  truncate_to(c.interactions, interactions);
  // Models without a fill list do not shorten this one. Fill counts of 3, 1 and an image with no
  // list leave 1 fill.
  if (c.fills) truncate_to(*c.fills, shortest(models, &CommonModel::fills, c.fills->size()));
  if (c.strokes) {
    truncate_to(*c.strokes, shortest(models, &CommonModel::strokes, c.strokes->size()));
    // Runs after the strokes are cut, so only shared strokes are visited. Each then has its paints
    // cut in the same way: a first stroke with 2 paints in one model and 1 in another keeps 1.
    for (std::size_t n = 0; n < c.strokes->size(); ++n) {
      std::size_t paints = (*c.strokes)[n].paints.size();
      for (const SelectionModel& m : models) {
        if (m.common.strokes && n < m.common.strokes->size()) {
          paints = std::min(paints, (*m.common.strokes)[n].paints.size());
        }
      }
      truncate_to((*c.strokes)[n].paints, paints);
    }
  }
  if (c.effects) truncate_to(*c.effects, shortest(models, &CommonModel::effects, c.effects->size()));
  return r;
}

}  // namespace florn::ui::inspector

/*
 * Upgrades an older document value by running small rewriting steps, one per schema version, over
 * the same JSON tree. migrate picks the first step from the version and runs the later ones in
 * order, since each step expects the shape the one before it leaves. Steps 3 to 6 go through a
 * shared walker that hands them one node payload at a time; step 7 works on the scene entries
 * themselves. Values of an unexpected kind are skipped, not reported.
 */
#include "infrastructure/storage/document_migration.hpp"

#include <string>
#include <utility>

namespace florn::infrastructure::document_migration {
namespace {

using json::Value;

bool migration_is_object(const Value& value) { return value.kind() == Value::Kind::Object; }

// A missing or non-string type gives an empty string, which matches no type the steps compare
// with.
std::string migration_type_of(const Value& data) {
  const Value* type = data.find("type");
  if (type == nullptr || type->kind() != Value::Kind::String) return {};
  return std::string(type->as_string());
}

// Calls `visit` with each node's "data" object of every well-formed scene.
template <typename Visit>
void migration_each_node_data(Value& document, Visit&& visit) {
  // A wrong kind at the top ends the walk; a wrong kind further down skips just that scene or
  // node. Nodes must be an object keyed by node, so an array of nodes is left as it is.
  if (!migration_is_object(document)) return;
  Value* scenes = document.find_mutable("scenes");
  if (scenes == nullptr || scenes->kind() != Value::Kind::Array) return;
  for (Value& scene : scenes->as_array()) {
    if (!migration_is_object(scene)) continue;
    Value* nodes = scene.find_mutable("nodes");
    if (nodes == nullptr || !migration_is_object(*nodes)) continue;
    // Members are rebuilt one by one so each node can be changed in place.
    Value::Object members = nodes->as_object();
    // The visitor changes this copy, which reaches the document only when it is put back after the
    // loop. The reference passed to visit is therefore good only during the call.
    for (auto& member : members) {
      if (!migration_is_object(member.value)) continue;
      Value* data = member.value.find_mutable("data");
      if (data == nullptr || !migration_is_object(*data)) continue;
      visit(*data);
    }
    *nodes = Value::object(std::move(members));
  }
}

Value migration_corners(double radius) {
  return Value::object({{"topLeft", Value::floating(radius)},
                        {"topRight", Value::floating(radius)},
                        {"bottomRight", Value::floating(radius)},
                        {"bottomLeft", Value::floating(radius)}});
}

// The caller must have checked is_number(): whatever is not an integer kind is read as a double.
double migration_number(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Unsigned: return static_cast<double>(value.as_unsigned());
    case Value::Kind::Negative: return static_cast<double>(value.as_negative());
    default: return value.as_double();
  }
}

// Frames and paths get a fill list; a frame's single radius becomes four corners, so 6 turns into
// 6.0 at each one. Only a path's stroke colour is turned into paints here.
void migration_step_3(Value& document) {
  migration_each_node_data(document, [](Value& data) {
    const std::string type = migration_type_of(data);
    if (type != "frame" && type != "path") return;
    migrate_fill(data);
    if (type == "frame") {
      const Value* radius = data.find("cornerRadius");
      if (radius != nullptr && radius->is_number()) data.set("cornerRadius", migration_corners(migration_number(*radius)));
      return;
    }
    Value* stroke = data.find_mutable("stroke");
    // A stroke that already has paints is kept, so its list is not replaced by the single colour.
    if (stroke == nullptr || !migration_is_object(*stroke) || stroke->find("paints") != nullptr) return;
    if (stroke->find("color") == nullptr) return;
    Value color = stroke->remove("color");
    stroke->set("paints", Value::array({solid_paint(std::move(color))}));
  });
}

// Only paths change: "inside" and "outside" become "center", while a frame keeps its alignment.
void migration_step_4(Value& document) {
  migration_each_node_data(document, [](Value& data) {
    if (migration_type_of(data) != "path") return;
    Value* stroke = data.find_mutable("stroke");
    if (stroke == nullptr || !migration_is_object(*stroke)) return;
    const Value* alignment = stroke->find("alignment");
    if (alignment != nullptr && alignment->kind() == Value::Kind::String &&
        (alignment->as_string() == "inside" || alignment->as_string() == "outside")) {
      stroke->set("alignment", Value::string("center"));
    }
  });
}

// Moves the flat text members into one span with a style. A "spans" member already present is
// replaced.
void migration_step_5(Value& document) {
  migration_each_node_data(document, [](Value& data) {
    if (migration_type_of(data) != "text") return;
    // Takes the member out of the payload so the old name does not stay beside the span. A present
    // value is used as it is, whatever its kind; the fallback serves only a missing one.
    auto take = [&data](std::string_view name, Value fallback) {
      if (data.find(name) == nullptr) return fallback;
      return data.remove(name);
    };
    Value content = take("content", Value::string(""));
    Value family = take("fontFamily", Value::string("Inter"));
    Value size = take("fontSize", Value::floating(16.0));
    Value color = take("color", Value::object({{"red", Value::floating(0.1)},
                                                {"green", Value::floating(0.1)},
                                                {"blue", Value::floating(0.1)},
                                                {"alpha", Value::floating(1.0)}}));
    Value style = Value::object({{"family", std::move(family)}, {"size", std::move(size)}, {"color", std::move(color)}});
    data.set("spans", Value::array({Value::object({{"text", std::move(content)}, {"style", std::move(style)}})}));
    if (data.find("lineHeight") != nullptr) {
      // Removed first and put back only when it is a positive number: 1.5 becomes an absolute
      // height of 1.5, while 0 or a text leaves no line height at all.
      const Value height = data.remove("lineHeight");
      if (height.is_number() && migration_number(height) > 0) {
        data.set("lineHeight", Value::object({{"type", Value::string("absolute")},
                                              {"value", Value::floating(migration_number(height))}}));
      }
    }
  });
}

// Applies to all node types. An existing "strokes" wins and the old "stroke" is dropped; otherwise
// an object stroke becomes a list of one, and a null or other value just goes.
void migration_step_6(Value& document) {
  migration_each_node_data(document, [](Value& data) {
    const bool had_stroke = data.find("stroke") != nullptr;
    if (data.find("strokes") != nullptr) {
      if (had_stroke) data.remove("stroke");
      return;
    }
    if (!had_stroke) return;
    Value stroke = data.remove("stroke");
    if (migration_is_object(stroke)) data.set("strokes", Value::array({std::move(stroke)}));
  });
}

void migration_step_7(Value& document) {
  if (!migration_is_object(document)) return;
  Value* scenes = document.find_mutable("scenes");
  if (scenes == nullptr || scenes->kind() != Value::Kind::Array) return;
  for (Value& scene : scenes->as_array()) {
    if (!migration_is_object(scene)) continue;
    const Value* id = scene.find("id");
    if (id == nullptr || id->kind() != Value::Kind::String) continue;
    // Overwrites a "file" already there: the id "abc" gives "scenes/abc.json" whatever stood
    // before. Scenes without a string id get none.
    scene.set("file", Value::string("scenes/" + std::string(id->as_string()) + ".json"));
  }
}

}  // namespace

Value solid_paint(Value color) {
  return Value::object({{"type", Value::string("solid")}, {"color", std::move(color)}});
}

// A payload without a fill stays without one; a null fill becomes an empty list.
void migrate_fill(Value& data) {
  if (data.find("fill") == nullptr) return;
  Value* fill = data.find_mutable("fill");
  if (fill->kind() == Value::Kind::Array) return;
  if (migration_is_object(*fill)) {
    // The colour is moved out before its place is overwritten with the list that holds it.
    Value color = std::move(*fill);
    *fill = Value::array({solid_paint(std::move(color))});
    return;
  }
  *fill = Value::array({});
}

bool migrate(Value& document, std::uint32_t version) {
  if (version >= 8) return false;
  // Below 3 no step runs, yet the version is still stamped, so a caller must refuse such versions
  // before calling.
  if (version >= 3) {
    // Version 5 runs steps 5, 6 and 7. Steps 3 and 4 edit "stroke", so they must come before step
    // 6 moves it into "strokes".
    if (version <= 3) migration_step_3(document);
    if (version <= 4) migration_step_4(document);
    if (version <= 5) migration_step_5(document);
    if (version <= 6) migration_step_6(document);
    migration_step_7(document);
  }
  if (migration_is_object(document)) document.set("schemaVersion", Value::unsigned_integer(8));
  return true;
}

}  // namespace florn::infrastructure::document_migration

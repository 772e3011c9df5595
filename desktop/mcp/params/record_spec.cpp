/*
 * Does the part of record declaration that needs no record type: it stores changes to a member's
 * form as closures, replays them whenever a schema is built, and writes members found by byte
 * offset. A slot starts from its builder's form and then applies its steps; a record goes through
 * its slots in declaration order. The closures own their texts and values, so they can run
 * repeatedly after the declaration's arguments are gone.
 */
#include "mcp/params/record_spec.hpp"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "mcp/params/schema_keywords.hpp"

namespace florn::mcp::params::form_steps {

FormStep description(std::string text) {
  return [text = std::move(text)](json::Value& form) { set_description(form, text); };
}

FormStep length(std::uint64_t least, std::uint64_t most) {
  return [least, most](json::Value& form) {
    // The form's type is unknown when the step is declared, so both pairs are offered and only the
    // matching one is written: length(1, 1024) on a list leaves minItems 1 and maxItems 1024.
    add_keyword_for_type(form, "string", "minLength", json::Value::unsigned_integer(least));
    add_keyword_for_type(form, "string", "maxLength", json::Value::unsigned_integer(most));
    add_keyword_for_type(form, "array", "minItems", json::Value::unsigned_integer(least));
    add_keyword_for_type(form, "array", "maxItems", json::Value::unsigned_integer(most));
  };
}

FormStep keyword(std::string_view type, std::string_view keyword, json::Value value) {
  return [type = std::string(type), keyword = std::string(keyword), value = std::move(value)](json::Value& form) {
    add_keyword_for_type(form, type, keyword, value);
  };
}

FormStep items(FormStep step) {
  return [step = std::move(step)](json::Value& form) {
    if (form.kind() != json::Value::Kind::Object || form.find("items") == nullptr) return;
    // The element form is taken out, changed and put back under the same key, so `step` sees it as
    // it would a member's own form.
    json::Value items = form.remove("items");
    step(items);
    form.set("items", std::move(items));
  };
}

FormStep default_value(json::Value value) {
  return [value = std::move(value)](json::Value& form) {
    make_schema_object(form);
    // Copied rather than moved, because the same step runs again for the next schema.
    form.set("default", value);
  };
}

}  // namespace florn::mcp::params::form_steps

namespace florn::mcp::params {

FormBuilder names_form(std::span<const std::string_view> names) {
  // The names are copied because the span may be gone when the form is built; the views made on
  // each call point into the closure's own strings.
  return [names = std::vector<std::string>(names.begin(), names.end())](SchemaGenerator&) {
    std::vector<std::string_view> views(names.begin(), names.end());
    return string_enum_form(views);
  };
}

namespace internal {

// Throws when the schema is built, not at declaration, which leaves time for `form` to replace it.
json::Value no_form(SchemaGenerator&) { throw std::logic_error("a member without a form of its own"); }

FieldSlot::FieldSlot(json::internal::MemberSlot member, FormBuilder form, FieldWrite write)
    : member_(std::move(member)), form_(std::move(form)), write_(std::move(write)) {}

void FieldSlot::step(FormStep step) { steps_.push_back(std::move(step)); }

// Replaces only the starting form; steps recorded earlier are kept and still apply on top of it.
void FieldSlot::form(FormBuilder form) { form_ = std::move(form); }

void FieldSlot::description(std::string text) { step(form_steps::description(std::move(text))); }

void FieldSlot::length(std::uint64_t least, std::uint64_t most) { step(form_steps::length(least, most)); }

void FieldSlot::keyword(std::string_view type, std::string_view keyword, json::Value value) {
  step(form_steps::keyword(type, keyword, std::move(value)));
}

void FieldSlot::range(double least, double most) {
  keyword("number", "minimum", schema_number(least));
  keyword("number", "maximum", schema_number(most));
}

void FieldSlot::exclusive_range(double least, double most) {
  keyword("number", "exclusiveMinimum", schema_number(least));
  keyword("number", "exclusiveMaximum", schema_number(most));
}

void FieldSlot::default_value(json::Value value) { step(form_steps::default_value(std::move(value))); }

void FieldSlot::write(const void* record, json::Value& object) const {
  if (!write_) throw std::logic_error("a member without a writer");
  // The type is erased here, so `record` must point to the very record type the offset was taken
  // from.
  auto value = write_(static_cast<const unsigned char*>(record) + member_.offset);
  // No value leaves the key out, whereas a JSON null is a value and is written, as for a double
  // that is not finite.
  if (value) object.set(std::string(member_.name), std::move(*value));
}

json::Value FieldSlot::schema(SchemaGenerator& generator) const {
  json::Value form = form_(generator);
  // Steps run in the order they were added, so a later one sees and may overwrite what an earlier
  // one set.
  for (const FormStep& step : steps_) step(form);
  return form;
}

RecordSlots::RecordSlots(std::string_view name, std::string_view id, std::vector<FieldSlot> fields)
    : name_(name), id_(id), fields_(std::move(fields)) {}

std::vector<std::string_view> RecordSlots::member_names() const {
  std::vector<std::string_view> names;
  names.reserve(fields_.size());
  for (const FieldSlot& field : fields_) names.push_back(field.name());
  return names;
}

// RecordSpec's constructor builds its reader from this list, so its `slots_` must stay declared
// before `reader_`.
std::vector<json::internal::MemberSlot> RecordSlots::members() const {
  std::vector<json::internal::MemberSlot> out;
  out.reserve(fields_.size());
  for (const FieldSlot& field : fields_) out.push_back(field.member());
  return out;
}

json::Value RecordSlots::write(const void* record) const {
  json::Value object = json::Value::object({});
  for (const FieldSlot& field : fields_) field.write(record, object);
  return object;
}

json::Value RecordSlots::json_schema(SchemaGenerator& generator) const {
  std::vector<RecordMemberForm> forms;
  forms.reserve(fields_.size());
  for (const FieldSlot& field : fields_) {
    forms.push_back({std::string(field.name()), field.required(), field.schema(generator)});
  }
  return record_form(std::move(forms));
}

}  // namespace internal

}  // namespace florn::mcp::params

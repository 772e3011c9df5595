#include "mcp/params/record_spec.hpp"

#include <string>
#include <utility>

#include "mcp/params/schema_keywords.hpp"

namespace florn::mcp::params::form_steps {

FormStep description(std::string text) {
  return [text = std::move(text)](json::Value& form) { set_description(form, text); };
}

FormStep length(std::uint64_t least, std::uint64_t most) {
  return [least, most](json::Value& form) {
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
    json::Value items = form.remove("items");
    step(items);
    form.set("items", std::move(items));
  };
}

FormStep default_value(json::Value value) {
  return [value = std::move(value)](json::Value& form) {
    make_schema_object(form);
    form.set("default", value);
  };
}

}  // namespace florn::mcp::params::form_steps

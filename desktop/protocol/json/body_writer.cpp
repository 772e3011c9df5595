/*
 * Supplies the configured JSON writer and the small helpers that put one member or element into
 * it. A member helper writes its key and then exactly one value, so it needs an open object;
 * float_element and write_strings write no key and fit where a value is due.
 */
#include "protocol/json/body_writer.hpp"

namespace florn::protocol {

json::Writer body_writer() {
  return json::Writer({.layout = json::Layout::Compact, .floats = json::FloatPolicy::ShortestF32});
}

void uuid_member(json::Writer& out, std::string_view key, const base::Uuid& id) {
  out.key(key);
  out.string(id.to_string());
}

void float_member(json::Writer& out, std::string_view key, float value) {
  out.key(key);
  out.f32(value);
}

void bool_member(json::Writer& out, std::string_view key, bool value) {
  out.key(key);
  out.boolean(value);
}

void string_member(json::Writer& out, std::string_view key, std::string_view text) {
  out.key(key);
  out.string(text);
}

// The key is written even without a text, so the member is present as null instead of missing.
void opt_string_member(json::Writer& out, std::string_view key, const std::optional<std::string>& text) {
  out.key(key);
  if (text) {
    out.string(*text);
  } else {
    out.null();
  }
}

void strings_member(json::Writer& out, std::string_view key, std::span<const std::string> texts) {
  out.key(key);
  write_strings(out, texts);
}

void float_element(json::Writer& out, float value) { out.f32(value); }

// An empty span gives [], not null.
void write_strings(json::Writer& out, std::span<const std::string> texts) {
  out.begin_array();
  for (const std::string& text : texts) out.string(text);
  out.end_array();
}

}  // namespace florn::protocol

/*
 * Two sinks for the same calls: one forwards to a pretty writer and shortens floats on the way,
 * the other keeps a stack of open containers. In the tree, each finished value passes through add,
 * which puts it in the innermost open container, or makes it the root when none is open.
 */
#include "mcp/readback/json_out.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "base/json/writer.hpp"
#include "mcp/readback/shorten_floats.hpp"

namespace florn::mcp::readback {

// ------------------------------------------------------------------- text

TextOut::TextOut(std::size_t expected_size) { writer_.reserve(expected_size); }

JsonOut& TextOut::key(std::string_view name) {
  writer_.key(name);
  return *this;
}

void TextOut::number64(double value) {
  number_.clear();
  append_shortened(number_, value);
  writer_.raw(number_);
}

// Shortening edits in place, so it works on a copy.
void TextOut::value(const json::Value& value) {
  json::Value shortened = value;
  shorten_floats(shortened);
  writer_.value(shortened);
}

// ------------------------------------------------------------------- tree

void TreeOut::begin_object() { frames_.push_back({true, std::move(key_), {}, {}}); }

JsonOut& TreeOut::key(std::string_view name) {
  key_ = name;
  return *this;
}

void TreeOut::end_object() {
  Frame frame = std::move(frames_.back());
  frames_.pop_back();
  // Brings back the name the container was opened under, so that add files it in the parent under
  // that name and not under its own last key.
  key_ = std::move(frame.name);
  add(json::Value::object(std::move(frame.members)));
}

void TreeOut::begin_array() { frames_.push_back({false, std::move(key_), {}, {}}); }

void TreeOut::end_array() {
  Frame frame = std::move(frames_.back());
  frames_.pop_back();
  key_ = std::move(frame.name);
  add(json::Value::array(std::move(frame.elements)));
}

void TreeOut::number64(double value) {
  add(std::isfinite(value) ? json::Value::floating(value) : json::Value::null());
}

void TreeOut::add(json::Value value) {
  if (frames_.empty()) {
    root_ = std::move(value);
    return;
  }
  Frame& open = frames_.back();
  if (open.object) {
    open.members.push_back({std::move(key_), std::move(value)});
    // A moved-from string has no specified content, so it is emptied explicitly.
    key_.clear();
    return;
  }
  open.elements.push_back(std::move(value));
}

}  // namespace florn::mcp::readback

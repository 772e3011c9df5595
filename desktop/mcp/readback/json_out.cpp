#include "mcp/readback/json_out.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "base/json/escape.hpp"
#include "base/json/writer.hpp"
#include "mcp/readback/shorten_floats.hpp"

namespace florn::mcp::readback {

// ------------------------------------------------------------------- text
//
// The layout of `json::to_text` with the pretty layout: an entry on its own
// line, indented two spaces a level; "[]" and "{}" for empty containers.

namespace {

template <typename Integer>
void append_integer(std::string& out, Integer value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace

TextOut::TextOut(std::size_t expected_size) { out_.reserve(expected_size); }

void TextOut::new_line(std::size_t depth) {
  static constexpr std::string_view kSpaces = "                                                                ";
  out_ += '\n';
  for (std::size_t width = depth * 2; width > 0;) {
    const std::size_t step = std::min(width, kSpaces.size());
    out_.append(kSpaces.data(), step);
    width -= step;
  }
}

void TextOut::next_entry() {
  if (counts_.back()++ > 0) out_ += ',';
  new_line(counts_.size());
}

void TextOut::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!counts_.empty()) next_entry();
}

void TextOut::open(char bracket) {
  before_value();
  out_ += bracket;
  counts_.push_back(0);
}

void TextOut::close(char bracket) {
  const std::size_t count = counts_.back();
  counts_.pop_back();
  if (count > 0) new_line(counts_.size());
  out_ += bracket;
}

JsonOut& TextOut::key(std::string_view name) {
  next_entry();
  json::append_escaped(out_, name);
  out_ += ": ";
  after_key_ = true;
  return *this;
}

void TextOut::null() {
  before_value();
  out_ += "null";
}

void TextOut::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void TextOut::unsigned_integer(std::uint64_t value) {
  before_value();
  append_integer(out_, value);
}

void TextOut::integer(std::int64_t value) {
  before_value();
  append_integer(out_, value);
}

void TextOut::number64(double value) {
  before_value();
  append_shortened(out_, value);
}

void TextOut::string(std::string_view text) {
  before_value();
  json::append_escaped(out_, text);
}

// Written by the writer as a whole, then indented to the depth it stands at.
void TextOut::value(const json::Value& value) {
  json::Value shortened = value;
  shorten_floats(shortened);
  const std::string text = json::to_text(shortened, {.layout = json::Layout::Pretty});
  before_value();
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    out_.append(text, start, end - start);
    new_line(counts_.size());
    start = end + 1;
  }
  out_.append(text, start);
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
    key_.clear();
    return;
  }
  open.elements.push_back(std::move(value));
}

}  // namespace florn::mcp::readback

/*
 * Every value, field name and nested container first goes through `begin_member`, which writes
 * what must stand before it, and then hands its own text to `put`. A stack of frames holds the
 * open containers with their member counts, and those counts decide separators, braces and
 * indentation. After a refusal the frames are still pushed and popped, so a chain of calls runs on
 * without output.
 */
#include "base/text/description.hpp"

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "base/text/quoted.hpp"

namespace florn::base {

void Description::put(std::string_view text) {
  if (refused_) return;
  if (sink_ == nullptr) {
    out_ += text;
    return;
  }
  refused_ = !sink_->write(text);
}

void Description::indent(std::size_t depth) {
  for (std::size_t i = 0; i < depth; ++i) put("    ");
}

void Description::begin_member() {
  // The value after `field` only clears the flag: the separator and indent were written before the
  // name, and "a: 1" counts as one member, not two.
  if (field_open_) {
    field_open_ = false;
    return;
  }
  if (frames_.empty()) return;
  Frame& frame = frames_.back();
  const bool expanded = layout_ == DescriptionLayout::Expanded;
  // The brace waits for the first member, because a record that ends empty must show no braces.
  if (frame.members == 0 && frame.kind == Kind::Record) put(expanded ? " {" : " { ");
  if (frame.members > 0) put(expanded ? "," : ", ");
  if (expanded) {
    put("\n");
    indent(frames_.size());
  }
  ++frame.members;
}

Description& Description::record(std::string_view name) {
  // This must run before the push, so that the record counts as a member of the container around
  // it.
  begin_member();
  put(name);
  frames_.push_back({Kind::Record});
  return *this;
}

Description& Description::field(std::string_view name) {
  begin_member();
  put(name);
  put(": ");
  // The value that follows belongs to this member.
  field_open_ = true;
  return *this;
}

Description& Description::tuple(std::string_view name) {
  begin_member();
  put(name);
  put("(");
  frames_.push_back({Kind::Tuple});
  return *this;
}

Description& Description::list() {
  begin_member();
  put("[");
  frames_.push_back({Kind::List});
  return *this;
}

Description& Description::end() {
  if (frames_.empty()) return *this;
  const Frame frame = frames_.back();
  frames_.pop_back();
  const bool expanded = layout_ == DescriptionLayout::Expanded;
  if (frame.members > 0 && expanded) {
    put(",\n");
    // The frame is already popped, so the closing bracket sits one level left of the members.
    indent(frames_.size());
  }
  switch (frame.kind) {
    case Kind::Record:
      if (frame.members > 0) put(expanded ? "}" : " }");
      break;
    case Kind::Tuple: put(")"); break;
    case Kind::List: put("]"); break;
  }
  return *this;
}

Description& Description::end_hidden() {
  if (frames_.empty()) return *this;
  const Frame frame = frames_.back();
  frames_.pop_back();
  if (layout_ == DescriptionLayout::Expanded) {
    // With no members the brace was never opened, so it is opened here.
    put(frame.members > 0 ? ",\n" : " {\n");
    indent(frames_.size() + 1);
    put("..\n");
    indent(frames_.size());
    put("}");
    return *this;
  }
  put(frame.members > 0 ? ", .. }" : " { .. }");
  return *this;
}

Description& Description::name(std::string_view word) {
  begin_member();
  put(word);
  return *this;
}

Description& Description::string(std::string_view value) { return name(quoted_debug(value)); }
Description& Description::f32(float value) { return name(debug_f32(value)); }
Description& Description::f64(double value) { return name(debug_f64(value)); }
Description& Description::integer(std::int64_t value) { return name(fmt::format("{}", value)); }
Description& Description::unsigned_integer(std::uint64_t value) { return name(fmt::format("{}", value)); }
Description& Description::boolean(bool value) { return name(value ? "true" : "false"); }
Description& Description::none() { return name("None"); }
Description& Description::some() { return tuple("Some"); }

}  // namespace florn::base

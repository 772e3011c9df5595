/*
 * Hands out JSON values straight from text by driving a `TextReader` one step at a time. `peek`
 * judges the coming value by its first character, and the matching take or enter call then
 * consumes it, so `peek` has to come first. Two things are remembered between calls: a stack of
 * flags for the open containers, and whether a member name still awaits its colon.
 */
#include "base/json/text_source.hpp"

namespace florn::json {

Status TextSource::settle_colon() {
  // Array elements and top-level values owe no colon, so this does nothing for them. The flag is
  // cleared before parsing, so a colon is tried at most once per name.
  if (!colon_pending_) return {};
  colon_pending_ = false;
  return reader_.parse_colon();
}

Read<Shape> TextSource::peek() {
  if (auto colon = settle_colon(); !colon) return std::unexpected(std::move(colon).error());
  const std::optional<char> next = reader_.peek_after_whitespace();
  if (!next) return std::unexpected(reader_.peek_error(Syntax::EofWhileParsingValue));
  switch (*next) {
    case 'n': return Shape::Null;
    case 't':
    case 'f': return Shape::Bool;
    case '"': return Shape::String;
    case '[': return Shape::Array;
    case '{': return Shape::Object;
    default: break;
  }
  // One character decides: `-x` is still a Number here, and its fault is left to `take_number`. A
  // character that starts no value gives Other, not an error.
  if (*next == '-' || (*next >= '0' && *next <= '9')) return Shape::Number;
  return Shape::Other;
}

Status TextSource::take_null() {
  // Drops the `n` that `peek` saw, unchecked, which leaves `ull` to match.
  reader_.bump();
  return reader_.parse_ident("ull");
}

Read<bool> TextSource::take_bool() {
  // Anything but `t` counts as false, so this relies on `peek` having returned Bool.
  const bool value = reader_.peek_after_whitespace() == 't';
  reader_.bump();
  if (auto done = reader_.parse_ident(value ? "rue" : "alse"); !done) {
    return std::unexpected(std::move(done).error());
  }
  return value;
}

Read<Value> TextSource::take_number() { return reader_.parse_number(); }

Read<std::string_view> TextSource::take_string() {
  reader_.bump();
  return reader_.parse_string();
}

Error TextSource::invalid_type(std::string_view expected) {
  return reader_.invalid_type_here(expected);
}

Status TextSource::enter_array() {
  // On failure no flag has been pushed, so neither `leave_array` nor `abandon_array` may follow:
  // both pop one.
  if (auto entered = reader_.enter(); !entered) return entered;
  reader_.bump();
  first_.push_back(true);
  return {};
}

Read<bool> TextSource::next_element() {
  // `std::vector<bool>` cannot supply a `bool&` to its elements, so the flag is copied out and
  // written back.
  bool first = first_.back();
  auto more = reader_.has_next_element(first);
  first_.back() = first;
  return more;
}

Status TextSource::leave_array() {
  first_.pop_back();
  reader_.leave();
  return reader_.end_array();
}

void TextSource::abandon_array() {
  first_.pop_back();
  reader_.leave();
  // Gives back no status, so the error that led here stays the one to report.
  reader_.end_array_after_error();
}

Status TextSource::enter_object() {
  if (auto entered = reader_.enter(); !entered) return entered;
  reader_.bump();
  first_.push_back(true);
  return {};
}

Read<std::optional<std::string_view>> TextSource::next_key() {
  colon_pending_ = false;
  bool first = first_.back();
  auto key = reader_.next_key(first);
  first_.back() = first;
  // Set only when a name was read. At the end of the object or on an error it stays clear, so
  // `leave_object` needn't reset it.
  if (key && *key) colon_pending_ = true;
  return key;
}

Status TextSource::leave_object() {
  first_.pop_back();
  reader_.leave();
  return reader_.end_object();
}

void TextSource::abandon_object() {
  first_.pop_back();
  reader_.leave();
  // An error can strike between a name and its value. Left set, the flag would make the next read
  // outside this object demand a colon.
  colon_pending_ = false;
  reader_.end_object_after_error();
}

Status TextSource::skip() {
  if (auto colon = settle_colon(); !colon) return colon;
  return reader_.skip_value();
}

Read<Buffered> TextSource::buffer() {
  if (auto colon = settle_colon(); !colon) return std::unexpected(std::move(colon).error());
  return reader_.parse_buffered();
}

Read<Value> TextSource::value() {
  if (auto colon = settle_colon(); !colon) return std::unexpected(std::move(colon).error());
  return reader_.parse_value();
}

// From text the shape of a value name is a matter of syntax: what is not a
// string or a one-member object fails as the text reader would.
Read<std::size_t> TextSource::read_value_name(
    internal::FunctionRef<Read<std::size_t>(std::string_view)> identify) {
  if (auto colon = settle_colon(); !colon) return std::unexpected(std::move(colon).error());
  const std::optional<char> next = reader_.peek_after_whitespace();
  if (!next) return std::unexpected(reader_.peek_error(Syntax::EofWhileParsingValue));
  // `"A"` and `{"A": null}` both yield the index that `identify` returns for `A`.
  if (*next == '"') {
    reader_.bump();
    auto name = reader_.parse_string();
    if (!name) return std::unexpected(std::move(name).error());
    auto index = identify(*name);
    if (!index) return std::unexpected(locate(std::move(index).error()));
    return index;
  }
  if (*next != '{') return std::unexpected(reader_.peek_error(Syntax::ExpectedSomeValue));
  if (auto entered = reader_.enter(); !entered) return std::unexpected(std::move(entered).error());
  reader_.bump();
  const std::optional<char> key_start = reader_.peek_after_whitespace();
  if (!key_start) return std::unexpected(reader_.peek_error(Syntax::EofWhileParsingObject));
  // `{}` holds no name and gets a different error from `{1`, whose key is not a string.
  if (*key_start == '}') return std::unexpected(reader_.peek_error(Syntax::ExpectedSomeValue));
  if (*key_start != '"') return std::unexpected(reader_.peek_error(Syntax::KeyMustBeAString));
  reader_.bump();
  auto name = reader_.parse_string();
  if (!name) return std::unexpected(std::move(name).error());
  auto index = identify(*name);
  if (!index) return std::unexpected(locate(std::move(index).error()));
  if (auto colon = reader_.parse_colon(); !colon) return std::unexpected(std::move(colon).error());
  const std::optional<char> unit = reader_.peek_after_whitespace();
  if (!unit) return std::unexpected(reader_.peek_error(Syntax::EofWhileParsingValue));
  // Null is the only content accepted: `{"A": 1}` is refused as not being a unit.
  if (*unit == 'n') {
    reader_.bump();
    if (auto done = reader_.parse_ident("ull"); !done) return std::unexpected(std::move(done).error());
  } else {
    return std::unexpected(reader_.invalid_type_here("unit"));
  }
  reader_.leave();
  const std::optional<char> close = reader_.peek_after_whitespace();
  if (!close) return std::unexpected(reader_.error(Syntax::EofWhileParsingObject));
  // A second member fails here: in `{"A": null, "B": null}` the comma stands where `}` is
  // required.
  if (*close != '}') return std::unexpected(reader_.error(Syntax::ExpectedSomeValue));
  reader_.bump();
  return index;
}

}  // namespace florn::json

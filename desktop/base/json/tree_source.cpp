/*
 * Walks a value already in memory with one pointer, `next_`, and a stack of frames for the
 * containers entered. A take reads the value at `next_` and clears it; `next_element` and
 * `next_key` point it at the next child of the innermost frame. So a value has to be selected
 * before each take, and an entered container has to be left or abandoned before its parent goes
 * on. The rest of a tagged record is walked in place by passing over one entry, and is copied only
 * when it is taken whole.
 */
#include "base/json/tree_source.hpp"

#include "base/text/format.hpp"

namespace florn::json {

Found found_of(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null: return Found::unit();
    case Value::Kind::Bool: return Found::boolean(value.as_bool());
    case Value::Kind::Unsigned: return Found::unsigned_integer(value.as_unsigned());
    case Value::Kind::Negative: return Found::signed_integer(value.as_negative());
    case Value::Kind::Double: return Found::floating(value.as_double());
    case Value::Kind::String: return Found::string(value.as_string());
    case Value::Kind::Array: return Found::sequence();
    case Value::Kind::Object: return Found::map();
  }
  std::unreachable();
}

namespace {

std::string in_sequence(std::size_t count, std::string_view what) {
  return fmt::format("{} element{} in {}", count, count == 1 ? "" : "s", what);
}

}  // namespace

// An origin other than Buffered is read as Tree, so the refusals below have just two cases to tell
// apart.
TreeSource TreeSource::of(const Value& value, Origin origin, NullWord null_word) {
  return TreeSource(value, origin == Origin::Buffered ? Origin::Buffered : Origin::Tree, null_word);
}

TreeSource TreeSource::by_reference(const Value& content, NullWord null_word) {
  TreeSource source(content, Origin::Buffered, null_word);
  source.by_reference_ = true;
  return source;
}

// For an object, `hidden` is an index into the members as `as_object()` gives them. For an array
// its number does not matter: anything but `kNone` means that the first element is passed over.
TreeSource TreeSource::rest_of(const Value& record, std::size_t hidden, NullWord null_word) {
  TreeSource source(record, Origin::Buffered, null_word);
  source.rest_hidden_ = hidden;
  return source;
}

void TreeSource::materialize_rest() {
  if (rest_hidden_ == kNone) return;
  const Value& record = *next_;
  if (record.kind() == Value::Kind::Array) {
    const Value::Array& elements = record.as_array();
    // Needs at least one element, the one left out.
    materialized_ = Value::array(Value::Array(elements.begin() + 1, elements.end()));
  } else {
    Value::Object members = record.as_object();
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(rest_hidden_));
    // Dropping one member leaves the others in order, so no sort is needed, and repeated names
    // stay as they were.
    materialized_ = Value::object_in_order(std::move(members));
  }
  // Points into this source itself, so the source must stay where it is from here on.
  next_ = &*materialized_;
  rest_hidden_ = kNone;
}

// With `next_` cleared, a second take would go through null, and `in_memory()` gives null until
// another value is selected.
const Value& TreeSource::take() {
  const Value* value = next_;
  next_ = nullptr;
  return *value;
}

Read<Shape> TreeSource::peek() {
  switch (next_->kind()) {
    case Value::Kind::Null: return Shape::Null;
    case Value::Kind::Bool: return Shape::Bool;
    case Value::Kind::Unsigned:
    case Value::Kind::Negative:
    case Value::Kind::Double: return Shape::Number;
    case Value::Kind::String: return Shape::String;
    case Value::Kind::Array: return Shape::Array;
    case Value::Kind::Object: return Shape::Object;
  }
  std::unreachable();
}

Status TreeSource::take_null() {
  take();
  return {};
}

// A wrong kind throws std::bad_variant_access instead of returning an error, here and in the takes
// below, so settle the kind with `peek()` first.
Read<bool> TreeSource::take_bool() { return take().as_bool(); }

Read<Value> TreeSource::take_number() {
  // Rebuilt by kind: a plain copy of the value would go through the
  // variant's generic copy, which shows on number-heavy documents.
  const Value& number = take();
  if (number.kind() == Value::Kind::Unsigned) return Value::unsigned_integer(number.as_unsigned());
  if (number.kind() == Value::Kind::Negative) return Value::integer(number.as_negative());
  return Value::floating(number.as_double());
}

// A view into the tree, not a copy: it holds while that value lives unchanged.
Read<std::string_view> TreeSource::take_string() {
  return std::string_view(take().as_string());
}

Error TreeSource::invalid_type(std::string_view expected) {
  return Error::invalid_type(found_of(take()), expected, null_word());
}

Status TreeSource::enter_array() {
  // In a rest such as ["tag", 5, 6] both `next` and `begin` start at 1, so the tag is neither read
  // nor counted. The mark is then cleared, or the first container inside would lose an entry too.
  const std::size_t begin = rest_hidden_ == kNone ? 0 : 1;
  rest_hidden_ = kNone;
  frames_.push_back({&take(), begin, begin});
  return {};
}

// The size of the whole container less what is hidden, however much has been read.
std::size_t TreeSource::length_hint() const {
  const Frame& frame = frames_.back();
  const Value& container = *frame.container;
  if (container.kind() == Value::Kind::Array) return container.as_array().size() - frame.begin;
  return container.as_object().size() - (frame.hidden == kNone ? 0 : 1);
}

Read<bool> TreeSource::next_element() {
  Frame& frame = frames_.back();
  const Value::Array& elements = frame.container->as_array();
  if (frame.next >= elements.size()) return false;
  next_ = &elements[frame.next++];
  return true;
}

Status TreeSource::leave_array() {
  const Frame frame = frames_.back();
  frames_.pop_back();
  const std::size_t size = frame.container->as_array().size();
  if (frame.next == size) return {};
  // ["tag", 5, 6] left after the 5 has size 3, `begin` 1 and `next` 2: the length is 2, with "1
  // element in sequence" read.
  const std::size_t length = size - frame.begin;
  if (origin() == Origin::Tree) {
    return std::unexpected(Error::invalid_length(length, "fewer elements in array"));
  }
  return std::unexpected(Error::invalid_length(length, in_sequence(frame.next - frame.begin, "sequence")));
}

Status TreeSource::enter_object() {
  frames_.push_back({&take(), 0, 0, rest_hidden_});
  rest_hidden_ = kNone;
  return {};
}

Read<std::optional<std::string_view>> TreeSource::next_key() {
  Frame& frame = frames_.back();
  const Value::Object& members = frame.container->as_object();
  // `next` does not reach `kNone`, so without a hidden member nothing is passed over.
  if (frame.next == frame.hidden) ++frame.next;
  if (frame.next >= members.size()) return std::optional<std::string_view>();
  const Value::Member& member = members[frame.next++];
  next_ = &member.value;
  return std::optional<std::string_view>(member.name);
}

Status TreeSource::leave_object() {
  const Frame frame = frames_.back();
  frames_.pop_back();
  const std::size_t size = frame.container->as_object().size();
  // A hidden last member may not have been stepped over yet, when the reader stops without asking
  // for another key: size 3, `hidden` 2 and `next` 2 still count as read whole.
  if (frame.next == size || (frame.next + 1 == size && frame.hidden + 1 == size)) return {};
  const std::size_t length = size - (frame.hidden == kNone ? 0 : 1);
  if (origin() == Origin::Tree) {
    return std::unexpected(Error::invalid_length(length, "fewer elements in map"));
  }
  // The hidden member is taken off only once it has been passed: size 4, `hidden` 0 and `next` 2
  // give 1 read of a length of 3.
  const std::size_t read = frame.next - (frame.hidden < frame.next ? 1 : 0);
  return std::unexpected(Error::invalid_length(length, in_sequence(read, "map")));
}

Status TreeSource::skip() {
  take();
  return {};
}

Read<Buffered> TreeSource::buffer() {
  // Until this copy is made `next_` is the whole record, its tag included.
  materialize_rest();
  return Buffered(take());
}

Read<Value> TreeSource::value() {
  materialize_rest();
  const Value& value = take();
  if (origin() == Origin::Buffered) return Buffered(value).to_value();
  return value;
}

Read<std::size_t> TreeSource::read_value_name(
    internal::FunctionRef<Read<std::size_t>(std::string_view)> identify) {
  materialize_rest();
  const Value& value = take();
  if (value.kind() == Value::Kind::String) return identify(value.as_string());
  if (value.kind() != Value::Kind::Object) {
    return std::unexpected(Error::invalid_type(found_of(value), "string or map", null_word()));
  }
  const Value::Object& members = value.as_object();
  if (members.size() != 1) {
    return std::unexpected(Error::invalid_value(Found::map(), "map with a single key", null_word()));
  }
  // The name is judged before what stands beside it, so an unknown name gets the refusal of
  // `identify` even when its value is wrong too.
  Read<std::size_t> index = identify(members[0].name);
  if (!index) return index;
  const Value& unit = members[0].value;
  const bool empty_object = origin() == Origin::Buffered && !by_reference_ && unit.kind() == Value::Kind::Object &&
                            unit.as_object().empty();
  if (!unit.is_null() && !empty_object) {
    return std::unexpected(Error::invalid_type(found_of(unit), "unit", null_word()));
  }
  return index;
}

}  // namespace florn::json

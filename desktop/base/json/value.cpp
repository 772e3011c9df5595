#include "base/json/value.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

#include "base/json/internal/member_order.hpp"
#include "base/json/tree_blocks_alive.hpp"

namespace florn::json {

namespace {

bool by_name(const Value::Member& a, const Value::Member& b) { return a.name < b.name; }

// The entries of a vector and then its storage. Entries go from the last to
// the first, the reverse of the order the reader made them in: for a large
// document that measured faster than first to last. They are not destroyed
// one by one: those that hold storage give it back through `release`, and
// the others hold nothing.
template <typename Entries, typename Release>
void release_entries(Entries& entries, internal::TreeFrees& frees, Release release) noexcept {
  auto* const first = entries.data();
  for (auto* entry = first + entries.size(); entry != first;) release(*--entry);
  if (first != nullptr) frees.free(first, entries.capacity() * sizeof(*first));
}

}  // namespace

Value::Value(const Value& other) { copy(other); }

Value& Value::operator=(const Value& other) {
  if (this == &other) return *this;
  Value copied(other);
  return *this = std::move(copied);
}

void Value::copy(const Value& other) { construct_from(other); }

// A string's storage, or a container's and everything inside it, in one
// batch of frees.
void Value::release() noexcept {
  if (own_blocks_) {
    drop_own_blocks();
    return;
  }
  internal::TreeFrees frees;
  release_into(frees);
}

std::pair<const void*, std::size_t> Value::own_blocks_storage() const noexcept {
  if (kind_ == Kind::Array) return {array_.data(), array_.capacity() * sizeof(Value)};
  return {object_.data(), object_.capacity() * sizeof(Member)};
}

// The containers are not destroyed one by one: none holds anything but
// storage in the blocks, or listed on them.
void Value::drop_own_blocks() noexcept {
  const auto [storage, bytes] = own_blocks_storage();
  internal::tree_drop_own_blocks(storage, bytes);
  own_blocks_ = false;
}

void Value::let_go_of_own_blocks() noexcept {
  const auto [storage, bytes] = own_blocks_storage();
  internal::tree_let_go_own_blocks(storage, bytes);
  own_blocks_ = false;
}

void Value::release_into(internal::TreeFrees& frees) noexcept {
  // A tree read whole and then moved into this one, unchanged.
  if (own_blocks_) {
    drop_own_blocks();
    return;
  }
  switch (kind_) {
    case Kind::Null:
    case Kind::Bool:
    case Kind::Unsigned:
    case Kind::Negative:
    case Kind::Double: return;
    case Kind::String:
      if (inline_size_ == kLongString) frees.free(long_.data, long_.size);
      return;
    case Kind::Array:
      release_entries(array_, frees, [&](Value& element) {
        if (element.holds_storage()) element.release_into(frees);
      });
      return;
    case Kind::Object:
      release_entries(object_, frees, [&](Member& member) {
        if (member.value.holds_storage()) member.value.release_into(frees);
        if (member.name.text_.holds_storage()) member.name.text_.release_into(frees);
      });
      return;
  }
  std::unreachable();
}

Value Value::boolean(bool value) {
  Value v;
  v.kind_ = Kind::Bool;
  v.bool_ = value;
  return v;
}

Value Value::unsigned_integer(std::uint64_t value) {
  Value v;
  v.kind_ = Kind::Unsigned;
  v.unsigned_ = value;
  return v;
}

Value Value::integer(std::int64_t value) {
  if (value >= 0) return unsigned_integer(static_cast<std::uint64_t>(value));
  Value v;
  v.kind_ = Kind::Negative;
  v.negative_ = value;
  return v;
}

Value Value::floating(double value) {
  Value v;
  v.kind_ = Kind::Double;
  v.double_ = value;
  return v;
}

Value Value::from_f32(float value) {
  if (!std::isfinite(value)) return Value();
  return floating(static_cast<double>(value));
}

Value Value::string(std::string_view text) {
  Value v;
  char* const at = v.become_string(text.size());
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  return v;
}

Value Value::array(Array elements) {
  Value v;
  v.become_array() = std::move(elements);
  return v;
}

Value Value::object(Object members) {
  // Fast path: writers and our own files give sorted, unique names.
  bool strictly_sorted = true;
  for (std::size_t i = 1; i < members.size(); ++i) {
    if (!(members[i - 1].name < members[i].name)) {
      strictly_sorted = false;
      break;
    }
  }
  if (!strictly_sorted) {
    std::stable_sort(members.begin(), members.end(), by_name);
    // Of equal names keep the last, which the stable sort left last.
    Object unique;
    unique.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i + 1 < members.size() && members[i + 1].name == members[i].name) continue;
      unique.push_back(std::move(members[i]));
    }
    members = std::move(unique);
  }
  return object_in_order(std::move(members));
}

Value Value::object_in_order(Object members) {
  Value v;
  v.become_object() = std::move(members);
  return v;
}

bool Value::is_number() const {
  const Kind k = kind();
  return k == Kind::Unsigned || k == Kind::Negative || k == Kind::Double;
}

const Value* Value::find(std::string_view name) const {
  if (kind() != Kind::Object) return nullptr;
  const Object& members = as_object();
  if (members.size() <= kLinearFind) {
    for (const Member& member : members) {
      if (member.name.view() == name) return &member.value;
    }
    return nullptr;
  }
  auto it = std::lower_bound(members.begin(), members.end(), name,
                             [](const Member& m, std::string_view n) { return m.name < n; });
  if (it == members.end() || it->name != name) return nullptr;
  return &it->value;
}

Value* Value::find_mutable(std::string_view name) {
  if (kind() != Kind::Object) return nullptr;
  // Found in order first, so that only a tree with the member lets go.
  const Value* const found = find(name);
  if (found == nullptr) return nullptr;
  if (own_blocks_) let_go_of_own_blocks();
  return const_cast<Value*>(found);
}

void Value::set(Name name, Value value) {
  Object& members = as_object();
  auto it = std::lower_bound(members.begin(), members.end(), name,
                             [](const Member& m, const Name& n) { return m.name < n; });
  if (it != members.end() && it->name == name) {
    it->value = std::move(value);
    return;
  }
  members.insert(it, Member{std::move(name), std::move(value)});
}

Value Value::remove(std::string_view name) {
  Object& members = as_object();
  auto it = std::lower_bound(members.begin(), members.end(), name,
                             [](const Member& m, std::string_view n) { return m.name < n; });
  if (it == members.end() || it->name != name) return Value();
  Value taken = std::move(it->value);
  members.erase(it);
  return taken;
}

bool Value::operator==(const Value& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::Null: return true;
    case Kind::Bool: return bool_ == other.bool_;
    case Kind::Unsigned: return unsigned_ == other.unsigned_;
    case Kind::Negative: return negative_ == other.negative_;
    case Kind::Double: return double_ == other.double_;
    case Kind::String: return as_string() == other.as_string();
    case Kind::Array: return array_ == other.array_;
    case Kind::Object: return as_object() == other.as_object();
  }
  std::unreachable();
}

void Value::sort_members() const {
  std::atomic_ref<std::uint8_t> order(order_);
  std::uint8_t seen = kAsRead;
  while (!order.compare_exchange_strong(seen, kSorting, std::memory_order_acquire)) {
    if (seen == kInOrder) return;
    // Another thread is sorting; it takes as long as one object's sort.
    std::this_thread::yield();
    seen = kAsRead;
  }
  std::size_t unique = 0;
  try {
    unique = internal::put_in_name_order(object_.data(), object_.size());
  } catch (...) {
    // Nothing was moved: the members wait as they were.
    order.store(kAsRead, std::memory_order_release);
    throw;
  }
  // What follows the members kept is empty, and goes without a free.
  object_.resize(unique);
  order.store(kInOrder, std::memory_order_release);
}

std::size_t tree_blocks_alive() noexcept { return internal::tree_blocks_alive(); }

}  // namespace florn::json

#include "base/json/internal/member_order.hpp"

#include <array>
#include <memory>
#include <new>
#include <vector>

namespace florn::json::internal {

namespace {

// A name's first eight bytes as a big-endian number, zeros past its end.
// Short names are put together from loads of their own bytes: copying
// them into a zeroed word and reading it back would wait for the copy.
std::uint64_t name_prefix(std::string_view name) {
  const char* const at = name.data();
  const std::size_t size = name.size();
  auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(at[i])} << (56 - 8 * i); };
  if (size >= 8) {
    std::uint64_t prefix = 0;
    std::memcpy(&prefix, at, 8);
    if constexpr (std::endian::native == std::endian::little) prefix = __builtin_bswap64(prefix);
    return prefix;
  }
  if (size >= 4) {
    // The first four bytes and the last four, which overlap or meet.
    std::uint32_t head = 0;
    std::uint32_t tail = 0;
    std::memcpy(&head, at, 4);
    std::memcpy(&tail, at + size - 4, 4);
    if constexpr (std::endian::native == std::endian::little) {
      head = __builtin_bswap32(head);
      tail = __builtin_bswap32(tail);
    }
    return std::uint64_t{head} << 32 | std::uint64_t{tail} << (64 - 8 * size);
  }
  if (size == 0) return 0;
  return byte(0) | byte(size / 2) | byte(size - 1);
}

// The lists one thread sorts with, kept between objects and only ever
// grown: what lies past an object's count is left from objects before.
struct OrderScratch {
  // A member to sort: its name's first eight bytes as a big-endian number
  // (zeros past its end), which orders most names without reading them.
  struct Key {
    std::uint64_t prefix;
    std::uint32_t index;
  };
  // Room for one member's bytes.
  struct alignas(Value::Member) Slot {
    unsigned char bytes[sizeof(Value::Member)];
  };
  std::vector<Key> order;
  std::vector<std::string_view> names;
  // The members in their new order, before they go back.
  std::vector<Slot> moved;
  // The byte order of the names of objects sorted before, which records
  // repeat: a hash of the names' prefixes and lengths, and the source
  // indices in that order, as many as the object had members. One slot for
  // each value of a hash's top bits, enough for the shapes of record a tree
  // holds; made when an object first needs sorting.
  struct Remembered {
    std::uint64_t hash = 0;
    std::vector<std::uint32_t> order;
  };
  static constexpr int kRememberedBits = 6;
  std::unique_ptr<std::array<Remembered, std::size_t{1} << kRememberedBits>> remembered;
};

thread_local OrderScratch order_scratch;
// The lists stay while they hold no more members than this.
constexpr std::size_t kKeptMembers = 1024;

// Larger objects are not records; their order is not remembered.
constexpr std::size_t kRememberedMembers = 256;

// The members gathered in `moved`, back over the first `unique` places,
// and empty members after them in place of those moved or destroyed;
// lists grown for a large object go.
std::size_t move_back(OrderScratch& scratch, Value::Member* first, std::size_t count, std::size_t unique) {
  std::memcpy(static_cast<void*>(first), scratch.moved.data(), unique * sizeof(Value::Member));
  for (std::size_t i = unique; i < count; ++i) new (first + i) Value::Member();
  if (scratch.moved.size() > kKeptMembers) {
    scratch.order = {};
    scratch.names = {};
    scratch.moved = {};
  }
  return unique;
}

}  // namespace

std::size_t put_in_name_order(Value::Member* first, std::size_t count) {
  if (count < 2) return count;
  OrderScratch& scratch = order_scratch;
  std::vector<OrderScratch::Key>& order = scratch.order;
  std::vector<std::string_view>& names = scratch.names;
  if (order.size() < count) order.resize(count);
  if (names.size() < count) names.resize(count);
  if (scratch.moved.size() < count) scratch.moved.resize(count);
  if (scratch.remembered == nullptr) scratch.remembered = std::make_unique<decltype(scratch.remembered)::element_type>();
  // Nothing below throws.
  // Each member's share of the hash is its own product, so that the
  // members need not wait for each other.
  constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ULL;
  std::uint64_t hash = count;
  for (std::size_t i = 0; i < count; ++i) {
    names[i] = first[i].name.view();
    order[i] = {name_prefix(names[i]), static_cast<std::uint32_t>(i)};
    hash ^= (order[i].prefix + names[i].size()) * (kOdd + 2 * i);
  }
  hash = (hash ^ (hash >> 29)) * kOdd;
  unsigned char* const moved = scratch.moved.data()->bytes;
  auto move_to = [&](std::size_t at, std::size_t from) {
    std::memcpy(moved + at * sizeof(Value::Member), static_cast<const void*>(first + from), sizeof(Value::Member));
  };
  // An order remembered for names that hash alike holds when the names
  // strictly rise along it: then it is the order, and no name repeats.
  OrderScratch::Remembered& remembered = (*scratch.remembered)[hash >> (64 - OrderScratch::kRememberedBits)];
  auto rises = [&](std::uint32_t a, std::uint32_t b) {
    if (order[a].prefix != order[b].prefix) return order[a].prefix < order[b].prefix;
    return name_less(names[a], names[b]);
  };
  if (remembered.order.size() == count && remembered.hash == hash) {
    const std::vector<std::uint32_t>& known = remembered.order;
    bool holds = true;
    for (std::size_t i = 1; i < count && holds; ++i) holds = rises(known[i - 1], known[i]);
    if (holds) {
      for (std::size_t i = 0; i < count; ++i) move_to(i, known[i]);
      return move_back(scratch, first, count, count);
    }
  }
  const auto sorted_end = order.begin() + static_cast<std::ptrdiff_t>(count);
  std::sort(order.begin(), sorted_end, [&](const OrderScratch::Key& a, const OrderScratch::Key& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const std::string_view left = names[a.index];
    const std::string_view right = names[b.index];
    if (left != right) return name_less(left, right);
    return a.index < b.index;
  });
  auto last_of_name = [&](std::size_t i) {
    return i + 1 == count || order[i + 1].prefix != order[i].prefix ||
           names[order[i + 1].index] != names[order[i].index];
  };
  std::size_t unique = 0;
  for (std::size_t i = 0; i < count; ++i) {
    Value::Member* const from = first + order[i].index;
    if (last_of_name(i)) {
      move_to(unique++, order[i].index);
    } else {
      std::destroy_at(from);
    }
  }
  if (unique == count && count <= kRememberedMembers) {
    // Only the lists' own storage could fail here, and then the order is
    // simply not remembered.
    try {
      remembered.order.resize(count);
      remembered.hash = hash;
      for (std::size_t i = 0; i < count; ++i) remembered.order[i] = order[i].index;
    } catch (const std::bad_alloc&) {
      remembered.order.clear();
    }
  }
  return move_back(scratch, first, count, unique);
}

}  // namespace florn::json::internal

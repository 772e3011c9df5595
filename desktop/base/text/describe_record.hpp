/*
 * Turns a value into debug text by recursion over its type. `description_of` makes one
 * `Description`, and overload resolution picks a `describe_value`: scalars and texts go straight
 * to the writer, while containers open a form, call `describe_value` for their parts and close it
 * with `end()`. A type with its own `describe` is sent there, and the `describe` that the record
 * macros define comes back to `describe_value` for each member. The `Description` is the state
 * these calls share, so the order of calls is the order of the text, and a form must be closed
 * before the next one beside it starts.
 */
#pragma once
// The derived debug description: `FLORN_DESCRIBE_RECORD(Type, a, b, ...)`
// names a record's members once, in declared order, and defines
// `describe(Description&, const Type&)` beside the type, so it is found by
// argument-dependent lookup. Member values are written by `describe_value`:
// numbers, flags and texts as the writer spells them, optionals as
// None/Some(..), lists and fixed arrays, maps as lists of (key, value)
// pairs, pairs, a `std::variant` as the alternative it holds, a shared value
// as the value it refers to, ids by their `debug()` text, and any type that
// has a `describe` of its own. `FLORN_DESCRIBE_EMPTY` names a record without
// members, `FLORN_DESCRIBE_ENUM` an enumeration's variants, and
// `FLORN_DESCRIBE_VARIANT` a record that is the variant it holds.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/shared/shared.hpp"
#include "base/text/description.hpp"

namespace florn::base {

// A type that describes itself through a `describe` found by lookup.
template <typename T>
concept SelfDescribing = requires(Description& out, const T& value) { describe(out, value); };

// An identity whose `debug()` is its whole description, "NodeId(…)".
template <typename T>
concept DebugNamed = !SelfDescribing<T> && requires(const T& value) {
  { value.debug() } -> std::convertible_to<std::string>;
};

inline void describe_value(Description& out, bool value) { out.boolean(value); }
// Float and double keep separate writer calls, so that a float arrives unwidened: 1e-5F turned
// into a double is about 9.99999975e-06, while the text wanted is 1e-5.
inline void describe_value(Description& out, float value) { out.f32(value); }
inline void describe_value(Description& out, double value) { out.f64(value); }
inline void describe_value(Description& out, std::string_view value) { out.string(value); }
inline void describe_value(Description& out, const std::string& value) { out.string(value); }

// Takes integers of every width, character types included, so a `char` holding 'A' is written as
// the number 65. Leaving out `bool` keeps flags with the overload above. Enumerations do not
// satisfy `std::integral`, scoped or not, and get their names through a `describe` of their own.
template <std::integral T>
  requires(!std::same_as<T, bool>)
void describe_value(Description& out, T value) {
  // The split by signedness keeps the full range of both: an unsigned 64-bit value above the
  // signed maximum would turn negative if it went through `integer`.
  if constexpr (std::is_signed_v<T>) {
    out.integer(static_cast<std::int64_t>(value));
  } else {
    out.unsigned_integer(static_cast<std::uint64_t>(value));
  }
}

// The unqualified call finds `describe` in the namespace of `T`, even for a type this header has
// never heard of. That `describe` must be declared before the first use of `describe_value` with
// the type, since the concept is checked there.
template <SelfDescribing T>
void describe_value(Description& out, const T& value) {
  describe(out, value);
}

// "NodeId(…)" is written as a positional form, so the expanded layout puts
// the id on its own line like any other positional value.
template <DebugNamed T>
void describe_value(Description& out, const T& value) {
  // Splits at the first "(" and the closing ")". For "Tag(7)" `open` is 3, the form's name is
  // "Tag" and the inner text is one character from position 4, "7".
  const std::string text = value.debug();
  const std::size_t open = text.find('(');
  // Text of another shape is written whole as a name. The search result must be tested first: an
  // empty text has no "(", so `back()` is not called on it.
  if (open == std::string::npos || text.back() != ')') {
    out.name(text);
    return;
  }
  out.tuple(std::string_view(text).substr(0, open));
  // Written with `name`, not `string`, so the id gets no quotes. The length cannot wrap below
  // zero, because "(" and the final ")" are two different characters: "Tag()" gives 5 - 3 - 2 = 0.
  // Brackets inside the id stay part of it.
  out.name(std::string_view(text).substr(open + 1, text.size() - open - 2));
  out.end();
}

// All wrapper and container overloads are declared before the first body, so that they can nest in
// any order: the body for optionals, defined first, already sees the one for vectors defined after
// it. Declare a new container here too, and not only where it is defined.
template <typename T>
void describe_value(Description& out, const std::optional<T>& value);
template <typename T>
void describe_value(Description& out, const std::vector<T>& values);
template <typename T, std::size_t N>
void describe_value(Description& out, const std::array<T, N>& values);
// The comparator is a template parameter, so that maps with an ordering of their own match as
// well.
template <typename K, typename V, typename C>
void describe_value(Description& out, const std::map<K, V, C>& entries);
template <typename A, typename B>
void describe_value(Description& out, const std::pair<A, B>& pair);
template <typename... Ts>
void describe_value(Description& out, const std::variant<Ts...>& value);
template <typename T>
void describe_value(Description& out, const Shared<T>& value);
template <typename T>
void describe_value(Description& out, const std::shared_ptr<T>& value);

// The wrapper is kept in the text, so that nested optionals stay distinct: an empty outer one is
// "None", an outer one holding an empty inner one is "Some(None)".
template <typename T>
void describe_value(Description& out, const std::optional<T>& value) {
  if (!value) {
    // Opens no form, so this path returns without `end()`; only `some()` below needs one.
    out.none();
    return;
  }
  out.some();
  describe_value(out, *value);
  out.end();
}

// Elements are written in index order, and an empty vector still opens and closes the list, giving
// "[]".
template <typename T>
void describe_value(Description& out, const std::vector<T>& values) {
  out.list();
  for (const T& value : values) describe_value(out, value);
  out.end();
}

// Takes the same form as a vector, so the length of the array does not show other than by its
// elements: two floats are written as "[1.0, 2.5]".
template <typename T, std::size_t N>
void describe_value(Description& out, const std::array<T, N>& values) {
  out.list();
  for (const T& value : values) describe_value(out, value);
  out.end();
}

// Follows the map's own order, which its comparator sets, so the text does not depend on the order
// of insertion: "b" put in before "a" still comes out after it.
template <typename K, typename V, typename C>
void describe_value(Description& out, const std::map<K, V, C>& entries) {
  out.list();
  for (const auto& [key, value] : entries) {
    // A positional form with an empty name leaves just the brackets, as in ("a", Dot). It is
    // closed inside the loop, so that the next entry becomes its sibling and not its child.
    out.tuple("");
    describe_value(out, key);
    describe_value(out, value);
    out.end();
  }
  out.end();
}

// Written like a map's entry, as a form without a name: a pair of 640 and 480 gives "(640, 480)".
template <typename A, typename B>
void describe_value(Description& out, const std::pair<A, B>& pair) {
  out.tuple("");
  describe_value(out, pair.first);
  describe_value(out, pair.second);
  out.end();
}

// Adds neither an index nor a wrapper, so alternatives can be told apart only by what they write
// themselves. `std::visit` compiles the call for every alternative, so each of them needs a
// `describe_value` that fits, even one that is never held. A variant left without a value by an
// exception makes `std::visit` throw.
template <typename... Ts>
void describe_value(Description& out, const std::variant<Ts...>& value) {
  std::visit([&out](const auto& held) { describe_value(out, held); }, value);
}

// Adds nothing of its own to the text, so putting a member behind `Shared` leaves the record's
// description unchanged.
template <typename T>
void describe_value(Description& out, const Shared<T>& value) {
  describe_value(out, *value);
}

// A null pointer is "None".
template <typename T>
void describe_value(Description& out, const std::shared_ptr<T>& value) {
  if (value == nullptr) {
    out.none();
    return;
  }
  // A value that is there is written bare, without the "Some(..)" an optional would add. Only the
  // null case looks the same for both.
  describe_value(out, *value);
}

// The variant name at `index` of `names`; "?" past the end, for a value
// cast from a number no variant has.
inline void describe_enum_name(Description& out, std::size_t index, std::span<const std::string_view> names) {
  // The index is unsigned, so a negative enumeration value cast to it becomes a huge number and
  // ends at "?" as well. With two names, 0 and 1 are in range and 7 is not.
  out.name(index < names.size() ? names[index] : std::string_view("?"));
}

// The whole text of one value in `layout`.
template <typename T>
std::string description_of(const T& value, DescriptionLayout layout = DescriptionLayout::Compact) {
  // Each call has a writer of its own, so descriptions do not mix. The text is taken last, when
  // the value has closed all the forms it opened.
  Description out(layout);
  describe_value(out, value);
  return out.take();
}

}  // namespace florn::base

// Works only inside a function whose parameters are called `out` and `value`, as in the `describe`
// that the record macro defines. The full `::florn::base::` path is needed because that function
// stands in the record's namespace; it also turns off argument-dependent lookup, so a type joins
// in by a `describe`, not by a `describe_value` in its own namespace. A member's type must have
// its `describe` declared before the record that holds it. The text after "#" is the member's name
// as the field label.
#define FLORN_DETAIL_DESCRIBE_MEMBER(member) \
  out.field(#member);                        \
  ::florn::base::describe_value(out, value.member);

// End of the chain: one member is left and nothing is handed on.
#define FLORN_DETAIL_DESCRIBE_1(m) FLORN_DETAIL_DESCRIBE_MEMBER(m)
// Each link writes its first member and hands the rest to the link one lower, which keeps the
// declared order: (x, count) becomes the member x and then link 1 with count. The preprocessor
// does not expand a macro again within its own expansion, so one macro cannot call itself and each
// length needs its own link.
#define FLORN_DETAIL_DESCRIBE_2(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_1(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_3(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_2(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_4(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_3(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_5(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_4(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_6(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_5(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_7(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_6(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_8(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_7(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_9(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_8(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_10(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_9(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_11(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_10(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_12(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_11(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_13(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_12(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_14(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_13(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_15(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_14(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_16(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_15(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_17(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_16(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_18(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_17(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_19(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_18(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_20(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_19(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_21(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_20(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_22(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_21(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_23(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_22(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_24(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_23(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_25(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_24(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_26(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_25(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_27(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_26(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_28(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_27(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_29(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_28(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_30(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_29(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_31(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_30(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_32(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_31(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_33(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_32(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_34(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_33(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_35(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_34(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_36(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_35(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_37(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_36(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_38(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_37(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_39(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_38(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_40(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_39(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_41(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_40(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_42(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_41(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_43(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_42(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_44(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_43(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_45(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_44(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_46(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_45(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_47(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_46(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_48(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_47(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_49(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_48(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_50(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_49(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_51(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_50(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_52(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_51(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_53(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_52(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_54(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_53(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_55(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_54(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_56(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_55(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_57(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_56(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_58(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_57(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_59(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_58(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_60(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_59(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_61(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_60(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_62(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_61(__VA_ARGS__)
#define FLORN_DETAIL_DESCRIBE_63(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_62(__VA_ARGS__)
// The longest link sets the limit. Raising it takes a new link here, one more placeholder in the
// macro below and one more name at the head of the list after that, all three together.
#define FLORN_DETAIL_DESCRIBE_64(m, ...) FLORN_DETAIL_DESCRIBE_MEMBER(m) FLORN_DETAIL_DESCRIBE_63(__VA_ARGS__)
// Expands to its 65th argument, whatever the first 64 are. The members come first in the call and
// push the list of link names to the right, so that the link for their number lands in that place.
#define FLORN_DETAIL_DESCRIBE_PICK( \
  _1, _2, _3, _4, _5, _6, _7, _8, \
  _9, _10, _11, _12, _13, _14, _15, _16, \
  _17, _18, _19, _20, _21, _22, _23, _24, \
  _25, _26, _27, _28, _29, _30, _31, _32, \
  _33, _34, _35, _36, _37, _38, _39, _40, \
  _41, _42, _43, _44, _45, _46, _47, _48, \
  _49, _50, _51, _52, _53, _54, _55, _56, \
  _57, _58, _59, _60, _61, _62, _63, _64, \
  name, ...) name
// The names must run downwards from 64 without a gap. With two members, the 65th argument is the
// 63rd name in the list, which is link 2; with 64 members it is the first name, link 64. The
// chosen link is then called with the same members. With 65 members the last member itself would
// land in the place of the name, and with none, link 1 would get an empty member; neither gives a
// valid description.
#define FLORN_DETAIL_DESCRIBE_MEMBERS(...) FLORN_DETAIL_DESCRIBE_PICK(__VA_ARGS__, \
  FLORN_DETAIL_DESCRIBE_64, FLORN_DETAIL_DESCRIBE_63, FLORN_DETAIL_DESCRIBE_62, FLORN_DETAIL_DESCRIBE_61, \
  FLORN_DETAIL_DESCRIBE_60, FLORN_DETAIL_DESCRIBE_59, FLORN_DETAIL_DESCRIBE_58, FLORN_DETAIL_DESCRIBE_57, \
  FLORN_DETAIL_DESCRIBE_56, FLORN_DETAIL_DESCRIBE_55, FLORN_DETAIL_DESCRIBE_54, FLORN_DETAIL_DESCRIBE_53, \
  FLORN_DETAIL_DESCRIBE_52, FLORN_DETAIL_DESCRIBE_51, FLORN_DETAIL_DESCRIBE_50, FLORN_DETAIL_DESCRIBE_49, \
  FLORN_DETAIL_DESCRIBE_48, FLORN_DETAIL_DESCRIBE_47, FLORN_DETAIL_DESCRIBE_46, FLORN_DETAIL_DESCRIBE_45, \
  FLORN_DETAIL_DESCRIBE_44, FLORN_DETAIL_DESCRIBE_43, FLORN_DETAIL_DESCRIBE_42, FLORN_DETAIL_DESCRIBE_41, \
  FLORN_DETAIL_DESCRIBE_40, FLORN_DETAIL_DESCRIBE_39, FLORN_DETAIL_DESCRIBE_38, FLORN_DETAIL_DESCRIBE_37, \
  FLORN_DETAIL_DESCRIBE_36, FLORN_DETAIL_DESCRIBE_35, FLORN_DETAIL_DESCRIBE_34, FLORN_DETAIL_DESCRIBE_33, \
  FLORN_DETAIL_DESCRIBE_32, FLORN_DETAIL_DESCRIBE_31, FLORN_DETAIL_DESCRIBE_30, FLORN_DETAIL_DESCRIBE_29, \
  FLORN_DETAIL_DESCRIBE_28, FLORN_DETAIL_DESCRIBE_27, FLORN_DETAIL_DESCRIBE_26, FLORN_DETAIL_DESCRIBE_25, \
  FLORN_DETAIL_DESCRIBE_24, FLORN_DETAIL_DESCRIBE_23, FLORN_DETAIL_DESCRIBE_22, FLORN_DETAIL_DESCRIBE_21, \
  FLORN_DETAIL_DESCRIBE_20, FLORN_DETAIL_DESCRIBE_19, FLORN_DETAIL_DESCRIBE_18, FLORN_DETAIL_DESCRIBE_17, \
  FLORN_DETAIL_DESCRIBE_16, FLORN_DETAIL_DESCRIBE_15, FLORN_DETAIL_DESCRIBE_14, FLORN_DETAIL_DESCRIBE_13, \
  FLORN_DETAIL_DESCRIBE_12, FLORN_DETAIL_DESCRIBE_11, FLORN_DETAIL_DESCRIBE_10, FLORN_DETAIL_DESCRIBE_9, \
  FLORN_DETAIL_DESCRIBE_8, FLORN_DETAIL_DESCRIBE_7, FLORN_DETAIL_DESCRIBE_6, FLORN_DETAIL_DESCRIBE_5, \
  FLORN_DETAIL_DESCRIBE_4, FLORN_DETAIL_DESCRIBE_3, FLORN_DETAIL_DESCRIBE_2, FLORN_DETAIL_DESCRIBE_1)(__VA_ARGS__)

// Defines `describe` for the record `Type`, written in the record's own
// namespace, with its members (one to 64) in order: "Name { a: …, b: … }".
// `FLORN_DESCRIBE_RECORD` names it as written; `FLORN_DESCRIBE_RECORD_AS`
// gives the name, for a variant's payload such as `ScrollPosition::Sticky`.
#define FLORN_DESCRIBE_RECORD_AS(Type, name, ...)                                         \
  inline void describe(::florn::base::Description& out, const Type& value) {              \
    out.record(name);                                                                     \
    FLORN_DETAIL_DESCRIBE_MEMBERS(__VA_ARGS__)                                            \
    out.end();                                                                            \
  }
// The name is made from the argument as spelled, qualifiers included, so `Shape::Box` would be
// written with its "Shape::" here. A type with a comma in its template arguments would be split in
// two by the preprocessor and needs an alias.
#define FLORN_DESCRIBE_RECORD(Type, ...) FLORN_DESCRIBE_RECORD_AS(Type, #Type, __VA_ARGS__)

// Defines `describe` for a record without members: its name alone.
#define FLORN_DESCRIBE_EMPTY(Type, name)                                                     \
  inline void describe(::florn::base::Description& out, const Type& /*value*/) {            \
    out.record(name).end();                                                                  \
  }

// Defines `describe` for an enumeration whose values count up from 0, by
// the variant names in declared order: "Butt", "SpaceBetween".
#define FLORN_DESCRIBE_ENUM(Enum, ...)                                                       \
  inline void describe(::florn::base::Description& out, Enum value) {                       \
    static constexpr std::string_view kNames[] = {__VA_ARGS__};                              \
    ::florn::base::describe_enum_name(                                                       \
        out, static_cast<std::size_t>(static_cast<std::underlying_type_t<Enum>>(value)), kNames); \
  }

// Defines `describe` for a record that is one of its variants: the
// alternative `member` holds, described as itself ("Solid { .. }").
#define FLORN_DESCRIBE_VARIANT(Type, member)                                                 \
  inline void describe(::florn::base::Description& out, const Type& value) {               \
    ::florn::base::describe_value(out, value.member);                                        \
  }

#pragma once
// `TreeSource`: the decoding interface (source.hpp) over a value tree or over
// buffered content. The two differ only in a few refusals: leftover array
// elements ("fewer elements in array" against "N elements in sequence"), and
// value names, which buffered content may also give as {"name": {}}.

#include <optional>
#include <vector>

#include "base/json/source.hpp"

namespace florn::json {

class TreeSource final : public Source {
 public:
  // Reads `root`, which must outlive the source.
  explicit TreeSource(const Value& root, NullWord null_word = NullWord::UnitValue)
      : TreeSource(root, Origin::Tree, null_word) {}
  explicit TreeSource(const Buffered& content, NullWord null_word = NullWord::UnitValue)
      : TreeSource(content.root(), Origin::Buffered, null_word) {}

  // `value` read with the rules of `origin` (Tree or Buffered).
  static TreeSource of(const Value& value, Origin origin, NullWord null_word);
  // Buffered content that several readers take in turn (the alternatives of
  // an untagged union): a value name's one-member object form takes only
  // null beside the name, never the empty object of a consumed rest.
  static TreeSource by_reference(const Value& content, NullWord null_word);
  // The rest of a tagged record, read in place as buffered content: the
  // object `record` without its member `hidden`, or the array `record`
  // without its first element.
  static TreeSource rest_of(const Value& record, std::size_t hidden, NullWord null_word);

  Read<Shape> peek() override;
  Status take_null() override;
  Read<bool> take_bool() override;
  Read<Value> take_number() override;
  Read<std::string_view> take_string() override;
  Error invalid_type(std::string_view expected) override;
  Error locate(Error error) override { return error; }

  Status enter_array() override;
  std::size_t length_hint() const override;
  Read<bool> next_element() override;
  Status leave_array() override;
  void abandon_array() override { frames_.pop_back(); }

  Status enter_object() override;
  Read<std::optional<std::string_view>> next_key() override;
  Status leave_object() override;
  void abandon_object() override { frames_.pop_back(); }

  Status skip() override;
  Read<Buffered> buffer() override;
  Read<Value> value() override;
  Read<std::size_t> read_value_name(
      internal::FunctionRef<Read<std::size_t>(std::string_view)> identify) override;
  const Value* in_memory() const override { return next_; }

 private:
  TreeSource(const Value& root, Origin origin, NullWord null_word)
      : Source(origin, null_word), next_(&root) {}
  const Value& take();
  // A tagged record's rest taken whole: copies it without the tag first.
  void materialize_rest();

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Frame {
    const Value* container;
    std::size_t next;
    // Arrays: the first element read; objects: a member passed over.
    std::size_t begin = 0;
    std::size_t hidden = kNone;
  };
  // The value the next call reads; null once taken.
  const Value* next_;
  // Set for a tagged record's rest: applies to the first container entered.
  std::size_t rest_hidden_ = kNone;
  std::optional<Value> materialized_;
  bool by_reference_ = false;
  std::vector<Frame> frames_;
};

// How refusals describe a value of a tree.
Found found_of(const Value& value);

}  // namespace florn::json

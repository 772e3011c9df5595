#pragma once
// `Description`: the writer of debug descriptions, one line made for people
// and never parsed back ("Name { a: 1, b: [2.0] }", "Name(x)", "[]"), or the
// expanded layout with every member on its own line, indented four spaces a
// level and followed by ",". Texts are quoted with `quoted_debug`, floats
// written with `debug_f32`/`debug_f64`. Start a record, a positional record
// or a list, write its members, end it; a record without members is its name.
// A description writes into its own text, or straight into a
// `DescriptionSink`: the first write the sink refuses is kept and nothing is
// written after it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace florn::base {

enum class DescriptionLayout { Compact, Expanded };

// Where a description is written; `write` answers false to refuse.
class DescriptionSink {
 public:
  virtual ~DescriptionSink() = default;
  [[nodiscard]] virtual bool write(std::string_view text) = 0;
};

class Description {
 public:
  explicit Description(DescriptionLayout layout = DescriptionLayout::Compact) : layout_(layout) {}
  // Writes through to `sink`, which must outlive the description.
  Description(DescriptionSink& sink, DescriptionLayout layout) : layout_(layout), sink_(&sink) {}

  // The text written so far (empty when writing to a sink).
  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }
  // Whether the sink refused a write; the text up to it stays in the sink.
  [[nodiscard]] bool refused() const { return refused_; }
  [[nodiscard]] DescriptionLayout layout() const { return layout_; }

  // "Name { field: value, … }"; `field` starts each member.
  Description& record(std::string_view name);
  Description& field(std::string_view name);
  // "Name(value, …)"; an empty name gives a bare pair "(a, b)".
  Description& tuple(std::string_view name);
  // "[value, …]".
  Description& list();
  // Closes the innermost record, tuple or list.
  Description& end();
  // Closes the innermost record with its remaining members hidden:
  // ", .. }" (expanded: a line "..").
  Description& end_hidden();

  // Values: each is one member of the open container (or the whole text).
  Description& name(std::string_view word);  // a variant or word, unquoted
  Description& string(std::string_view value);
  Description& f32(float value);
  Description& f64(double value);
  Description& integer(std::int64_t value);
  Description& unsigned_integer(std::uint64_t value);
  Description& boolean(bool value);
  // "None" when `present` is false; otherwise opens "Some(" to be ended.
  Description& none();
  Description& some();

 private:
  enum class Kind { Record, Tuple, List };
  struct Frame {
    Kind kind;
    std::size_t members = 0;
  };
  // Separates and indents the next member of the open container.
  void begin_member();
  void indent(std::size_t depth);
  // Every write goes through here: to the text or the sink, never after a
  // refusal.
  void put(std::string_view text);

  DescriptionLayout layout_;
  std::vector<Frame> frames_;
  // `field` wrote a name; the next value is its member, not a new one.
  bool field_open_ = false;
  std::string out_;
  DescriptionSink* sink_ = nullptr;
  bool refused_ = false;
};

}  // namespace florn::base

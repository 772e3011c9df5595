#pragma once
// `TextSource`: the decoding interface (source.hpp) straight over JSON text,
// through a `TextReader`. Every fault met while the text is read carries a
// position; refusals describe null as "unit value".

#include <vector>

#include "base/json/source.hpp"
#include "base/json/text_reader.hpp"

namespace florn::json {

class TextSource final : public Source {
 public:
  // The reader must outlive the source.
  explicit TextSource(TextReader& reader) : Source(Origin::Text), reader_(reader) {}

  Read<Shape> peek() override;
  Status take_null() override;
  Read<bool> take_bool() override;
  Read<Value> take_number() override;
  Read<std::string_view> take_string() override;
  Error invalid_type(std::string_view expected) override;
  Error locate(Error error) override { return std::move(error).at(reader_.position()); }

  Status enter_array() override;
  std::size_t length_hint() const override { return 0; }
  Read<bool> next_element() override;
  Status leave_array() override;
  void abandon_array() override;

  Status enter_object() override;
  Read<std::optional<std::string_view>> next_key() override;
  Status leave_object() override;
  void abandon_object() override;

  Status skip() override;
  Read<Buffered> buffer() override;
  Read<Value> value() override;
  Read<std::size_t> read_value_name(
      internal::FunctionRef<Read<std::size_t>(std::string_view)> identify) override;

 private:
  // A member name was read: its colon comes before the value.
  Status settle_colon();

  TextReader& reader_;
  // One flag per open container: still before its first element or member.
  std::vector<bool> first_;
  bool colon_pending_ = false;
};

}  // namespace florn::json

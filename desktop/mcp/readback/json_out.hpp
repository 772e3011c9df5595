#pragma once
// `JsonOut`: where the read-back writers put a value, member by member.
// `TextOut` writes the tool's answer text at once (two-space indent, floats
// shortened as `shorten_floats` shortens them), so a large read-back builds
// no value tree; `TreeOut` builds the same value as a `json::Value` for the
// callers that take it apart. Writers give an object's members in byte
// order of their names, as a value's members are kept.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.hpp"
#include "base/json/writer.hpp"

namespace florn::mcp::readback {

class JsonOut {
 public:
  virtual ~JsonOut() = default;

  virtual void begin_object() = 0;
  // Inside an object: the next member's name; its value follows.
  virtual JsonOut& key(std::string_view name) = 0;
  virtual void end_object() = 0;
  virtual void begin_array() = 0;
  virtual void end_array() = 0;

  virtual void null() = 0;
  virtual void boolean(bool value) = 0;
  virtual void unsigned_integer(std::uint64_t value) = 0;
  virtual void integer(std::int64_t value) = 0;
  // Single precision, widened exactly; null when not finite.
  virtual void number(float value) = 0;
  // Double precision (frame timings); null when not finite.
  virtual void number64(double value) = 0;
  virtual void string(std::string_view text) = 0;
  // A value another writer built, as it stands (floats still to shorten).
  virtual void value(const json::Value& value) = 0;
};

// The answer text as `tool_result` writes a value: what `shorten_floats`
// and the pretty writer give, byte for byte, in one text reserved up front.
class TextOut final : public JsonOut {
 public:
  // `expected_size` is reserved at once; pages never written cost nothing,
  // so a generous guess is cheaper than growing a large text step by step.
  explicit TextOut(std::size_t expected_size = 0);

  // The text; complete once every container is closed.
  std::string take() { return writer_.take(); }

  void begin_object() override { writer_.begin_object(); }
  JsonOut& key(std::string_view name) override;
  void end_object() override { writer_.end_object(); }
  void begin_array() override { writer_.begin_array(); }
  void end_array() override { writer_.end_array(); }
  void null() override { writer_.null(); }
  void boolean(bool value) override { writer_.boolean(value); }
  void unsigned_integer(std::uint64_t value) override { writer_.unsigned_integer(value); }
  void integer(std::int64_t value) override { writer_.integer(value); }
  void number(float value) override { number64(static_cast<double>(value)); }
  void number64(double value) override;
  void string(std::string_view text) override { writer_.string(text); }
  void value(const json::Value& value) override;

 private:
  json::Writer writer_{{.layout = json::Layout::Pretty}};
  // One shortened number's text, kept to save an allocation per number.
  std::string number_;
};

class TreeOut final : public JsonOut {
 public:
  // The value written; complete once every container is closed.
  json::Value take() { return std::move(root_); }

  void begin_object() override;
  JsonOut& key(std::string_view name) override;
  void end_object() override;
  void begin_array() override;
  void end_array() override;
  void null() override { add(json::Value::null()); }
  void boolean(bool value) override { add(json::Value::boolean(value)); }
  void unsigned_integer(std::uint64_t value) override { add(json::Value::unsigned_integer(value)); }
  void integer(std::int64_t value) override { add(json::Value::integer(value)); }
  void number(float value) override { add(json::Value::from_f32(value)); }
  void number64(double value) override;
  void string(std::string_view text) override { add(json::Value::string(std::string(text))); }
  void value(const json::Value& value) override { add(value); }

 private:
  // An open container and the member name it goes under in its parent.
  struct Frame {
    bool object = false;
    std::string name;
    json::Value::Array elements;
    json::Value::Object members;
  };
  void add(json::Value value);

  std::vector<Frame> frames_;
  std::string key_;
  json::Value root_;
};

// What `write(out)` writes, as a value.
template <typename Write>
json::Value tree_of(Write&& write) {
  TreeOut out;
  write(out);
  return out.take();
}

}  // namespace florn::mcp::readback

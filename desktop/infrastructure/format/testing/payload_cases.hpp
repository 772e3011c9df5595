#pragma once
// Test helpers for node payloads: a "data" object read as the node record
// reads it (from the document value) and written back, giving the
// compact text written or the reader's refusal.

#include <string>
#include <string_view>

#include "infrastructure/format/node_data_json.hpp"
#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format::testing {

// The payload read from `text` and written again, or the refusal's text.
inline std::string rewritten(std::string_view text) {
  auto data = read_from(text, &read_node_data, Context::Tree);
  if (!data) return data.error().message();
  auto value = node_data_to_json_value(*data);
  if (!value) return value.error().message();
  return compact(*value);
}

// The payload as written.
inline std::string written_payload(const domain::NodeData& data) {
  auto value = node_data_to_json_value(data);
  EXPECT_TRUE(value) << value.error().message();
  return value ? compact(*value) : std::string();
}

// The payload written, read back and compared with the original.
inline void expect_round_trip(const domain::NodeData& data) {
  const std::string text = written_payload(data);
  auto read = read_from(text, &read_node_data, Context::Tree);
  ASSERT_TRUE(read) << text << ": " << read.error().message();
  EXPECT_TRUE(*read == data) << text;
  EXPECT_EQ(written_payload(*read), text);
}

}  // namespace florn::infrastructure::format::testing

// Fuzz target for the JSON bodies of control lines: any text goes
// through every body reader; whatever one reads must write back to text
// that reads to the same record, and nothing may crash or leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "protocol/json/agent_context.hpp"
#include "protocol/json/backend_records.hpp"
#include "protocol/json/comments.hpp"
#include "protocol/json/control_lists.hpp"
#include "protocol/json/prototype_bodies.hpp"
#include "protocol/json/scroll_records.hpp"

namespace FLORN_UNIT {

void require(bool condition) {
  if (!condition) std::abort();
}

// Reads `text`; when it reads, its written form must read back equal.
template <typename Read, typename Write>
void round_trip(std::string_view text, Read read, Write write) {
  auto first = read(text);
  if (!first) return;
  const std::string written = write(*first);
  auto second = read(written);
  require(second.has_value());
  require(*second == *first);
}

}  // namespace FLORN_UNIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace FLORN_UNIT;
  using namespace florn::protocol;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  round_trip(text, problem_list_from_json, [](const auto& v) { return problem_list_to_json(v); });
  round_trip(text, string_list_from_json, [](const auto& v) {
    std::string out;
    write_json_string_array(v, out);
    return out;
  });
  round_trip(text, library_refs_from_json, [](const auto& v) { return library_refs_to_json(v); });
  round_trip(text, agent_context_from_json, agent_context_to_json);
  round_trip(text, comments_from_json, [](const auto& v) { return comments_to_json(v); });
  round_trip(text, comment_reply_from_json, [](const auto& v) { return comment_reply_to_json(v.text, v.activity); });
  round_trip(text, prototype_settings_from_json, prototype_settings_to_json);
  round_trip(text, prototype_edit_from_json, prototype_edit_to_json);
  round_trip(text, scroll_pair_from_json, [](const auto& v) { return scroll_pair_to_json(v.position, v.behaviour); });
  (void)read_agent_registry(text);
  (void)read_agent_skills(text);
  (void)read_onboarding_state(text);
  return 0;
}

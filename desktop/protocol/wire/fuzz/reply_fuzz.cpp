// Fuzz target for the event and reply codecs and the record readers:
// any text goes through `Event::decode`, `Reply::decode`, the node and path
// record readers and `decode_control_result`. Whatever reads is written
// back, and that text must read again and write the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "protocol/codec/event.hpp"
#include "protocol/codec/node_record.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/control/envelope.hpp"
#include "protocol/wire/fuzz/round_trip.hpp"

namespace FLORN_UNIT {

using namespace florn::protocol;

using fuzz::check_text_form;

}  // namespace FLORN_UNIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace FLORN_UNIT;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_text_form(input, Event::decode, [](const Event& event) { return event.encode(); });
  check_text_form(input, Reply::decode, [](const Reply& reply) { return reply.encode(); });
  check_text_form(input, decode_node_view, encode_node_view);
  check_text_form(input, decode_path_view, encode_path_view);
  (void)decode_control_result(input);
  return 0;
}

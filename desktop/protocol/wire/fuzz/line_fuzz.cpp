// Fuzz target for the control line readers: any bytes go through both
// unescapers, the auth check, the envelope reader and the result reader.
// Escaping must give every input back; nothing may crash or leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "protocol/control/envelope.hpp"
#include "protocol/wire/escape.hpp"

namespace FLORN_UNIT {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace FLORN_UNIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace FLORN_UNIT;
  using namespace florn::protocol;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  require(unescape_line(escape_line(input)) == input);
  require(unescape_field(escape_field(input)) == input);
  const std::string line = unescape_line(input);
  (void)unescape_field(line);

  static const std::string token(64, 'a');
  (void)control::authenticates(line, token);

  if (auto envelope = control::decode_request_envelope(line)) {
    // What reads writes back to a line that reads as the same envelope.
    const auto written = encode_control_request(envelope->request, envelope->version);
    require(written.has_value());
    require(control::decode_request_envelope(*written) == envelope);
  }
  const ControlResult result = decode_control_result(line);
  if (const auto* versioned = std::get_if<ControlResult::Versioned>(&result.value)) {
    require(decode_control_result(encode_control_result(versioned->version, versioned->reply)) == result);
  }
  return 0;
}

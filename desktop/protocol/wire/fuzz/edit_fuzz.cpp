// Fuzz target for the edit codec: any text goes through `Edit::decode`,
// alone and as the one edit of a batch. Whatever reads is written back, and
// that text must read again and write the same text (so floats compare by
// their written bits).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "protocol/codec/edit.hpp"
#include "protocol/wire/fuzz/round_trip.hpp"
#include "protocol/wire/separators.hpp"

namespace FLORN_UNIT {

using florn::protocol::Edit;

using florn::protocol::fuzz::require;

void check(std::string_view text) {
  const auto edit = Edit::decode(text);
  if (!edit) return;
  const std::string written = edit->encode();
  const auto again = Edit::decode(written);
  require(again.has_value());
  require(again->encode() == written);
  require(written.starts_with(again->verb()));
}

}  // namespace FLORN_UNIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace FLORN_UNIT;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check(input);
  std::string batch = "batch";
  batch += florn::protocol::kUnitSeparator;
  batch += "1";
  batch += florn::protocol::kRecordSeparator;
  batch += input;
  check(batch);
  return 0;
}

#pragma once
// `raw_zip`: a stored (uncompressed) archive written byte by byte, so a test
// can give an entry a false declared size, a name twice or a name no
// archiver would write, and misstate the archive's entry count; and
// `break_entry_crc`, which damages one entry of any archive.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace florn::infrastructure::storage::testing {

struct RawEntry {
  std::string name;
  std::string data;
  std::uint32_t declared_size;
};

inline void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
inline void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

inline std::uint32_t crc32_of(std::string_view data) {
  std::uint32_t crc = 0xffffffffu;
  for (const char c : data) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// `stated_count`, when given, is the entry count the end record claims.
inline std::string raw_zip(const std::vector<RawEntry>& entries, std::optional<std::uint32_t> stated_count = {}) {
  std::string out;
  std::string central;
  for (const auto& e : entries) {
    const auto offset = static_cast<std::uint32_t>(out.size());
    put32(out, 0x04034b50); put16(out, 20); put16(out, 0); put16(out, 0); put16(out, 0); put16(out, 0x21);
    put32(out, crc32_of(e.data)); put32(out, static_cast<std::uint32_t>(e.data.size())); put32(out, e.declared_size);
    put16(out, static_cast<std::uint32_t>(e.name.size())); put16(out, 0);
    out += e.name;
    out += e.data;
    put32(central, 0x02014b50); put16(central, 0x031e); put16(central, 20); put16(central, 0); put16(central, 0);
    put16(central, 0); put16(central, 0x21); put32(central, crc32_of(e.data));
    put32(central, static_cast<std::uint32_t>(e.data.size())); put32(central, e.declared_size);
    put16(central, static_cast<std::uint32_t>(e.name.size())); put16(central, 0); put16(central, 0);
    put16(central, 0); put16(central, 0); put32(central, 0100644u << 16); put32(central, offset);
    central += e.name;
  }
  const auto central_offset = static_cast<std::uint32_t>(out.size());
  const std::uint32_t count = stated_count.value_or(static_cast<std::uint32_t>(entries.size()));
  out += central;
  put32(out, 0x06054b50); put16(out, 0); put16(out, 0);
  put16(out, count); put16(out, count);
  put32(out, static_cast<std::uint32_t>(central.size())); put32(out, central_offset); put16(out, 0);
  return out;
}

// Changes the CRC-32 that `archive` (a whole zip file's bytes) states for
// entry `name`, in its local header and its central record alike, so the
// archive still opens and lists the entry but reading it fails its check;
// false when no record names the entry.
inline bool break_entry_crc(std::string& archive, std::string_view name) {
  const auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(archive[at])); };
  const auto get16 = [&](std::size_t at) { return byte(at) | byte(at + 1) << 8; };
  const auto get32 = [&](std::size_t at) { return get16(at) | get16(at + 2) << 16; };
  bool found = false;
  for (std::size_t at = 0; at + 4 <= archive.size(); ++at) {
    const std::uint32_t signature = get32(at);
    const bool local = signature == 0x04034b50;
    if (!local && signature != 0x02014b50) continue;
    const std::size_t name_at = at + (local ? 30 : 46);
    if (name_at + name.size() > archive.size() || get16(at + (local ? 26 : 28)) != name.size() ||
        std::string_view(archive).substr(name_at, name.size()) != name) {
      continue;
    }
    archive[at + (local ? 14 : 16)] ^= 0x5a;
    found = true;
  }
  return found;
}

}  // namespace florn::infrastructure::storage::testing

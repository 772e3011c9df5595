// libFuzzer target for document packages in zip form: any bytes as the
// package file "p.florn" in an approved root, opened, inspected and, when
// it opens, saved back and reopened (package_round_trip.hpp).

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "infrastructure/storage/fuzz/package_round_trip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace florn::infrastructure::storage::fuzz;
  std::error_code ignored;
  std::filesystem::remove_all(package_root() / "p.florn", ignored);
  std::ofstream(package_root() / "p.florn", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  check_package([&] {
    std::ifstream in(package_root() / "p.florn", std::ios::binary);
    const std::string now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return now == std::string_view(reinterpret_cast<const char*>(data), size);
  });
  return 0;
}

#pragma once
// ObjectWriter: the PDF file being assembled in memory — the header,
// numbered objects and uncompressed streams in the order they are written,
// then the cross-reference table and trailer. Object numbers are the
// caller's; numbers never written become free entries of the table.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application/pdf/internal/pdf_syntax.hpp"

namespace florn::application::pdf::internal {

class ObjectWriter {
 public:
  // Starts the file with the PDF 1.7 header and a binary comment line.
  ObjectWriter();

  // `n 0 obj`, the body, `endobj`.
  void write_object(std::int32_t number, const PdfSyntax& body);
  // A stream whose dictionary holds `entries` (written inside "<< >>", the
  // caller's keys first) and then "/Length"; the data is stored as given.
  void write_stream(std::int32_t number, const PdfSyntax& entries, std::string_view data);
  void write_stream(std::int32_t number, const PdfSyntax& entries,
                    std::span<const std::uint8_t> data);

  // The cross-reference table for objects 0 … `size` − 1 and the trailer
  // naming object 1 as the catalogue; answers the whole file.
  [[nodiscard]] std::vector<std::uint8_t> finish(std::int32_t size) &&;

  // False once any object held a number that is not finite.
  bool finite() const { return finite_; }

 private:
  void begin(std::int32_t number);

  std::string out_;
  std::vector<std::uint64_t> offsets_;  // by object number; 0: not written
  bool finite_ = true;
};

}  // namespace florn::application::pdf::internal

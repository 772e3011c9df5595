/*
 * Appends each object to one growing string and records the byte offset where it starts, so the
 * closing table can be built from those offsets. Both kinds of write go through `begin`, which
 * must run before the object's first byte is appended. `finish` comes last and consumes the
 * writer, because the table's position is the length of everything before it.
 */
#include "application/pdf/internal/object_writer.hpp"

#include <iterator>

#include "base/text/format.hpp"

namespace florn::application::pdf::internal {

ObjectWriter::ObjectWriter() { out_ = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"; }

// Numbers may arrive in any order; gaps are filled with 0. That can mean "not written" because the
// header already takes up offset 0.
void ObjectWriter::begin(std::int32_t number) {
  const auto index = static_cast<std::size_t>(number);
  if (offsets_.size() <= index) offsets_.resize(index + 1, 0);
  offsets_[index] = out_.size();
  fmt::format_to(std::back_inserter(out_), "{} 0 obj\n", number);
}

void ObjectWriter::write_object(std::int32_t number, const PdfSyntax& body) {
  finite_ = finite_ && body.finite();
  begin(number);
  out_ += body.text();
  out_ += "\nendobj\n";
}

void ObjectWriter::write_stream(std::int32_t number, const PdfSyntax& entries,
                                std::string_view data) {
  finite_ = finite_ && entries.finite();
  begin(number);
  out_ += "<< ";
  out_ += entries.text();
  if (!entries.text().empty()) out_ += ' ';
  // The length counts the data alone, not the line feed added before `endstream`.
  fmt::format_to(std::back_inserter(out_), "/Length {} >>\nstream\n", data.size());
  out_ += data;
  out_ += "\nendstream\nendobj\n";
}

void ObjectWriter::write_stream(std::int32_t number, const PdfSyntax& entries,
                                std::span<const std::uint8_t> data) {
  write_stream(number, entries,
               std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::vector<std::uint8_t> ObjectWriter::finish(std::int32_t size) && {
  const std::size_t xref = out_.size();
  const auto count = static_cast<std::size_t>(size);
  fmt::format_to(std::back_inserter(out_), "xref\n0 {}\n", count);
  // Free entries chain to the next free number, the last back to 0.
  std::vector<std::size_t> free_after(count, 0);
  // Walking down lets each free entry point at the next higher one: with size 5 and objects 1 and
  // 3 written, 4 points to 0, 2 to 4 and 0 to 2.
  std::size_t next_free = 0;
  for (std::size_t i = count; i-- > 0;) {
    const bool written = i < offsets_.size() && offsets_[i] != 0;
    if (i == 0 || !written) {
      free_after[i] = next_free;
      next_free = i;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    const bool written = i != 0 && i < offsets_.size() && offsets_[i] != 0;
    if (written) {
      // Entries must be exactly 20 bytes, hence the space before the line feed.
      fmt::format_to(std::back_inserter(out_), "{:010} 00000 n \n", offsets_[i]);
    } else {
      fmt::format_to(std::back_inserter(out_), "{:010} {:05} f \n", free_after[i],
                     i == 0 ? 65535 : 1);
    }
  }
  fmt::format_to(std::back_inserter(out_),
                 "trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", count, xref);
  return {out_.begin(), out_.end()};
}

}  // namespace florn::application::pdf::internal

/*
 * Words the refusals of an export from the values stored in them. Nothing is checked or computed
 * here: limits and expected sizes are printed as the raising code supplied them, so that code must
 * fill the fields in the declared order.
 */
#include "application/exports/export_error.hpp"

#include "base/text/format.hpp"
#include "base/text/quoted.hpp"

namespace florn::application::exports {

// This `path` is plain text and is quoted directly; the variants below hold a file-system path and
// pass its `native()` form.
std::string ExportErrorCases::InvalidPath::message() const {
  return fmt::format("export path {} is invalid: {}", base::quoted_path(path), reason);
}
// Prints both edges whichever one failed, so "0x5" is width 0 and height 5, not a hexadecimal
// number.
std::string ExportErrorCases::InvalidDimensions::message() const {
  return fmt::format("export dimensions {}x{} are invalid; each edge must be between 1 and {}", width, height,
                     max_edge);
}
std::string ExportErrorCases::TooLarge::message() const {
  return fmt::format("export image {}x{} exceeds the {}-byte raw RGBA limit", width, height, limit);
}
std::string ExportErrorCases::ByteLength::message() const {
  return fmt::format("export image has {} RGBA bytes; expected exactly {}", actual, expected);
}
std::string ExportErrorCases::UnapprovedRoot::message() const {
  // Uses the id's own formatter, which prints the bare decimal number.
  return fmt::format("project root {} is not approved", root);
}
std::string ExportErrorCases::Exists::message() const {
  return fmt::format("export destination {} already exists", base::quoted_path(path.native()));
}
std::string ExportErrorCases::Unusable::message() const {
  return fmt::format("export destination {} is unusable: {}", base::quoted_path(path.native()), detail);
}
std::string ExportErrorCases::Write::message() const {
  return fmt::format("export destination {} could not be written: {}", base::quoted_path(path.native()), detail);
}
std::string ExportErrorCases::Encode::message() const { return fmt::format("export encoding failed: {}", detail); }

}  // namespace florn::application::exports

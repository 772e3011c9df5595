/*
 * Builds the sentence a person reads for each refusal of the document store. Paths go through
 * `base::quoted_path`, while the detail text is appended last and as it came, so whoever raises
 * the error words it to follow a colon.
 */
#include "application/documents/document_store_error.hpp"

#include "base/text/format.hpp"
#include "base/text/quoted.hpp"

namespace florn::application::documents {

std::string DocumentStoreErrorCases::Missing::message() const {
  // `native()` hands over the path in its stored form, so a name that is not valid UTF-8 still
  // reaches the quoting step.
  return fmt::format("no document is at {}", base::quoted_path(path.native()));
}
std::string DocumentStoreErrorCases::Read::message() const {
  return fmt::format("the document at {} could not be read: {}", base::quoted_path(path.native()), detail);
}
std::string DocumentStoreErrorCases::Write::message() const {
  return fmt::format("the document at {} could not be written: {}", base::quoted_path(path.native()), detail);
}
std::string DocumentStoreErrorCases::Invalid::message() const {
  return fmt::format("the document at {} is not readable as one: {}", base::quoted_path(path.native()), detail);
}
std::string DocumentStoreErrorCases::Unsupported::message() const {
  return fmt::format("the document at {} cannot be opened by this build: {}", base::quoted_path(path.native()), detail);
}
std::string DocumentStoreErrorCases::Unusable::message() const {
  return fmt::format("{} is not a usable place for a document: {}", base::quoted_path(path.native()), detail);
}
// The text is fixed because the variant has no fields; the refused place has to come from the
// caller's own context.
std::string DocumentStoreErrorCases::Unavailable::message() const { return "that document is not available"; }

}  // namespace florn::application::documents

#include "application/documents/document_store_error.hpp"

#include <fmt/format.h>

#include "base/text/quoted.hpp"

namespace florn::application::documents {

namespace {

std::string quoted(const std::filesystem::path& path) { return base::quoted_path(path.native()); }

}  // namespace

std::string DocumentStoreErrorCases::Missing::message() const {
  return fmt::format("no document is at {}", quoted(path));
}
std::string DocumentStoreErrorCases::Read::message() const {
  return fmt::format("the document at {} could not be read: {}", quoted(path), detail);
}
std::string DocumentStoreErrorCases::Write::message() const {
  return fmt::format("the document at {} could not be written: {}", quoted(path), detail);
}
std::string DocumentStoreErrorCases::Invalid::message() const {
  return fmt::format("the document at {} is not readable as one: {}", quoted(path), detail);
}
std::string DocumentStoreErrorCases::Unsupported::message() const {
  return fmt::format("the document at {} cannot be opened by this build: {}", quoted(path), detail);
}
std::string DocumentStoreErrorCases::Unusable::message() const {
  return fmt::format("{} is not a usable place for a document: {}", quoted(path), detail);
}
std::string DocumentStoreErrorCases::Unavailable::message() const { return "that document is not available"; }

}  // namespace florn::application::documents

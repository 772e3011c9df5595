/*
 * Pins the wording of the document store's refusals through one table that covers every variant,
 * then reads each message in two ways. A changed word or quoting rule fails here.
 */
#include "application/documents/document_store_error.hpp"

#include <gtest/gtest.h>

namespace florn::application::documents {
namespace FLORN_UNIT {

TEST(DocumentStoreError, MessagesQuoteTheirPaths) {
  const std::filesystem::path p = "/tmp/p.florn";
  const struct {
    DocumentStoreError error;
    std::string_view message;
  } cases[] = {
      {DocumentStoreError::Missing{p}, R"(no document is at "/tmp/p.florn")"},
      {DocumentStoreError::Read{p, "d"}, R"(the document at "/tmp/p.florn" could not be read: d)"},
      {DocumentStoreError::Write{p, "d"}, R"(the document at "/tmp/p.florn" could not be written: d)"},
      {DocumentStoreError::Invalid{p, "d"}, R"(the document at "/tmp/p.florn" is not readable as one: d)"},
      {DocumentStoreError::Unsupported{p, "d"}, R"(the document at "/tmp/p.florn" cannot be opened by this build: d)"},
      {DocumentStoreError::Unusable{"/tmp/a\"b.florn", "d"},
       R"("/tmp/a\"b.florn" is not a usable place for a document: d)"},
      {DocumentStoreError::Unusable{"/tmp/\x01\xff\n.florn", "d"},
       R"("/tmp/\u{1}\xFF\n.florn" is not a usable place for a document: d)"},
      {DocumentStoreError::Unavailable{}, "that document is not available"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(c.error.message(), c.message);
    // Formatting the error itself must agree with `message()`.
    EXPECT_EQ(fmt::format("{}", c.error), c.message);
  }
}

}  // namespace
}  // namespace florn::application::documents

/*
 * Tests both directions of the error frame: the exact text written, the looser forms the reader
 * accepts, and the texts it must refuse. The first test joins the two by reading back what was
 * written, and the others feed the reader texts by hand.
 */
#include "infrastructure/raster/error_frame.hpp"

#include <gtest/gtest.h>

namespace florn::infrastructure::raster_worker {
namespace FLORN_UNIT {

using application::images::DecodeResource;
using application::images::ImageDecodeError;

TEST(ErrorFrame, WritesCompactJsonInDeclarationOrder) {
  const std::vector<std::pair<ImageDecodeError, std::string>> cases = {
      {ImageDecodeError::unsupported("animated WebP is not supported"),
       R"({"Unsupported":{"reason":"animated WebP is not supported"}})"},
      {ImageDecodeError::invalid("say \"hi\"\\ now\nthen\ttab\x01 é"),
       "{\"Invalid\":{\"reason\":\"say \\\"hi\\\"\\\\ now\\nthen\\ttab\\u0001 é\"}}"},
      {ImageDecodeError::invalid("\b\f\r\x1f"), R"({"Invalid":{"reason":"\b\f\r\u001f"}})"},
      {ImageDecodeError::limit(DecodeResource::Width, 8192, 9000),
       R"({"Limit":{"resource":"Width","limit":8192,"actual":9000}})"},
      {ImageDecodeError::limit(DecodeResource::DecodedBytes, 0, 18446744073709551615u),
       R"({"Limit":{"resource":"DecodedBytes","limit":0,"actual":18446744073709551615}})"},
  };
  for (const auto& [error, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(error_frame_json(error), text);
    EXPECT_EQ(read_error_frame_json(text), error) << "reads back";
  }
}

TEST(ErrorFrame, ReadsEveryFormTheRulesAllow) {
  const auto width = ImageDecodeError::limit(DecodeResource::Width, 8192, 9000);
  // The first four texts differ in member order, white space, array form, a resource given as an
  // object, and unknown fields both plain and nested, yet give the same error.
  const std::vector<std::pair<std::string, ImageDecodeError>> cases = {
      {R"({"Limit":{"actual":9000,"resource":"Width","limit":8192,"extra":true}})", width},
      {R"( {"Limit" : {"resource":{"Width":null},"limit":8192,"actual":9000}} )", width},
      {R"({"Limit":["Width",8192,9000]})", width},
      {R"({"Limit":{"resource":"Width","skip":{"deep":[1,{"x":null}]},"limit":8192,"actual":9000}})", width},
      {R"({"Invalid":["x"]})", ImageDecodeError::invalid("x")},
      {R"({"Unsupported":{"reason":"a\u00e9\n"}})", ImageDecodeError::unsupported("a\xc3\xa9\n")},
      {R"({"Limit":{"resource":"DecodeTime","limit":2000,"actual":2001}})",
       ImageDecodeError::limit(DecodeResource::DecodeTime, 2000, 2001)},
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    const auto read = read_error_frame_json(text);
    // An assertion that stops here, because the next line dereferences the result.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, error);
  }
}

TEST(ErrorFrame, RefusesEverythingElse) {
  // The numbers probe the edges of an unsigned 64-bit integer: -1, 1.0 and 18446744073709551616,
  // one past the largest. Names are matched by case, so "invalid" and "width" fail. Repeats are
  // refused at both levels, as a second "Invalid" member and as a second "reason". In the array
  // form the length must fit exactly: two reasons, none, or a limit without its actual value are
  // all refused.
  const std::vector<std::string> cases = {
      "",
      "null",
      R"({})",
      R"({"Bogus":{}})",
      R"({"Invalid":{"reason":"a"},"Invalid":{"reason":"b"}})",
      R"({"Invalid":{"reason":"a"}} x)",
      R"({"Invalid":{"reason":"a"})",
      R"({"Invalid":{}})",
      R"({"Invalid":{"reason":null}})",
      R"({"Invalid":{"reason":1}})",
      R"({"Invalid":{"reason":"a","reason":"b"}})",
      R"({"Invalid":["a","b"]})",
      R"({"Invalid":[]})",
      R"({"Invalid":"a"})",
      R"({"invalid":{"reason":"a"}})",
      R"({"Limit":{"resource":"Width","limit":-1,"actual":1}})",
      R"({"Limit":{"resource":"Width","limit":1.0,"actual":1}})",
      R"({"Limit":{"resource":"Width","limit":1,"actual":18446744073709551616}})",
      R"({"Limit":{"resource":"width","limit":1,"actual":1}})",
      R"({"Limit":{"resource":{"Width":1},"limit":1,"actual":1}})",
      R"({"Limit":{"resource":{},"limit":1,"actual":1}})",
      R"({"Limit":{"resource":{"Width":null,"Height":null},"limit":1,"actual":1}})",
      R"({"Limit":{"resource":0,"limit":1,"actual":1}})",
      R"({"Limit":{"resource":"Width","limit":1}})",
      R"({"Limit":["Width",1]})",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    // Refusal is an empty result with no message, so the texts need no expected reason beside
    // them.
    EXPECT_EQ(read_error_frame_json(text), std::nullopt);
  }
}

}  // namespace
}  // namespace florn::infrastructure::raster_worker

/*
 * Writes a decode error as an object with one member named after its kind. The outer function
 * opens and closes the object, and a visitor over the error's variant writes the key and the
 * nested fields in between.
 */
#include "infrastructure/raster/error_frame.hpp"

#include <variant>

#include "base/json/writer.hpp"

namespace florn::infrastructure::raster_worker {

using application::images::ImageDecodeError;

namespace {

// Must be called with an object open in the writer, since each overload starts with a key. Holds a
// reference, so the writer has to outlive it.
struct WriteKind {
  json::Writer& out;
  void operator()(const ImageDecodeError::Unsupported& e) const { reason("Unsupported", e.reason); }
  void operator()(const ImageDecodeError::Invalid& e) const { reason("Invalid", e.reason); }
  void operator()(const ImageDecodeError::Limit& e) const {
    out.key("Limit");
    out.begin_object();
    out.key("resource");
    out.string(application::images::wire_name(e.resource));
    out.key("limit");
    out.unsigned_integer(e.limit);
    out.key("actual");
    out.unsigned_integer(e.actual);
    out.end_object();
  }
  void reason(std::string_view kind, const std::string& text) const {
    out.key(kind);
    out.begin_object();
    out.key("reason");
    out.string(text);
    out.end_object();
  }
};

}  // namespace

std::string error_frame_json(const ImageDecodeError& error) {
  json::Writer out;
  out.begin_object();
  std::visit(WriteKind{out}, error.variant());
  out.end_object();
  return out.take();
}

}  // namespace florn::infrastructure::raster_worker

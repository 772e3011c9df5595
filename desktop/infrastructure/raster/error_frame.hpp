#pragma once
// The JSON of the worker's error frame: an object with one member named
// after the refusal's kind ("Unsupported", "Invalid", "Limit") whose value
// holds the kind's fields. The worker writes it compact; the client reads it
// back strictly and takes nothing it cannot read in full.

#include <optional>
#include <string>
#include <string_view>

#include "application/raster/image_decode_error.hpp"

namespace florn::infrastructure::raster_worker {

// {"Invalid":{"reason":"..."}}, {"Limit":{"resource":"Width","limit":8192,"actual":9000}}.
std::string error_frame_json(const application::images::ImageDecodeError& error);

// The refusal the text describes, or none when the text is not exactly one
// such value (surrounding white space allowed). Fields may come in any
// order or as an array in declaration order; unknown fields are skipped; a
// repeated or missing field, an unknown kind or resource, or a limit that is
// not a non-negative 64-bit integer makes the text unreadable.
std::optional<application::images::ImageDecodeError> read_error_frame_json(std::string_view text);

}  // namespace florn::infrastructure::raster_worker

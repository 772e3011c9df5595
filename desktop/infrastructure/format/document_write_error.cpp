#include "infrastructure/format/document_write_error.hpp"

#include <utility>

#include <fmt/format.h>

namespace florn::infrastructure::format {

std::string DocumentWriteError::message() const {
  switch (kind) {
    case Kind::IndexesDisagree:
      return "node lookup and ordered index disagree";
    case Kind::UnknownPayloadNotObject:
      return "unknown node payload must be an object";
    case Kind::WithoutWriter:
      return fmt::format("{} cannot be written by this build", record);
  }
  std::unreachable();
}

}  // namespace florn::infrastructure::format

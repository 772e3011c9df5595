/*
 * Maps each kind of write error to a fixed sentence, which the tests compare word for word.
 */
#include "infrastructure/format/document_write_error.hpp"

#include <utility>

namespace florn::infrastructure::format {

std::string DocumentWriteError::message() const {
  switch (kind) {
    case Kind::IndexesDisagree:
      return "node lookup and ordered index disagree";
    case Kind::UnknownPayloadNotObject:
      return "unknown node payload must be an object";
  }
  // Getting here is undefined behaviour, so a new `Kind` needs its own case above.
  std::unreachable();
}

}  // namespace florn::infrastructure::format

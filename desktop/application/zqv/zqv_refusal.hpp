#pragma once
// `ZqvRefusal`: the outside-tool importer's refusal, one text saying why.

#include <string>

namespace florn::application::zqv {

struct ZqvRefusal {
  std::string text;

  std::string message() const;
  bool operator==(const ZqvRefusal&) const = default;
};

}  // namespace florn::application::zqv

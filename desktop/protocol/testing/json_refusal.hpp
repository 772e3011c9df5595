#pragma once
// Test helper of the JSON body tests: a reader's result as "read" or its
// refusal's whole message.

#include <string>

#include "base/error/error.hpp"
#include "base/json/error.hpp"

namespace florn::protocol {

template <typename T>
std::string refusal(const base::Result<T, json::Error>& read) {
  return read ? std::string("read") : read.error().message();
}

}  // namespace florn::protocol

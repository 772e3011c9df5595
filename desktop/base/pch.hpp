#pragma once
// Precompiled header: the standard library and fmt pieces nearly every unit
// of the project includes. Nothing of our own goes here.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

/*
 * Each case is a plain struct with its own data and message, and Variant gathers them for the
 * shared error base. A new case needs its struct, its message and a place in Variant.
 */
#pragma once
// `RecoveryError`: the refusals of the recovery journal. States are named by
// their session's `RecoveryId`.

#include <string>
#include <variant>

#include "application/recovery/recovery_id.hpp"
#include "base/error/error_family.hpp"

namespace florn::application::recovery {

// The defaulted comparisons go member by member, so two Read values with the same id but different
// details are unequal.
struct RecoveryErrorCases {
  struct Missing {
    RecoveryId id;
    std::string message() const;
    bool operator==(const Missing&) const = default;
  };
  struct Read {
    RecoveryId id;
    std::string detail;
    std::string message() const;
    bool operator==(const Read&) const = default;
  };
  struct Invalid {
    RecoveryId id;
    std::string detail;
    std::string message() const;
    bool operator==(const Invalid&) const = default;
  };
  struct Write {
    std::string detail;
    std::string message() const;
    bool operator==(const Write&) const = default;
  };
  struct List {
    std::string detail;
    std::string message() const;
    bool operator==(const List&) const = default;
  };
  using Variant = std::variant<Missing, Read, Invalid, Write, List>;
};

class RecoveryError : public base::ErrorVariant<RecoveryErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

}  // namespace florn::application::recovery

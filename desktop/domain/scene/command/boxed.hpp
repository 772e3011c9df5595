#pragma once
// `Boxed<T>`: a value kept behind its own allocation, so that a command or
// history entry stays small whatever the size of the records it carries.
// Copies copy the value; moves hand the allocation over. Equality compares
// the values.

#include <concepts>
#include <memory>
#include <utility>

namespace florn::domain::command {

template <typename T>
class Boxed {
 public:
  Boxed(T value)  // NOLINT(google-explicit-constructor): reads as the value it holds
      : ptr_(std::make_unique<T>(std::move(value))) {}
  Boxed(const Boxed& other) : ptr_(std::make_unique<T>(*other.ptr_)) {}
  Boxed& operator=(const Boxed& other) {
    if (this != &other) ptr_ = std::make_unique<T>(*other.ptr_);
    return *this;
  }
  // A moved-from box may only be assigned to or destroyed.
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(Boxed&&) noexcept = default;
  ~Boxed() = default;

  [[nodiscard]] const T& operator*() const { return *ptr_; }
  [[nodiscard]] T& operator*() { return *ptr_; }
  [[nodiscard]] const T* operator->() const { return ptr_.get(); }
  [[nodiscard]] T* operator->() { return ptr_.get(); }

  friend bool operator==(const Boxed& a, const Boxed& b)
    requires std::equality_comparable<T>
  {
    return *a.ptr_ == *b.ptr_;
  }

 private:
  std::unique_ptr<T> ptr_;
};

}  // namespace florn::domain::command

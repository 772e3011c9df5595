#pragma once
// `Shared<T>`: a reference-counted, copy-on-write value. Copies share one
// immutable object; `make_mut` gives write access, copying the object first
// when anyone else still holds it. Copies may be handed to other threads
// freely: shared objects are only ever read.

#include <atomic>
#include <concepts>
#include <memory>
#include <utility>

namespace florn::base {

template <typename T>
class Shared {
 public:
  // A shared default-constructed T.
  Shared() : ptr_(std::make_shared<T>()) {}
  explicit Shared(T value) : ptr_(std::make_shared<T>(std::move(value))) {}
  // Builds the T in place from `args`.
  template <typename... Args>
  explicit Shared(std::in_place_t, Args&&... args)
      : ptr_(std::make_shared<T>(std::forward<Args>(args)...)) {}
  // A moved-from holder may only be assigned to or destroyed.

  const T& operator*() const { return *ptr_; }
  const T* operator->() const { return ptr_.get(); }
  const T& get() const { return *ptr_; }
  // Whether this is the only holder, so writing would not copy.
  bool is_unique() const { return ptr_.use_count() == 1; }

  // Write access to this holder's own object. When others share it, it is
  // copied first and they keep the old one; references obtained before from
  // this holder then refer to the old object.
  T& make_mut() {
    // libstdc++ reads the count with a relaxed load. Another holder on another
    // thread may have dropped its copy just before; its reads of the object
    // happen before its release decrement, and the acquire fence after our
    // load of that decremented count orders our writes after those reads.
    // No one can add a holder meanwhile: only we hold it, and no weak
    // pointers are ever made.
    if (ptr_.use_count() == 1) {
      std::atomic_thread_fence(std::memory_order_acquire);
    } else {
      ptr_ = std::make_shared<T>(*ptr_);
    }
    // Every object is created as a non-const T, so writing through it is
    // well defined.
    return const_cast<T&>(*ptr_);
  }

  // Whether both hold the very same object (not merely equal values).
  friend bool same_object(const Shared& a, const Shared& b) { return a.ptr_ == b.ptr_; }
  // Equal values, whether shared or not. The values are always compared, so
  // a value that is not equal to itself (one holding a NaN) is not equal to
  // itself here either; a caller that only asks whether two holders share an
  // object calls `same_object`.
  friend bool operator==(const Shared& a, const Shared& b)
    requires std::equality_comparable<T>
  {
    return *a.ptr_ == *b.ptr_;
  }

 private:
  std::shared_ptr<const T> ptr_;
};

template <typename T, typename... Args>
Shared<T> make_shared_value(Args&&... args) {
  return Shared<T>(std::in_place, std::forward<Args>(args)...);
}

}  // namespace florn::base

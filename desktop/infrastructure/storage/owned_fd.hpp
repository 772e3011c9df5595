#pragma once
// `OwnedFd`: one open file descriptor, closed when its owner goes away.
// Failures to close are ignored: nothing is left to do about them.

#include <utility>

namespace florn::infrastructure::storage {

class OwnedFd {
 public:
  OwnedFd() = default;
  // Takes `fd` (-1 for none).
  explicit OwnedFd(int fd) : fd_(fd) {}
  OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  // Closes the descriptor now.
  void reset();
  // Gives the descriptor up to the caller, who closes it.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

}  // namespace florn::infrastructure::storage

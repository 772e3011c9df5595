#pragma once
// Tests only: a posting end of the window's event queue without a loop, so
// worker bodies post into memory and tests take the events back in order;
// a control request posted to the window with its answer and refusal text;
// a private folder per test; and a PNG decoder that runs in the process.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include <gtest/gtest.h>

#include "application/raster/pure_png_decoder.hpp"
#include "base/channel/channel.hpp"
#include "base/text/format.hpp"
#include "editor/events/user_event.hpp"
#include "editor/events/operation_context.hpp"
#include "protocol/control/control_claim.hpp"

namespace florn::renderer::window::testing {

class PostedEvents {
 public:
  PostedEvents() : queue_(std::make_shared<shell::UserQueue<UserEvent>>()) { queue_->wake = [] {}; }

  [[nodiscard]] EventProxy proxy() const { return EventProxy{queue_}; }
  // Later sends come back to their senders, as after the loop ended.
  void end() {
    const std::lock_guard lock(queue_->mutex);
    queue_->ended = true;
  }
  [[nodiscard]] std::size_t size() const {
    const std::lock_guard lock(queue_->mutex);
    return queue_->events.size();
  }
  // The oldest event, waiting up to a minute for one.
  [[nodiscard]] std::optional<UserEvent> next() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < give_up) {
      {
        const std::lock_guard lock(queue_->mutex);
        if (!queue_->events.empty()) {
          UserEvent event = std::move(queue_->events.front());
          queue_->events.pop_front();
          return event;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
  }

 private:
  std::shared_ptr<shell::UserQueue<UserEvent>> queue_;
};

// A control request handed to the window: where its answer arrives and
// its claim.
struct Asked {
  base::Receiver<protocol::ControlOutcome> answer;
  SharedClaim claim;
};

// The answer, if it has come.
inline std::optional<protocol::ControlOutcome> take(Asked& asked) {
  auto answered = asked.answer.try_recv();
  if (!answered) return std::nullopt;
  return std::move(*answered);
}
inline std::optional<protocol::ControlOutcome> take(Asked&& asked) { return take(asked); }

inline const protocol::Reply* reply_of(const std::optional<protocol::ControlOutcome>& outcome) {
  if (!outcome) return nullptr;
  return std::visit([](const auto& o) { return &o.reply; }, outcome->value);
}

// The shot the outcome answers; an empty one for no answer or another reply.
inline const protocol::Reply::Shot& shot_of(const std::optional<protocol::ControlOutcome>& outcome) {
  static const protocol::Reply::Shot none;
  const protocol::Reply* reply = reply_of(outcome);
  if (reply == nullptr) return none;
  const auto* shot = std::get_if<protocol::Reply::Shot>(&reply->value);
  return shot != nullptr ? *shot : none;
}

// The refusal's text, "<no answer>" or "<not a refusal>".
inline std::string refusal(const std::optional<protocol::ControlOutcome>& outcome) {
  const protocol::Reply* reply = reply_of(outcome);
  if (reply == nullptr) return "<no answer>";
  const auto* refused = std::get_if<protocol::Reply::Refused>(&reply->value);
  return refused != nullptr ? refused->message : "<not a refusal>";
}

// A fresh folder named after the running test, removed at the end.
class TestFolder {
 public:
  TestFolder()
      : path_(std::filesystem::temp_directory_path() /
              fmt::format("florn-workers-{}-{}", ::getpid(),
                          ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  // Never throws: a detached worker (an image decode is not waited for)
  // may still be letting go of a folder inside while this one goes.
  ~TestFolder() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      std::error_code failed;
      std::filesystem::remove_all(path_, failed);
      if (!failed) return;
    }
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Decodes PNG in the test's own process, without the raster worker.
class PureDecoder final : public application::images::PngDecoder {
 public:
  std::string debug_description() const override { return "PureDecoder"; }
  std::expected<application::images::DecodedImage, application::images::ImageDecodeError> decode(
      std::span<const std::uint8_t> bytes) const override {
    return application::png_decode::PurePngDecoder{}.decode(bytes);
  }
  std::expected<application::images::DecodedImage, application::images::ImageDecodeError> decode_named(
      std::span<const std::uint8_t> bytes, std::string_view) const override {
    return decode(bytes);
  }
};

}  // namespace florn::renderer::window::testing

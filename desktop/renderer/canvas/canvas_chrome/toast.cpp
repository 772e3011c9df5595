/*
 * Keeps three texts in step: the timed toast, one ordinary notice held behind a refusal, and a
 * lasting warning that shows when no toast is up. There is no timer here: time comes in as `now`,
 * and a toast ends only when `expire` is called, directly or through `show`.
 */
#include "renderer/canvas/canvas_chrome/toast.hpp"

#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"

namespace florn::renderer::canvas_chrome {

namespace toast_detail {

// Rejects control characters, direction marks, line and paragraph separators, and the characters
// that embed, override or isolate text direction.
bool acceptable(char32_t c) {
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return false;
  if (c == 0x200E || c == 0x200F || c == 0x061C) return false;
  if (c >= 0x2028 && c <= 0x202E) return false;
  if (c >= 0x2066 && c <= 0x2069) return false;
  return true;
}

constexpr std::size_t max_chars = 256;
constexpr std::size_t max_name_chars = 200;

}  // namespace toast_detail

bool Toast::expire(Instant now) {
  if (!text_ || now < expires_at_) return false;
  if (held_text_) {
    text_ = std::move(*held_text_);
    held_text_.reset();
    // The held notice gets its full 5 seconds from this call, not from when the refusal was due to
    // end.
    expires_at_ = now + duration;
    refused_ = false;
    plain_ = held_plain_;
    return true;
  }
  text_.reset();
  return true;
}

void Toast::show(bool refused, std::string text, bool plain, Instant now) {
  // Expiring first keeps a refusal that has run out from holding back the new notice.
  expire(now);
  // Only one notice waits, so a later one replaces it. A new refusal is shown at once and drops
  // the waiting notice.
  if (!refused && text_ && refused_) {
    held_text_ = std::move(text);
    held_plain_ = plain;
    return;
  }
  held_text_.reset();
  text_ = std::move(text);
  expires_at_ = now + duration;
  refused_ = refused;
  plain_ = plain;
}

bool Toast::warn(std::string text) {
  if (warning_ == text) return false;
  warning_ = std::move(text);
  return true;
}

bool Toast::clear_warning() {
  if (!warning_) return false;
  warning_.reset();
  return true;
}

void Toast::imported(std::string_view name, std::uint64_t count, Instant now) {
  std::string kept;
  std::size_t chars = 0;
  for (std::size_t at = 0; at < name.size() && chars < toast_detail::max_name_chars;) {
    const base::DecodedChar c = base::decode_at(name, at);
    // Skipped characters do not count towards the 200.
    if (toast_detail::acceptable(c.value)) {
      kept.append(name.substr(at, c.length));
      ++chars;
    }
    at += c.length;
  }
  show(false, fmt::format("Imported {}: {} notes", kept, count), true, now);
}

bool Toast::validate(std::string_view text) {
  if (text.empty() || !base::is_valid_utf8(text)) return false;
  std::size_t chars = 0;
  for (std::size_t at = 0; at < text.size();) {
    const base::DecodedChar c = base::decode_at(text, at);
    if (!toast_detail::acceptable(c.value) || ++chars > toast_detail::max_chars) return false;
    at += c.length;
  }
  return true;
}

std::optional<std::string> Toast::display_text() const {
  if (!text_) return warning_;
  if (plain_) return *text_;
  return fmt::format("{}{}", refused_ ? "Refused: " : "Agent did: ", *text_);
}

}  // namespace florn::renderer::canvas_chrome

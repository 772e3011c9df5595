/*
 * Collects window events so that a reader gets the latest of each class and no repeats. `post`
 * merges into the pending list, `take` filters that list against what was last delivered, and
 * `vacate` blanks a pending event while holding its position. Post numbers come from a
 * process-wide counter, so a number from one outbox never matches a post in another.
 */
#include "protocol/control/outbox.hpp"

#include <algorithm>
#include <atomic>
#include <utility>

namespace florn::protocol {
namespace {

// Events of one class replace each other: every kind is its own class but
// a selection and its absence share one.
constexpr std::size_t kSelectionClass = 9;
// Ties the literal index to the variant, so reordering the alternatives breaks the build instead
// of merging the wrong classes.
static_assert(std::is_same_v<std::variant_alternative_t<kSelectionClass, Event::Variant>, Event::Selected>);

std::size_t event_class(const Event& event) {
  if (std::holds_alternative<Event::Deselected>(event.value)) return kSelectionClass;
  return event.value.index();
}

// Relaxed increments are enough because the numbers need to be unique and order no other memory.
// The first number is 1, which leaves 0 to mean "none".
std::atomic<std::uint64_t> posts{0};

std::vector<Event>::iterator find_class(std::vector<Event>& events, const Event& event) {
  const std::size_t wanted = event_class(event);
  return std::find_if(events.begin(), events.end(), [&](const Event& e) { return event_class(e) == wanted; });
}

}  // namespace

std::uint64_t Outbox::post(Event event) {
  const std::size_t kind = event_class(event);
  const std::uint64_t number = posts.fetch_add(1, std::memory_order_relaxed) + 1;
  last_post_[kind] = number;
  // Replacing in place keeps the order of first posting: "sel", "scene", then "desel" leaves
  // "desel", "scene".
  if (auto same = find_class(pending_, event); same != pending_.end()) {
    *same = std::move(event);
  } else {
    pending_.push_back(std::move(event));
  }
  return number;
}

bool Outbox::last_posted(const Event& like, std::uint64_t number) const {
  const std::size_t kind = event_class(like);
  // Zero is excluded because unused and cleared entries hold 0 and would otherwise match it.
  return number != 0 && last_post_[kind] == number;
}

void Outbox::vacate(const Event& like, std::uint64_t number) {
  if (!last_posted(like, number)) return;
  const auto same = find_class(pending_, like);
  // `take` leaves `last_post_` alone, so the last post of a class may already be delivered, with
  // nothing left to blank.
  if (same == pending_.end()) return;
  // Puts a default-constructed value of the same alternative in its place, which lets go of the
  // payload but keeps the class and position.
  same->value = std::visit([](const auto& held) { return Event::Variant{std::decay_t<decltype(held)>{}}; }, same->value);
  last_post_[event_class(like)] = 0;
}

std::vector<Event> Outbox::take() {
  std::vector<Event> taken = std::exchange(pending_, {});
  std::vector<Event> out;
  out.reserve(taken.size());
  for (Event& event : taken) {
    if (std::holds_alternative<Event::ThemeExport>(event.value)) {
      out.push_back(std::move(event));
      continue;
    }
    auto last = find_class(delivered_, event);
    // Relies on event equality, so a payload holding a NaN never matches and is delivered again.
    if (last != delivered_.end() && *last == event) continue;
    if (last != delivered_.end()) {
      *last = event;
    } else {
      delivered_.push_back(event);
    }
    out.push_back(std::move(event));
  }
  return out;
}

std::vector<Event> Outbox::release() && {
  // Nothing was delivered from this outbox, so `take` would drop nothing.
  if (!delivered_.empty()) return take();
  // Pending holds at most one event per class, so with no delivery to compare against there are no
  // repeats to filter.
  return std::exchange(pending_, {});
}

void Outbox::reset() {
  pending_.clear();
  delivered_.clear();
  last_post_.fill(0);
}

}  // namespace florn::protocol

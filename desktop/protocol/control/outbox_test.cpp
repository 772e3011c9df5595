/*
 * Tests the outbox's merging, repeat filtering, post numbers, vacating, releasing and resetting.
 * Most cases post a few events, take them and compare the verbs or the count, because `take` shows
 * both the order and what was dropped. Each test builds its own outboxes, while the post counter
 * is shared by the process, so numbers are compared with each other and never with fixed values.
 */
#include "protocol/control/outbox.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace florn::protocol {
namespace FLORN_UNIT {

// Reduces events to their verbs, so order and kind can be compared without spelling out payloads.
std::vector<std::string_view> verbs(const std::vector<Event>& events) {
  std::vector<std::string_view> out;
  for (const auto& event : events) out.push_back(event.verb());
  return out;
}

Event selected(std::string name) {
  Selection selection;
  selection.name = std::move(name);
  return Event{Event::Selected{base::Shared<Selection>(std::move(selection))}};
}

Event status(double cpu_ms) {
  Status record;
  record.cpu_ms = cpu_ms;
  return Event{Event::StatusChanged{base::Shared<Status>(record)}};
}

// Four posts in two classes leave two events. "desel" takes the first position from the selection,
// and scene 3 replaces scene 2 in the second.
TEST(Outbox, OneEventPerClassKeepsItsPlace) {
  Outbox outbox;
  outbox.post(selected("a"));
  outbox.post(Event{Event::SceneActivated{2}});
  outbox.post(Event{Event::Deselected{}});
  outbox.post(Event{Event::SceneActivated{3}});
  const auto taken = outbox.take();
  EXPECT_EQ(verbs(taken), (std::vector<std::string_view>{"desel", "scene"}));
  EXPECT_EQ(std::get<Event::SceneActivated>(taken[1].value).position, 3u);
  // Taking empties the pending list, so a second take with no post between has nothing to give.
  EXPECT_TRUE(outbox.take().empty());
}

TEST(Outbox, RepeatsOfTheLastDeliveredAreDropped) {
  Outbox outbox;
  outbox.post(status(1.5));
  EXPECT_EQ(outbox.take().size(), 1u);
  outbox.post(status(1.5));
  EXPECT_TRUE(outbox.take().empty());
  // The comparison is with the last delivered value, 1.5, so 2.0 passes and becomes the new value
  // to compare with.
  outbox.post(status(2.0));
  EXPECT_EQ(outbox.take().size(), 1u);

  // The selection class: a change of kind is a change.
  outbox.post(selected("a"));
  EXPECT_EQ(outbox.take().size(), 1u);
  outbox.post(Event{Event::Deselected{}});
  EXPECT_EQ(verbs(outbox.take()), (std::vector<std::string_view>{"desel"}));
  // The delivered selection was overwritten by the "desel" above, so this one is a repeat within
  // the shared class.
  outbox.post(Event{Event::Deselected{}});
  EXPECT_TRUE(outbox.take().empty());
}

TEST(Outbox, ThemePackagesAndNaNsAreDeliveredEveryTime) {
  Outbox outbox;
  const Event nan_status = status(std::numeric_limits<double>::quiet_NaN());
  // Several rounds are needed because the first delivery has nothing to be compared with; from the
  // second round on, an ordinary equal event would be dropped.
  for (int round = 0; round < 3; ++round) {
    outbox.post(Event{Event::ThemeExport{"{}"}});
    // The very same shared record: still never equal to itself.
    outbox.post(nan_status);
    EXPECT_EQ(verbs(outbox.take()), (std::vector<std::string_view>{"themepackage", "status"}));
  }
}

TEST(Outbox, SelectionPayloadsCompareFloatsByValue) {
  // Varies just the two float members, one plain and one optional, so a difference in the result
  // comes from how those compare.
  const auto with = [](float x, std::optional<float> opacity) {
    Selection selection;
    selection.x = x;
    selection.opacity = opacity;
    return Event{Event::Selected{base::Shared<Selection>(std::move(selection))}};
  };
  Outbox outbox;
  outbox.post(with(0.0F, 1.0F));
  EXPECT_EQ(outbox.take().size(), 1u);
  // -0 equals 0: the repeat is dropped.
  outbox.post(with(-0.0F, 1.0F));
  EXPECT_TRUE(outbox.take().empty());
  // An absent member differs from a present one; a NaN differs from itself.
  outbox.post(with(0.0F, std::nullopt));
  EXPECT_EQ(outbox.take().size(), 1u);
  // The very same payload holding a NaN is delivered again.
  const Event nan = with(0.0F, std::numeric_limits<float>::quiet_NaN());
  outbox.post(nan);
  EXPECT_EQ(outbox.take().size(), 1u);
  // Posts the same event object again, which shows that sharing a payload does not stand in for
  // comparing its values.
  outbox.post(nan);
  EXPECT_EQ(outbox.take().size(), 1u);
}

TEST(Outbox, APostStaysTheLastOfItsClassUntilAnotherOfItsClassOrAReset) {
  Outbox outbox;
  const Event scene{Event::SceneActivated{1}};
  // `first` and `second` belong to different classes, so the later scene post does not displace
  // the selection's number.
  const std::uint64_t first = outbox.post(selected("a"));
  const std::uint64_t second = outbox.post(scene);
  EXPECT_TRUE(outbox.last_posted(scene, second));
  // Taking delivers it, and it stays the last one posted.
  EXPECT_EQ(outbox.take().size(), 2u);
  // Delivery changes the pending and delivered lists but not the record of last posts.
  EXPECT_TRUE(outbox.last_posted(scene, second));
  EXPECT_FALSE(outbox.last_posted(scene, first));
  // Zero is never a valid post number, even for a class that has posts.
  EXPECT_FALSE(outbox.last_posted(scene, 0));
  // A selection and its absence share one class.
  EXPECT_TRUE(outbox.last_posted(selected("b"), first));
  (void)outbox.post(Event{Event::Deselected{}});
  // The "desel" post took over the class's number, so the selection's own number is stale while
  // the scene's still holds.
  EXPECT_FALSE(outbox.last_posted(selected("a"), first));
  EXPECT_TRUE(outbox.last_posted(scene, second));
  // Another outbox's post is never this one's.
  Outbox other;
  // Both outboxes draw from one counter, so the same event posted elsewhere gets a different
  // number.
  const std::uint64_t elsewhere = other.post(scene);
  EXPECT_NE(elsewhere, second);
  EXPECT_FALSE(outbox.last_posted(scene, elsewhere));
  outbox.reset();
  // `reset` zeroes the numbers, so a poster holding an old one sees that its event must be posted
  // again.
  EXPECT_FALSE(outbox.last_posted(scene, second));
}

// `count` rows, each at depth `depth`.
Event layers(std::uint8_t depth, std::size_t count) {
  std::vector<Layer> rows(count);
  for (Layer& row : rows) row.depth = depth;
  return Event{Event::Layers{base::Shared<std::vector<Layer>>(std::move(rows))}};
}

TEST(Outbox, AVacatedPostLetsGoOfItsEventAndKeepsItsPlace) {
  Outbox outbox;
  Event rows = layers(1, 3);
  const std::uint64_t posted = outbox.post(rows);
  (void)outbox.post(status(1));
  // Refers to the rows inside the local event, so its uniqueness tells whether the outbox still
  // holds a reference to them.
  auto& shared = std::get<Event::Layers>(rows.value).rows;
  EXPECT_FALSE(shared.is_unique());
  outbox.vacate(rows, posted);
  EXPECT_TRUE(shared.is_unique()) << "the outbox holds the rows no more";
  EXPECT_FALSE(outbox.last_posted(rows, posted)) << "posting them again is no repeat";
  for (Layer& row : shared.make_mut()) row.depth = 2;
  (void)outbox.post(rows);
  const std::vector<Event> taken = outbox.take();
  // The layers event was posted again after the status but still comes first, because the vacated
  // entry kept its position.
  EXPECT_EQ(verbs(taken), (std::vector<std::string_view>{rows.verb(), status(1).verb()}));
  EXPECT_EQ(taken.front(), layers(2, 3));

  // A post that is no longer the last of its class, or no longer pending,
  // is not the poster's to vacate.
  const std::uint64_t older = outbox.post(layers(3, 1));
  (void)outbox.post(layers(4, 1));
  // `older` was displaced by the second layers post, so this call must leave the pending
  // `layers(4, 1)` untouched, as the take below confirms.
  outbox.vacate(layers(3, 1), older);
  const std::uint64_t kept = outbox.post(status(2));
  EXPECT_EQ(outbox.take(), (std::vector<Event>{layers(4, 1), status(2)}));
  // The status is still the last of its class but has been delivered, so nothing is pending to
  // blank and its number must survive.
  outbox.vacate(status(2), kept);
  EXPECT_TRUE(outbox.last_posted(status(2), kept));
  EXPECT_TRUE(outbox.take().empty());
}

TEST(Outbox, ReleasingGivesWhatAFirstTakeWouldGive) {
  // Builds an equal outbox on each call, since `release` and `take` both use up the events they
  // are compared on.
  const auto filled = [] {
    Outbox outbox;
    outbox.post(selected("a"));
    outbox.post(Event{Event::SceneActivated{2}});
    outbox.post(Event{Event::Deselected{}});
    return outbox;
  };
  Outbox taken = filled();
  // Both sides hold "desel" and then scene 2, the selection having been replaced before either was
  // read.
  EXPECT_EQ(filled().release(), taken.take());
  // After a delivery it drops repeats of the delivered, as `take` does.
  Outbox delivered;
  delivered.post(status(1.5));
  (void)delivered.take();
  delivered.post(status(1.5));
  delivered.post(Event{Event::SceneActivated{4}});
  // The move is required because `release` is callable on an rvalue alone. The equal status is
  // filtered out, and the scene, never delivered before, remains.
  EXPECT_EQ(verbs(std::move(delivered).release()), (std::vector<std::string_view>{"scene"}));
}

TEST(Outbox, ResetForgetsWhatWasDelivered) {
  Outbox outbox;
  outbox.post(Event{Event::SceneActivated{1}});
  outbox.post(Event{Event::ToolChanged{Tool::Pen}});
  EXPECT_EQ(outbox.take().size(), 2u);
  // This pending event equals the delivered one, but `reset` discards it outright, which the empty
  // take below shows.
  outbox.post(Event{Event::SceneActivated{1}});
  outbox.reset();
  EXPECT_TRUE(outbox.take().empty());
  // Both events equal ones delivered before the reset, so getting two back proves that the
  // delivered list was cleared.
  outbox.post(Event{Event::SceneActivated{1}});
  outbox.post(Event{Event::ToolChanged{Tool::Pen}});
  EXPECT_EQ(outbox.take().size(), 2u);
}

}  // namespace
}  // namespace florn::protocol

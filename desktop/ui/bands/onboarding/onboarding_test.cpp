/*
 * Drives the `Onboarding` band with synthetic pointer and key events and checks the intents it
 * returns, its public fields and the texts in its scene. `Screen` holds one model, one band and
 * one shaper, and after a click or a save it rebuilds and lays out, so the next lookup by role
 * finds current bounds. A test that calls `band.key` or `band.pointer` directly has to call
 * `refresh` itself before it reads the scene.
 */
#include "ui/bands/onboarding/onboarding.hpp"

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui::onboarding {
namespace FLORN_UNIT {

using renderer::layout::Shaper;

// Indices start at 1, so `rows(2)` gives P1 and P2, both connectable and neither connected.
// `rows_known` is set even when `n` is 0, unlike in a default model.
OnboardingModel rows(std::size_t n) {
  OnboardingModel model;
  model.rows_known = true;
  for (std::size_t i = 0; i < n; ++i) model.providers.push_back({i + 1, fmt::format("P{}", i + 1), true, false, {}});
  return model;
}

std::string text_of(const Onboarding& band, const std::string& role) {
  const auto* text = payload_of<domain::Text>(band.surface.scene, role_id(role));
  return text == nullptr ? "<none>" : text->content();
}

struct Screen {
  // `refresh` uses `band` and `shaper`, which are declared below; it can run here because a
  // constructor body starts after all members are built.
  explicit Screen(OnboardingModel m) : model(std::move(m)) { refresh(); }
  void refresh() {
    band.rebuild(model, shaper);
    band.surface.layout(shaper);
  }
  // Bounds are read once, before the press, and both events land 2 units inside the top left
  // corner. A role without bounds makes `value()` throw, which fails the test. Only the release's
  // intents are returned.
  std::vector<Intent> click(const std::string& role) {
    const Rect r = band.surface.bounds_of(role_id(role)).value();
    band.pointer(PointerEvent::press(r.x + 2, r.y + 2));
    std::vector<Intent> out = band.pointer(PointerEvent::release(r.x + 2, r.y + 2));
    refresh();
    return out;
  }
  // Needs a key form already opened by a connect click; the whole text arrives as one typed event.
  std::vector<Intent> type_and_save(const std::string& key) {
    band.key(KeyEvent::typed(key));
    std::vector<Intent> out = band.key(KeyEvent::named(KeyName::Enter));
    refresh();
    return out;
  }

  OnboardingModel model;
  Onboarding band;
  Shaper shaper;
};

// One connect click serves all the cases, so the form has to stay open for provider 1 after a save
// as well as after a refusal.
TEST(Onboarding, KeysAreValidatedTrimmedAndNeverKept) {
  Screen screen(rows(1));
  ASSERT_EQ(screen.click("onboarding/provider/1/connect"), std::vector<Intent>{Intent::ConnectProvider{1}});
  const struct {
    std::string typed;
    std::optional<std::string> saved;
    std::string error;
  } cases[] = {{std::string(4096, 'k'), std::string(4096, 'k'), ""},
               {" sk-1 ", "sk-1", ""},
               {"", std::nullopt, std::string(kKeyInvalid)},
               {"   ", std::nullopt, std::string(kKeyInvalid)},
               {"sk 1", std::nullopt, std::string(kKeyInvalid)},
               {"sk\u00a01", std::nullopt, std::string(kKeyInvalid)}};
  for (const auto& c : cases) {
    // The trace names the length only: 4096, 6, 0 and so on.
    SCOPED_TRACE(c.typed.size());
    const std::vector<Intent> out = screen.type_and_save(c.typed);
    if (c.saved) {
      EXPECT_EQ(out, (std::vector<Intent>{Intent::SaveProviderKey{1, *c.saved}}));
    } else {
      EXPECT_TRUE(out.empty());
    }
    EXPECT_EQ(screen.band.error, c.error);
    // The session is emptied whether the key was handed on or refused, so the next case starts
    // from a blank field.
    EXPECT_EQ(screen.band.session.text(), "");
    EXPECT_EQ(text_of(screen.band, "onboarding/key/value"), "");
  }
  // Tabs and line breaks never reach the masked session; the check refuses
  // them all the same.
  std::string error;
  for (const std::string key : {"sk\n1", "sk\t1", "sk\r\n1", "\x7f"}) {
    EXPECT_FALSE(valid_key(key, error));
    EXPECT_EQ(error, kKeyInvalid);
  }
  // One byte over the limit gets a message of its own, while exactly 4096 bytes passed in the
  // first case above.
  EXPECT_FALSE(valid_key(std::string(4097, 'k'), error));
  EXPECT_EQ(error, kApiKeyTooLong);
  // The masked session refuses the 4097th byte as it is typed.
  screen.band.key(KeyEvent::typed(std::string(4097, 'k')));
  EXPECT_EQ(screen.band.error, kApiKeyTooLong);
}

TEST(Onboarding, TheFieldShowsAtMost64BulletsAndDescriptionsRedactTheKey) {
  Screen screen(rows(1));
  screen.click("onboarding/provider/1/connect");
  screen.band.key(KeyEvent::typed(std::string(70, 'x')));
  screen.refresh();
  std::string bullets;
  // A bullet takes three bytes in UTF-8, so the expected text is 192 bytes long for 64 bullets,
  // although 70 characters were typed.
  for (int i = 0; i < 64; ++i) bullets += "\u2022";
  EXPECT_EQ(text_of(screen.band, "onboarding/key/value"), bullets);
  for (const auto& [id, entry] : screen.band.surface.roles.entries()) {
    // Searching for four characters in a row also catches a partial leak of the typed key.
    EXPECT_EQ(entry.name.find("xxxx"), std::string::npos);
    EXPECT_FALSE(entry.tooltip && entry.tooltip->find("xxxx") != std::string::npos);
  }
  const std::string shown = describe(Intent::SaveProviderKey{3, "sk-secret"});
  EXPECT_EQ(shown.find("sk-secret"), std::string::npos);
  EXPECT_NE(shown.find("provider: 3"), std::string::npos);
}

TEST(Onboarding, ListHeightScrollAndOfflineStatus) {
  Screen five(rows(5));
  EXPECT_EQ(five.band.surface.bounds_of(role_id("onboarding/providers"))->height, 216.0F);
  const Rect list = *five.band.surface.bounds_of(role_id("onboarding/providers"));
  // A delta of 500 overshoots the end of the list; after the refresh the scroll stands at 96.
  five.band.pointer(PointerEvent::scroll(500, list.x + 10, list.y + 10));
  five.refresh();
  EXPECT_EQ(five.band.scroll, 96.0F);
  EXPECT_EQ(text_of(five.band, "onboarding/status"), "");
  EXPECT_EQ(text_of(five.band, "onboarding/key-terms"), kKeyTerms);

  Screen one(rows(1));
  EXPECT_EQ(one.band.surface.bounds_of(role_id("onboarding/providers"))->height, 56.0F);
  // A default model has no providers and `rows_known` false, which gives a list of no height and
  // the offline status.
  Screen none{OnboardingModel{}};
  EXPECT_EQ(none.band.surface.bounds_of(role_id("onboarding/providers"))->height, 0.0F);
  EXPECT_EQ(text_of(none.band, "onboarding/status"), kOffline);
}

TEST(Onboarding, RowStatesAndPages) {
  OnboardingModel model = rows(2);
  model.providers[0].connectable = false;
  model.providers[1].connected = true;
  Screen screen(model);
  EXPECT_EQ(text_of(screen.band, "onboarding/provider/1/state"), "unavailable");
  // A provider that can't be connected gets no button at all, while a connected one keeps its
  // button, which is clicked below.
  EXPECT_EQ(screen.band.surface.scene.node(role_id("onboarding/provider/1/connect")), nullptr);
  EXPECT_EQ(text_of(screen.band, "onboarding/provider/2/state"), "connected");
  screen.click("onboarding/provider/2/connect");
  screen.band.key(KeyEvent::typed("sk-typed"));
  // Continue with the form open drops the key and shows the plan page.
  EXPECT_TRUE(screen.click("onboarding/continue").empty());
  EXPECT_FALSE(screen.band.editing);
  EXPECT_EQ(screen.band.session.text(), "");
  EXPECT_EQ(text_of(screen.band, "onboarding/heading"), "Plan");
  // The same role serves both pages: the first click returned nothing and turned the page, the
  // second ends onboarding.
  EXPECT_EQ(screen.click("onboarding/continue"), std::vector<Intent>{Intent::FinishOnboarding{}});

  // A changed model closes an open form and drops its key.
  Screen other(rows(1));
  other.click("onboarding/provider/1/connect");
  other.band.key(KeyEvent::typed("sk"));
  // Only the status text differs, which is enough to make the models unequal.
  other.model.status = "changed";
  other.refresh();
  EXPECT_FALSE(other.band.editing);
  EXPECT_EQ(other.band.session.text(), "");
  EXPECT_EQ(other.click("onboarding/skip"), std::vector<Intent>{Intent::FinishOnboarding{}});
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui::onboarding

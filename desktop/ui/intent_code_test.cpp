/*
 * Checks that the intent list, the IntentCode values and the names returned by intent_name stay in
 * step. The first test expands the intent list into one value of each kind and compares positions
 * with codes, so it depends on the list and the enumeration sharing one order. The second pins the
 * exact spelling of a few names.
 */
#include "ui/intent_code.hpp"

#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "ui/intent.hpp"

namespace florn::ui {
namespace FLORN_UNIT {

// A value of kind `T`: its default, or a blur for an effect row.
template <typename T>
T sample() {
  // AddEffect gets an explicit effect here; the other kinds must be constructible from empty
  // braces.
  if constexpr (std::is_same_v<T, Intent::AddEffect>) {
    return T{domain::Effect{domain::Effect::LayerBlur{4.0F, true}}};
  } else {
    return T{};
  }
}

// One intent of every kind, in the list's order.
std::vector<Intent> one_of_each() {
// The macro body names out, so the vector has to be declared before the list is expanded.
#define FLORN_UI_INTENT_SAMPLE(name) out.emplace_back(sample<Intent::name>());
  std::vector<Intent> out;
  FLORN_UI_INTENT_KINDS(FLORN_UI_INTENT_SAMPLE, FLORN_UI_INTENT_SAMPLE)
#undef FLORN_UI_INTENT_SAMPLE
  return out;
}

TEST(IntentCode, EveryKindCarriesItsOwnCodeAndAUniqueName) {
  const std::vector<Intent> intents = one_of_each();
  // A size mismatch ends the test here, before positions are compared.
  ASSERT_EQ(intents.size(), kIntentCodeCount);
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < intents.size(); ++i) {
    const IntentCode code = intents[i].code();
    SCOPED_TRACE(intent_name(code));
    // The third intent in the list, at index 2, must have code 2.
    EXPECT_EQ(static_cast<std::size_t>(code), i);
    EXPECT_FALSE(intent_name(code).empty());
    // The set's insert reports false in second when an earlier kind already used the name.
    EXPECT_TRUE(names.insert(intent_name(code)).second);
  }
  EXPECT_EQ(Intent::kCodeOf<Intent::MenuKey>, IntentCode::MenuKey);
  EXPECT_EQ(Intent{Intent::SelectLayer{}}.code(), IntentCode::SelectLayer);
}

TEST(IntentCode, NamesAreTheOnesTheRefusalLogsCarry) {
  const struct {
    IntentCode code;
    std::string_view name;
  } cases[] = {
      {IntentCode::PlaceComponent, "PlaceComponent"},
      {IntentCode::AttachLibrary, "AttachLibrary"},
      {IntentCode::DetachLibrary, "DetachLibrary"},
      {IntentCode::OpenAttachLibrary, "OpenAttachLibrary"},
      {IntentCode::RenameSelection, "RenameSelection"},
      {IntentCode::SetTool, "SetTool"},
      {IntentCode::MenuKey, "MenuKey"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(intent_name(c.code), c.name);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui

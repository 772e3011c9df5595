/*
 * Looks up an intent's name in a table expanded from the enum's own list, so each code is its
 * index.
 */
#include "ui/intent_code.hpp"

#include <array>

namespace florn::ui {

namespace {

#define FLORN_UI_INTENT_NAME(name) std::string_view(#name),
constexpr std::array<std::string_view, kIntentCodeCount> kNames{
    FLORN_UI_INTENT_KINDS(FLORN_UI_INTENT_NAME, FLORN_UI_INTENT_NAME)};
#undef FLORN_UI_INTENT_NAME

}  // namespace

std::string_view intent_name(IntentCode code) { return kNames[static_cast<std::size_t>(code)]; }

}  // namespace florn::ui

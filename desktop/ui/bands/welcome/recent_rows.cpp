/*
 * Writes a millisecond count as UTC text with integer arithmetic alone, so the result depends on
 * neither time zone nor locale, and paints the state fill of the recent rows. The two functions
 * share no state.
 */
#include "ui/bands/welcome/recent_rows.hpp"

#include "base/text/format.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui::welcome {

namespace recent_detail {

// The largest time a date can be written for: 100 000 000 days.
constexpr std::uint64_t kLastWritable = 8640000000000000ULL;

struct CivilDate {
  std::int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
};

// Days since 1970-01-01 to a proleptic Gregorian date.
CivilDate civil_from_days(std::int64_t days) {
  // Moves day 0 from 1970-01-01 to 0000-03-01. With years that begin in March, the leap day is the
  // last day of its year and needs no special case below.
  days += 719468;
  // An era is 400 years or 146097 days. The subtraction makes the division round down for negative
  // days too. Day 0 gives 719468, era 4 and day_of_era 135080.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = static_cast<unsigned>(days - era * 146097);
  // Takes out the leap days before dividing by 365: (135080 - 92 + 3 - 0) / 365 = 369.
  const unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Months count from March as 0. Day of year 306 gives 10, which is January, day 1; January and
  // February belong to the next calendar year, so 369 + 1600 + 1 = 1970.
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;
  const unsigned day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  const unsigned month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
  return CivilDate{year, month, day};
}

}  // namespace recent_detail

std::string utc_timestamp(std::uint64_t milliseconds) {
  if (milliseconds > recent_detail::kLastWritable) return fmt::format("{} ms UTC", milliseconds);
  const std::uint64_t seconds = milliseconds / 1000;
  const std::uint64_t millis = milliseconds % 1000;
  const auto days = static_cast<std::int64_t>(seconds / 86400);
  const std::uint64_t in_day = seconds % 86400;
  const recent_detail::CivilDate date = recent_detail::civil_from_days(days);
  // Year 9999 stays "9999", while 10000 becomes "+010000".
  const std::string year = date.year < 10000 ? fmt::format("{:04}", date.year) : fmt::format("+{:06}", date.year);
  return fmt::format("{}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", year, date.month, date.day, in_day / 3600,
                     (in_day / 60) % 60, in_day % 60, millis);
}

void paint_recent_rows(WindowSurface& surface) {
  // Goes over the controls, so a row that `build_recents` left unregistered while busy is not
  // touched.
  for (const auto& [id, action] : surface.controls) {
    const domain::Node* node = surface.scene.node(id);
    const RoleEntry* entry = surface.roles.get(id);
    if (node == nullptr || entry == nullptr || !node->name.starts_with("welcome/recent/")) continue;
    const domain::Frame* frame = node->data.get_if<domain::Frame>();
    if (frame == nullptr) continue;
    std::vector<domain::Paint> fill;
    // Either pressed mark is enough, so a held row stays filled after the pointer has left it.
    if (entry->pressed || surface.pressed == id || entry->hovered || entry->focused) fill = {surface.palette.solid(Token::Muted)};
    // Writes to the scene only when the fill changes; repeated calls in the same state set
    // nothing.
    if (frame->fill != fill) (void)domain::set_fill(surface.scene, id, fill);
  }
}

}  // namespace florn::ui::welcome

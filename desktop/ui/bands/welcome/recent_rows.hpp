#pragma once
// Two small pieces of the welcome window's recent-projects list: the UTC
// time text of a recent project's last use, and the hover and focus fill of
// its rows.

#include <cstdint>
#include <string>

namespace florn::ui {
class WindowSurface;
}

namespace florn::ui::welcome {

// "1970-01-01T00:00:00.000Z" for 0; a year past 9999 as "+" and six digits;
// from 8640000000000001 on, the count followed by " ms UTC".
[[nodiscard]] std::string utc_timestamp(std::uint64_t milliseconds);

// Fills every clickable "welcome/recent/…" row while it is pressed (the
// pressed colour), else while hovered or focused (the hover colour), and
// clears its fill otherwise. Both colours are `muted` in either theme.
void paint_recent_rows(WindowSurface& surface);

}  // namespace florn::ui::welcome

#include "ui/widgets/tooltip.hpp"

#include <algorithm>

#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "ui/chrome_scene.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui {

namespace {

constexpr float kLine = 16.0F;
constexpr float kPad = 8.0F;

class Wrapper {
 public:
  Wrapper(float wrap, domain::layout::Measure& measure) : wrap_(wrap), measure_(measure) {}

  // The palette sets just the colour, so a fixed one serves for measuring; muted matters because
  // it changes the weight, which can change the width.
  float width_of(const std::string& text, bool muted) {
    return measure_.text(Tooltip::run_text(text, muted, Palette::light()), false, 0.0F).width;
  }

  void new_line() {
    y += kLine;
    x = kPad;
  }

  // A line feed starts a new line before the next piece, but the first piece continues at the
  // cursor. An empty piece adds no run and still takes a line, so two feeds in a row leave a blank
  // one.
  void lay(const std::string& text, bool muted) {
    std::size_t start = 0;
    bool first_piece = true;
    while (true) {
      const std::size_t feed = text.find('\n', start);
      if (!first_piece) new_line();
      first_piece = false;
      lay_piece(text.substr(start, feed == std::string::npos ? std::string::npos : feed - start), muted);
      if (feed == std::string::npos) break;
      start = feed + 1;
    }
  }

  std::vector<TooltipRun> runs;
  float x = kPad;
  float y = 4.0F;

 private:
  // Greedy wrapping: a pass adds the part that fits and keeps the rest for the next line. The loop
  // ends because a pass either shortens piece or moves to a fresh line, where at least one
  // character is cut off.
  void lay_piece(std::string piece, bool muted) {
    while (!piece.empty()) {
      const float space = wrap_ - (x - kPad);
      const float width = width_of(piece, muted);
      if (width <= space) {
        add(piece, width, muted);
        return;
      }
      // The longest prefix that fits, broken after its last white space.
      std::size_t fits = 0;
      std::size_t last_space_end = 0;
      for (std::size_t at = 0; at < piece.size();) {
        const base::DecodedChar c = base::decode_at(piece, at);
        const std::size_t next = at + c.length;
        if (width_of(piece.substr(0, next), muted) > space) break;
        fits = next;
        if (base::is_white_space(c.value)) last_space_end = next;
        at = next;
      }
      std::size_t cut = last_space_end > 0 ? last_space_end : fits;
      // Nothing fits: partway along a line the piece is tried again on a fresh one; at the line's
      // start one character is forced in, even past the width.
      if (cut == 0) {
        if (x > kPad) {
          new_line();
          continue;
        }
        cut = base::decode_at(piece, 0).length;  // one character per line at least
      }
      const std::string chunk = piece.substr(0, cut);
      add(chunk, width_of(chunk, muted), muted);
      piece = piece.substr(cut);
      if (!piece.empty()) new_line();
    }
  }

  void add(const std::string& text, float width, bool muted) {
    runs.push_back(TooltipRun{text, x, y, width, muted});
    x += width;
  }

  float wrap_;
  domain::layout::Measure& measure_;
};

}  // namespace

Target Target::make(std::string role, std::string text, Rect anchor) {
  const NodeId id = role_id(role);
  return Target{std::move(role), std::move(text), std::nullopt, id, anchor};
}

domain::Text Tooltip::run_text(const std::string& text, bool muted, const Palette& palette) {
  return domain::Text::styled(chrome_span(text, "Inter", 12.0F, palette.rgba(Token::PrimaryForeground, muted ? 0.6F : 1.0F),
                                          muted ? domain::FontWeight::Regular : domain::FontWeight::Medium));
}

Tooltip Tooltip::layout(const std::string& text, const std::optional<std::string>& detail, const Rect& anchor,
                        float window_width, float window_height, domain::layout::Measure& measure) {
  // A window 200 wide gives a box limit of 184 and a wrap of 168; a window of 20 gives 16 and 0.
  const float box_limit = std::clamp(window_width - 16.0F, 16.0F, 320.0F);
  const float wrap = std::max(box_limit - 16.0F, 0.0F);
  Wrapper wrapper(wrap, measure);
  wrapper.lay(text, false);
  if (detail && !detail->empty()) {
    // The detail goes on the same line, one kPad after the last run, if it fits there whole; else
    // it starts a new line.
    const float after = wrapper.runs.empty() ? kPad : wrapper.runs.back().x + wrapper.runs.back().width + kPad;
    if (wrapper.width_of(*detail, true) <= wrap - (after - kPad)) {
      wrapper.x = after;
    } else {
      wrapper.new_line();
    }
    wrapper.lay(*detail, true);
  }
  Tooltip tooltip;
  float right = 0.0F;
  for (const TooltipRun& run : wrapper.runs) right = std::max(right, run.x + run.width + kPad);
  tooltip.runs = std::move(wrapper.runs);
  tooltip.width = std::min(std::max(right, 16.0F), box_limit);
  tooltip.height = wrapper.y + 20.0F;
  tooltip.x = anchor.x + (anchor.width - tooltip.width) / 2.0F;
  tooltip.y = anchor.y + anchor.height + 4.0F;
  // A box that would pass the window's bottom goes above the anchor, with the same gap of 4.
  if (window_height < tooltip.height + anchor.y + anchor.height + 4.0F) tooltip.y = anchor.y - 4.0F - tooltip.height;
  // std::clamp needs its low bound no higher than its high one, so in a window too small for the
  // box the high bound is raised to 8.
  tooltip.x = std::clamp(tooltip.x, 8.0F, std::max(window_width - tooltip.width - 8.0F, 8.0F));
  tooltip.y = std::clamp(tooltip.y, 8.0F, std::max(window_height - tooltip.height - 8.0F, 8.0F));
  return tooltip;
}

domain::Scene Tooltip::scene(const Tooltip& tooltip, const Palette& palette) {
  domain::Scene scene = new_chrome_scene("Tooltip", kTooltipSeed);
  Roles roles;
  Builder builder(scene, roles, palette);
  // The frame's auto layout is removed, so that the runs stay at the positions Tooltip::layout
  // gave them.
  const NodeId ground = builder.frame(scene.root(), "tooltip/ground", domain::LayoutDirection::Horizontal,
                                      tooltip.width, tooltip.height, 0.0F);
  (void)domain::set_auto_layout(scene, ground, std::nullopt);
  (void)domain::set_fill(scene, ground, {palette.solid(Token::Primary)});
  for (std::size_t i = 0; i < tooltip.runs.size(); ++i) {
    const TooltipRun& run = tooltip.runs[i];
    domain::Text text = run_text(run.text, run.muted, palette);
    text.resize = domain::TextResize::Fixed;
    text.size = base::Vec2{run.width, kLine};
    const NodeId id = builder.insert(ground, fmt::format("tooltip/run/{}", i), domain::NodeData{std::move(text)});
    move_node(scene, id, run.x, run.y);
    hold_text_box(scene, id, run.width, kLine);
  }
  return scene;
}

}  // namespace florn::ui

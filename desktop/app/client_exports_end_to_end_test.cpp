// What a client builds through the SDK client is what every export shows:
// a pricing page of three instances of a shadowed card, a rounded picture
// and a dashed divider, exported to PNG, PDF and HTML and read back by
// libpng, poppler and headless Chromium; and the tools' answers a client
// plans by (refusals by name, one limit on every road, read-backs that say
// where a node is drawn); a playing screen shown whole on the canvas
// between the panels, clicked where the client sees it, and a screen that
// slides in over it seen only inside its place; the cards a scroller
// brings in listed by no diagnostic; and an instance nested in another
// drawn in the window as in every export.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/testing/live_editor.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "base/json/text_reader.hpp"
#include "base/text/format.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using namespace florn::app::testing;
using application::images::DecodedImage;

// One tool call of a client's session: its JSON arguments, and the text a
// refusal of it (the editor still busy starting) is repeated on.
struct Call {
  std::string tool;
  std::string args;
};

// What the client read back from one call.
struct Answer {
  std::string tool;
  bool refused = true;
  std::string text;
  [[nodiscard]] json::Value value() const {
    auto parsed = json::parse(text);
    return parsed ? std::move(*parsed) : json::Value::null();
  }
  // The string member at `path` ("handle", "scenes.1.handle"); empty when
  // there is none.
  [[nodiscard]] std::string at(const std::string& path) const {
    json::Value value = this->value();
    const json::Value* here = &value;
    std::size_t from = 0;
    while (here != nullptr && from <= path.size()) {
      const std::size_t dot = std::min(path.find('.', from), path.size());
      const std::string step = path.substr(from, dot - from);
      if (here->kind() == json::Value::Kind::Array) {
        const std::size_t index = std::stoul(step);
        here = index < here->as_array().size() ? &here->as_array()[index] : nullptr;
      } else if (here->kind() == json::Value::Kind::Object) {
        here = here->find(step);
      } else {
        here = nullptr;
      }
      from = dot + 1;
    }
    return here != nullptr && here->kind() == json::Value::Kind::String ? std::string(here->as_string())
                                                                       : std::string();
  }
};

class ClientExportsEndToEnd : public LiveEditor {
 protected:
  // A new project named `name` in a running editor whose window has grown
  // into the editor; the approved root's id.
  std::string start(const std::string& tag, const std::string& name) {
    editor_ = launch(tag);
    if (!wait_for_token()) {
      ADD_FAILURE() << editor_->output();
      return {};
    }
    // The first call waits for the editor to serve the control port.
    const std::vector<Answer> made = session({{"new_project", fmt::format(R"({{"discard":true,"name":"{}"}})", name)},
                                              {"list_project_roots", "{}"}},
                                             "");
    if (made.size() != 2 || made[0].refused) {
      ADD_FAILURE() << (made.empty() ? std::string("no answer") : made[0].text) << editor_->output();
      return {};
    }
    const std::uint64_t window = editor_->window();
    (void)grown_into_editor(window);
    return made[1].at("roots.0.id");
  }

  // The calls in order in one SDK client session; a string "$n.a.b" in an
  // argument is member a.b of answer n. `retry` (when not empty) repeats
  // the first call while it is refused with that text.
  std::vector<Answer> session(const std::vector<Call>& calls, const std::string& retry = "") const {
    std::string list = "[";
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (i > 0) list += ",";
      list += fmt::format(R"({{"tool":"{}","args":{}{}}})", calls[i].tool, calls[i].args,
                          i == 0 && !retry.empty() ? fmt::format(R"(,"retry":"{}")", retry) : "");
    }
    list += "]";
    const ScriptRun run = run_client_script("tool_calls.mjs", {list});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::vector<Answer> answers;
    std::size_t from = 0;
    while (from < run.out.size()) {
      const std::size_t end = std::min(run.out.find('\n', from), run.out.size());
      auto line = json::parse(run.out.substr(from, end - from));
      from = end + 1;
      if (!line || line->kind() != json::Value::Kind::Object) continue;
      answers.push_back(Answer{std::string(line->find("tool")->as_string()), line->find("isError")->as_bool(),
                               std::string(line->find("text")->as_string())});
    }
    EXPECT_EQ(answers.size(), calls.size()) << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0) << run.err;
    return answers;
  }

  // The screenshot a client reads after `before` (one SDK client session,
  // "$n.a.b" naming answer n's members), saved as `name`; `scale` becomes
  // the window pixels a picture pixel (the picture may be shrunk to fit,
  // and the answer names the window's width).
  std::optional<DecodedImage> screenshot_after(const std::string& name, const std::vector<Call>& before,
                                               float& scale) const {
    std::string list = "[";
    for (const Call& call : before) list += fmt::format(R"({{"tool":"{}","args":{}}},)", call.tool, call.args);
    list += fmt::format(R"({{"tool":"screenshot","image":"{}"}}])", (folder_ / name).string());
    const ScriptRun run = run_client_script("tool_calls.mjs", {list});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find(R"("isError":true)"), std::string::npos) << run.out;
    auto picture = decoded_file(folder_ / name);
    const std::string width = R"(\"width\": )";
    if (const auto at = run.out.rfind(width); at != std::string::npos && picture) {
      scale = std::stof(run.out.substr(at + width.size())) / static_cast<float>(picture->width());
    }
    return picture;
  }

  std::unique_ptr<EditorProcess> editor_;
};

// ------------------------------------------------------------ pictures

using Rgb = std::array<int, 3>;

Rgb pixel(const DecodedImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= static_cast<int>(image.width()) || y >= static_cast<int>(image.height())) {
    return {-1, -1, -1};
  }
  const std::size_t at = (static_cast<std::size_t>(y) * image.width() + static_cast<std::size_t>(x)) * 4;
  const auto rgba = image.rgba();
  return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

int difference(const Rgb& a, const Rgb& b) {
  int most = 0;
  for (std::size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(a[c] - b[c]));
  return most;
}

// A JSON number of any kind as a double; NaN for anything else.
double number(const json::Value* value) {
  if (value == nullptr) return std::nan("");
  switch (value->kind()) {
    case json::Value::Kind::Double: return value->as_double();
    case json::Value::Kind::Unsigned: return static_cast<double>(value->as_unsigned());
    case json::Value::Kind::Negative: return static_cast<double>(value->as_negative());
    default: return std::nan("");
  }
}

std::string text_of(const Rgb& p) { return fmt::format("({}, {}, {})", p[0], p[1], p[2]); }

struct Box {
  int x0, y0, x1, y1;  // x1, y1 past the last pixel
  bool operator==(const Box&) const = default;
};

// The extent of the pixels `inside` accepts within `around`; all -1 when
// there is none.
template <typename Accept>
Box extent(const DecodedImage& image, const Box& around, Accept inside) {
  Box found{-1, -1, -1, -1};
  for (int y = around.y0; y < around.y1; ++y) {
    for (int x = around.x0; x < around.x1; ++x) {
      if (!inside(pixel(image, x, y))) continue;
      if (found.x0 < 0) found = {x, y, x + 1, y + 1};
      found = {std::min(found.x0, x), std::min(found.y0, y), std::max(found.x1, x + 1), std::max(found.y1, y + 1)};
    }
  }
  return found;
}

// A 16 x 10 PNG of one colour.
void write_picture(const std::filesystem::path& path, std::array<std::uint8_t, 3> colour) {
  application::raster::testing::PngSpec picture;
  picture.width = 16;
  picture.height = 10;
  picture.samples.clear();
  for (int i = 0; i < 16 * 10; ++i) picture.samples.insert(picture.samples.end(), {colour[0], colour[1], colour[2], 255});
  const auto bytes = application::raster::testing::write_png(picture);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

constexpr int kPageWidth = 1440;
constexpr int kPageHeight = 1024;
constexpr int kCardWidth = 360;
constexpr int kCardHeight = 260;
constexpr int kCardsY = 300;
constexpr std::array<int, 3> kCardsX = {60, 540, 1020};
// The picture, rounded by 24, and the dashed divider under the cards.
constexpr Box kPicture{60, 40, 460, 240};
constexpr int kDividerX = 60;
constexpr int kDividerY = 700;
constexpr int kDividerLength = 560;

// A client's pricing page: the main "Card" (a white 360 x 260 card rounded
// by 16 with a drop shadow 0, 12, blur 24, holding a title, a price and a
// blue button), three instances of it with three overrides each on the
// grey 1440 x 1024 frame "Pricing", a blue picture rounded by 24 and a
// dashed 2-unit divider; exported as PNG, PDF and HTML. The answers of
// every call, in order.
std::vector<Call> pricing_page(const std::string& root) {
  std::vector<Call> calls;
  const auto add = [&](std::string tool, std::string args) {
    calls.push_back({std::move(tool), std::move(args)});
    return calls.size() - 1;
  };
  const auto ref = [](std::size_t call, const char* member) { return fmt::format("\"${}.{}\"", call, member); };
  const std::size_t scenes = add("create_scene", R"({"name":"Card"})");
  add("activate_scene", R"({"index":1})");
  const std::size_t card = add("create_frame", R"({"x":0,"y":0,"width":360,"height":260,"name":"Card"})");
  add("set_node_fill", fmt::format(R"({{"node":{},"colors":[{{"red":1,"green":1,"blue":1,"alpha":1}}]}})",
                                   ref(card, "handle")));
  add("set_node_corner_radius", fmt::format(R"({{"node":{},"radius":16}})", ref(card, "handle")));
  add("set_node_effects",
      fmt::format(R"({{"node":{},"effects":[{{"kind":"drop shadow","offsetX":0,"offsetY":12,"blur":24,)"
                  R"("color":{{"red":0,"green":0,"blue":0,"alpha":0.25}}}}]}})",
                  ref(card, "handle")));
  const std::size_t title = add(
      "create_text", fmt::format(R"({{"content":"Basic","x":24,"y":24,"size":28,"parent":{}}})", ref(card, "handle")));
  const std::size_t price = add(
      "create_text", fmt::format(R"({{"content":"Nine","x":24,"y":80,"size":48,"parent":{}}})", ref(card, "handle")));
  const std::size_t button = add("create_frame", fmt::format(R"({{"x":24,"y":196,"width":312,"height":40,)"
                                                             R"("name":"Button","parent":{}}})",
                                                             ref(card, "handle")));
  add("set_node_fill", fmt::format(R"({{"node":{},"colors":[{{"red":0.2,"green":0.4,"blue":1,"alpha":1}}]}})",
                                   ref(button, "handle")));
  add("activate_scene", R"({"index":0})");
  const std::size_t page =
      add("create_frame", R"({"x":0,"y":0,"width":1440,"height":1024,"name":"Pricing"})");
  add("set_node_fill", fmt::format(R"({{"node":{},"colors":[{{"red":0.9,"green":0.9,"blue":0.925,"alpha":1}}]}})",
                                   ref(page, "handle")));
  const std::array<const char*, 3> names = {"Basic", "Team", "Studio"};
  const std::array<const char*, 3> prices = {"Nine", "Twenty", "Fifty"};
  const std::array<const char*, 3> buttons = {R"("red":0.2,"green":0.4,"blue":1)", R"("red":0.1,"green":0.6,"blue":0.3)",
                                              R"("red":0.8,"green":0.3,"blue":0.1)"};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t instance = add(
        "create_scene_instance",
        fmt::format(R"({{"target":{},"parent":{},"index":{},"x":{},"y":{},"width":360,"height":260,"name":"Plan {}"}})",
                    ref(scenes, "scenes.1.handle"), ref(page, "handle"), i, kCardsX[i], kCardsY, names[i]));
    add("set_override", fmt::format(R"({{"instance":{},"path":[{}],"value":{{"key":"text","content":"{}"}}}})",
                                    ref(instance, "handle"), ref(title, "handle"), names[i]));
    add("set_override", fmt::format(R"({{"instance":{},"path":[{}],"value":{{"key":"text","content":"{}"}}}})",
                                    ref(instance, "handle"), ref(price, "handle"), prices[i]));
    add("set_override",
        fmt::format(R"({{"instance":{},"path":[{}],"value":{{"key":"fill","paints":[{{"type":"solid","color":{{{}}}}}]}}}})",
                    ref(instance, "handle"), ref(button, "handle"), buttons[i]));
  }
  const std::size_t picture =
      add("import_image", fmt::format(R"({{"root":"{}","relative":"hero.png","parent":{},"index":3,"x":{},"y":{},)"
                                      R"("name":"Hero"}})",
                                      root, ref(page, "handle"), kPicture.x0, kPicture.y0));
  add("resize_node", fmt::format(R"({{"node":{},"width":400,"height":200}})", ref(picture, "nodes.0")));
  add("set_node_corner_radius", fmt::format(R"({{"node":{},"radius":24}})", ref(picture, "nodes.0")));
  const std::size_t divider = add(
      "create_path", fmt::format(R"({{"parent":{},"index":4,"x":{},"y":{},"name":"Divider","subpaths":[{{"start":{{"x":0,"y":0}},)"
                                 R"("closed":false,"segments":[{{"type":"line","to":{{"x":{},"y":0}}}}]}}]}})",
                                 ref(page, "handle"), kDividerX, kDividerY, kDividerLength));
  add("set_node_strokes",
      fmt::format(R"({{"node":{},"strokes":[{{"paints":[{{"type":"solid","color":{{"red":0,"green":0,"blue":0,"alpha":1}}}}],)"
                  R"("width":2,"alignment":"center","dashes":[8,4]}}]}})",
                  ref(divider, "handle")));
  add("export_png",
      fmt::format(R"({{"target":{{"type":"artboard","scene":{},"node":{}}},"width":1440,"height":1024,)"
                  R"("background":{{"type":"solid","color":{{"red":1,"green":1,"blue":1}}}},"root":"{}","path":"pricing.png"}})",
                  ref(scenes, "scenes.0.handle"), ref(page, "handle"), root));
  add("export_node", fmt::format(R"({{"scene":{},"node":{},"root":"{}","path":"pricing.pdf","format":"pdf"}})",
                                 ref(scenes, "scenes.0.handle"), ref(page, "handle"), root));
  add("export_html", fmt::format(R"({{"node":{},"root":"{}","path":"site"}})", ref(page, "handle"), root));
  add("get_diagnostics", "{}");
  return calls;
}

// The journey: every call is answered, and PNG, PDF (poppler) and HTML
// (Chromium) draw each card's white box on the same pixels, within one,
// and its shadow within ±8 levels; the rounded picture shows the page in
// its corners and the dashed divider draws its dashes; the divider is no
// diagnostic.
TEST_F(ClientExportsEndToEnd, PricingCardsLookTheSameInThePngThePdfAndTheHtml) {
  write_picture(root() / "hero.png", {40, 80, 200});
  const std::string approved = start("pricing", "Pricing");
  ASSERT_FALSE(approved.empty());
  const std::vector<Call> calls = pricing_page(approved);
  const std::vector<Answer> answers = session(calls);
  ASSERT_EQ(answers.size(), calls.size());
  for (std::size_t i = 0; i < answers.size(); ++i) {
    ASSERT_FALSE(answers[i].refused) << i << " " << answers[i].tool << ": " << answers[i].text << editor_->output();
  }
  EXPECT_EQ(answers.back().text.find("degenerate"), std::string::npos) << answers.back().text;

  const auto png = decoded_file(root() / "pricing.png");
  ASSERT_TRUE(png.has_value());
  ASSERT_EQ(png->width(), static_cast<std::uint32_t>(kPageWidth));
  const auto pdf = pdf_page(root() / "pricing.pdf");
  ASSERT_TRUE(pdf.has_value());
  ASSERT_EQ(pdf->width(), static_cast<std::uint32_t>(kPageWidth));
  bool no_browser = false;
  const auto html = browser_shot(root() / "site" / "index.html", kPageWidth, kPageHeight, no_browser);
  if (no_browser) GTEST_SKIP() << "chromium is not installed";
  ASSERT_TRUE(html.has_value());

  const std::vector<std::pair<const char*, const DecodedImage*>> others = {{"pdf", &*pdf}, {"html", &*html}};
  // The page's grey, clear of every card and its shadow.
  const Rgb page = pixel(*png, 700, 980);
  const auto white = [](const Rgb& p) { return p[0] >= 250 && p[1] >= 250 && p[2] >= 250; };
  for (const int x : kCardsX) {
    SCOPED_TRACE(fmt::format("card at {}", x));
    const Box around{x - 40, kCardsY - 40, x + kCardWidth + 40, kCardsY + kCardHeight + 40};
    const Box drawn = extent(*png, around, white);
    EXPECT_EQ(drawn, (Box{x, kCardsY, x + kCardWidth, kCardsY + kCardHeight})) << "png";
    // Under the card, and beside it, across the shadow's fall-off.
    std::vector<std::pair<int, int>> shadow;
    for (const int below : {1, 4, 10, 18, 28, 40, 60}) shadow.emplace_back(x + kCardWidth / 2, kCardsY + kCardHeight + below);
    for (const int beside : {2, 8, 20, 40}) shadow.emplace_back(x + kCardWidth + beside, kCardsY + kCardHeight / 2);
    for (const auto& [what, other] : others) {
      SCOPED_TRACE(what);
      const Box box = extent(*other, around, white);
      EXPECT_LE(std::max({std::abs(box.x0 - drawn.x0), std::abs(box.y0 - drawn.y0), std::abs(box.x1 - drawn.x1),
                          std::abs(box.y1 - drawn.y1)}),
                1)
          << box.x0 << "," << box.y0 << " " << box.x1 << "," << box.y1;
      for (const auto& [sx, sy] : shadow) {
        EXPECT_LE(difference(pixel(*other, sx, sy), pixel(*png, sx, sy)), 8)
            << "shadow at " << sx << ", " << sy << ": " << text_of(pixel(*other, sx, sy)) << " against the png's "
            << text_of(pixel(*png, sx, sy));
        // Poppler and Chromium blend alike: their shadows agree outright.
        EXPECT_LE(difference(pixel(*other, sx, sy), pixel(*pdf, sx, sy)), 8)
            << "shadow at " << sx << ", " << sy << " against the pdf's " << text_of(pixel(*pdf, sx, sy));
      }
    }
  }

  // The picture's rounded corners show the page; its middle the picture.
  const Rgb blue{40, 80, 200};
  EXPECT_LE(difference(pixel(*png, kPicture.x0 + 2, kPicture.y0 + 2), page), 3);
  EXPECT_LE(difference(pixel(*png, (kPicture.x0 + kPicture.x1) / 2, (kPicture.y0 + kPicture.y1) / 2), blue), 3);
  const auto dark = [](const Rgb& p) { return p[0] < 128 && p[1] < 128 && p[2] < 128; };
  const auto dashes = [&](const DecodedImage& image) {
    std::size_t count = 0;
    for (int y = kDividerY - 4; y <= kDividerY + 4; ++y) {
      for (int x = kDividerX - 4; x <= kDividerX + kDividerLength + 4; ++x) count += dark(pixel(image, x, y)) ? 1 : 0;
    }
    return count;
  };
  const std::size_t png_dashes = dashes(*png);
  EXPECT_GT(png_dashes, 500u);
  for (const auto& [what, other] : others) {
    SCOPED_TRACE(what);
    for (const auto& [cx, cy] : std::vector<std::pair<int, int>>{{kPicture.x0 + 2, kPicture.y0 + 2},
                                                               {kPicture.x1 - 3, kPicture.y0 + 2},
                                                               {kPicture.x0 + 2, kPicture.y1 - 3},
                                                               {kPicture.x1 - 3, kPicture.y1 - 3}}) {
      EXPECT_LE(difference(pixel(*other, cx, cy), page), 3) << "corner " << cx << ", " << cy << " "
                                                           << text_of(pixel(*other, cx, cy));
    }
    EXPECT_LE(difference(pixel(*other, (kPicture.x0 + kPicture.x1) / 2, (kPicture.y0 + kPicture.y1) / 2), blue), 3);
    const std::size_t drawn = dashes(*other);
    EXPECT_GE(drawn * 10, png_dashes * 8) << drawn << " dark divider pixels against the png's " << png_dashes;
    EXPECT_LE(drawn * 10, png_dashes * 12) << drawn << " dark divider pixels against the png's " << png_dashes;
  }
}

// An imported SVG icon in a button's row takes the room its drawing covers:
// the icon (a red 20 x 19 outline drawn 2 units inside its 24 x 24 box)
// reads back the box it covers, the label after it starts past it, and the
// PNG and the HTML in Chromium draw both where the layout put them, within
// one pixel of each other.
TEST_F(ClientExportsEndToEnd, AnImportedIconTakesItsRoomInAButtonInThePngAndTheHtml) {
  constexpr int kWidth = 480;
  constexpr int kHeight = 320;
  std::ofstream(root() / "icon.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
      << R"(<path d="M2 2 L22 2 L22 21 L2 21 Z" fill="#ff0000"/></svg>)";
  const std::string approved = start("icon", "Icon");
  ASSERT_FALSE(approved.empty());
  const std::vector<Call> calls = {
      {"list_scenes", "{}"},                                                                               // 0
      {"create_frame", fmt::format(R"({{"x":0,"y":0,"width":{},"height":{},"name":"Toolbar"}})", kWidth, kHeight)},
      {"set_node_fill", R"({"node":"$1.handle","colors":[{"red":1,"green":1,"blue":1,"alpha":1}]})"},     // 2
      {"create_frame", R"({"x":20,"y":20,"width":120,"height":40,"name":"Button","parent":"$1.handle"})"},
      {"set_node_fill", R"({"node":"$3.handle","colors":[{"red":0.2,"green":0.4,"blue":1,"alpha":1}]})"},  // 4
      {"set_auto_layout", R"({"node":"$3.handle","autoLayout":{"direction":"horizontal","gap":8,)"
                          R"("padding":{"top":6,"right":8,"bottom":6,"left":8}}})"},
      {"import_svg", fmt::format(R"({{"root":"{}","relative":"icon.svg","parent":"$3.handle","index":0,)"
                                 R"("x":0,"y":0,"name":"Star"}})",
                                 approved)},                                                                // 6
      {"create_frame", R"({"x":0,"y":0,"width":40,"height":20,"name":"Label","parent":"$3.handle"})"},
      {"set_node_fill", R"({"node":"$7.handle","colors":[{"red":0,"green":0.8,"blue":0,"alpha":1}]})"},    // 8
      {"get_nodes", "{}"},
      {"export_png",
       fmt::format(R"({{"target":{{"type":"artboard","scene":"$0.scenes.0.handle","node":"$1.handle"}},)"
                   R"("width":{},"height":{},"background":{{"type":"solid","color":{{"red":1,"green":1,"blue":1}}}},)"
                   R"("root":"{}","path":"toolbar.png"}})",
                   kWidth, kHeight, approved)},                                                            // 10
      {"export_html", fmt::format(R"({{"node":"$1.handle","root":"{}","path":"toolbar"}})", approved)},
  };
  const std::vector<Answer> answers = session(calls);
  ASSERT_EQ(answers.size(), calls.size());
  for (std::size_t i = 0; i < answers.size(); ++i) {
    ASSERT_FALSE(answers[i].refused) << i << " " << answers[i].tool << ": " << answers[i].text << editor_->output();
  }

  // The rows: the icon's group covers its outline's box from its own origin
  // (22 x 21) and sits in the button's first slot; its outline reads where
  // it is drawn; the label starts one gap past the icon.
  const std::string icon = answers[6].at("nodes.0");
  ASSERT_FALSE(icon.empty()) << answers[6].text;
  const json::Value listed = answers[9].value();
  const json::Value* rows = listed.find("nodes");
  ASSERT_NE(rows, nullptr) << answers[9].text;
  const auto row_of = [&](const std::string& member, const std::string& wanted) -> const json::Value* {
    for (const json::Value& row : rows->as_array()) {
      const json::Value* value = row.find(member);
      if (value != nullptr && value->kind() == json::Value::Kind::String && value->as_string() == wanted) return &row;
    }
    return nullptr;
  };
  struct Expected {
    const json::Value* row;
    const char* what;
    std::vector<std::pair<const char*, double>> members;
  };
  const json::Value* outline = nullptr;
  for (const json::Value& row : rows->as_array()) {
    const json::Value* parent = row.find("parent");
    const json::Value* kind = row.find("kind");
    if (parent != nullptr && parent->kind() == json::Value::Kind::String && parent->as_string() == icon &&
        kind != nullptr && kind->as_string() == "path") {
      outline = &row;
    }
  }
  for (const Expected& expected : std::vector<Expected>{
           {row_of("handle", icon), "icon",
            {{"resolvedX", 8}, {"resolvedY", 6}, {"resolvedWidth", 22}, {"resolvedHeight", 21}, {"width", 22},
             {"height", 21}}},
           {outline, "outline", {{"resolvedX", 2}, {"resolvedY", 2}, {"resolvedWidth", 20}, {"resolvedHeight", 19}}},
           {row_of("name", "Label"), "label", {{"resolvedX", 8 + 22 + 8}, {"resolvedY", 6}}}}) {
    SCOPED_TRACE(expected.what);
    ASSERT_NE(expected.row, nullptr) << answers[9].text;
    for (const auto& [member, wanted] : expected.members) {
      EXPECT_NEAR(number(expected.row->find(member)), wanted, 1e-3) << member << " " << answers[9].text;
    }
  }

  // The pictures: red where the outline is drawn (the button's slot at
  // 28, 26 plus the outline's 2-unit inset), green where the label is.
  const auto png = decoded_file(root() / "toolbar.png");
  ASSERT_TRUE(png.has_value());
  ASSERT_EQ(png->width(), static_cast<std::uint32_t>(kWidth));
  bool no_browser = false;
  const auto html = browser_shot(root() / "toolbar" / "index.html", kWidth, kHeight, no_browser);
  const auto red = [](const Rgb& p) { return p[0] >= 200 && p[1] <= 60 && p[2] <= 60; };
  const auto green = [](const Rgb& p) { return p[0] <= 60 && p[1] >= 160 && p[2] <= 60; };
  const Box around{0, 0, kWidth, kHeight};
  const Box icon_drawn = extent(*png, around, red);
  const Box label_drawn = extent(*png, around, green);
  EXPECT_EQ(icon_drawn, (Box{30, 28, 50, 47})) << icon_drawn.x0 << "," << icon_drawn.y0 << " " << icon_drawn.x1 << ","
                                               << icon_drawn.y1;
  EXPECT_EQ(label_drawn, (Box{58, 26, 98, 46})) << label_drawn.x0 << "," << label_drawn.y0 << " " << label_drawn.x1
                                                << "," << label_drawn.y1;
  if (no_browser) GTEST_SKIP() << "chromium is not installed";
  ASSERT_TRUE(html.has_value());
  for (const auto& [what, drawn, accept] : std::vector<std::tuple<const char*, Box, bool>>{
           {"icon", icon_drawn, true}, {"label", label_drawn, false}}) {
    SCOPED_TRACE(what);
    const Box box = accept ? extent(*html, around, red) : extent(*html, around, green);
    EXPECT_LE(std::max({std::abs(box.x0 - drawn.x0), std::abs(box.y0 - drawn.y0), std::abs(box.x1 - drawn.x1),
                        std::abs(box.y1 - drawn.y1)}),
              1)
        << box.x0 << "," << box.y0 << " " << box.x1 << "," << box.y1;
  }
}

// A large PNG of a phone screen gets the same answer every time, whatever
// the exports before it left in the offscreen caches (the layer of a
// blurred badge at that scale): 2400 x 5194 is written five times
// in a row; a picture past the transient allocation limit is refused five
// times alike, naming the largest size of its shape that fits; and
// get_capabilities lists the limit.
// A client imports a picture file: the placed image keeps the file's name,
// read back by `get_nodes` for the image and for no other node.
TEST_F(ClientExportsEndToEnd, AnImportedImageKeepsTheNameOfItsFile) {
  write_picture(root() / "hero.png", {40, 80, 200});
  const std::string approved = start("source-name", "Source name");
  ASSERT_FALSE(approved.empty());
  const std::vector<Answer> answers = session({
      {"create_frame", R"({"x":0,"y":0,"width":400,"height":300,"name":"Page"})"},
      {"import_image", fmt::format(R"({{"root":"{}","relative":"hero.png","parent":"$0.handle","index":0,)"
                                   R"("x":10,"y":10,"name":"Hero"}})",
                                   approved)},
      {"get_nodes", "{}"},
  });
  ASSERT_EQ(answers.size(), 3u);
  ASSERT_FALSE(answers[0].refused) << answers[0].text;
  ASSERT_FALSE(answers[1].refused) << answers[1].text << editor_->output();
  const std::string hero = answers[1].at("nodes.0");
  ASSERT_FALSE(hero.empty()) << answers[1].text;
  const json::Value nodes = answers[2].value();
  const json::Value* list = nodes.find("nodes");
  ASSERT_TRUE(list != nullptr && list->kind() == json::Value::Kind::Array) << answers[2].text;
  std::vector<std::string> named;  // handle: source name, for every node that has one
  for (const json::Value& node : list->as_array()) {
    const json::Value* handle = node.find("handle");
    const json::Value* source = node.find("imageSourceName");
    ASSERT_TRUE(handle != nullptr && source != nullptr) << answers[2].text;
    if (source->kind() != json::Value::Kind::String) continue;
    named.push_back(fmt::format("{}: {}", handle->as_string(), source->as_string()));
  }
  EXPECT_EQ(named, std::vector<std::string>{hero + ": hero.png"}) << answers[2].text;
  editor_->kill(SIGTERM);
}

TEST_F(ClientExportsEndToEnd, TheSameLargePngRequestGetsTheSameAnswerEveryTime) {
  const std::string approved = start("large", "Large");
  ASSERT_FALSE(approved.empty());
  std::vector<Call> calls = {
      {"create_frame", R"({"x":0,"y":0,"width":390,"height":844,"name":"Home"})"},                         // 0
      {"create_frame", R"({"x":15,"y":40,"width":360,"height":760,"name":"Sheet","parent":"$0.handle"})"},
      {"set_node_fill", R"({"node":"$1.handle","colors":[{"red":1,"green":1,"blue":1,"alpha":1}]})"},     // 2
      {"set_node_effects", R"({"node":"$1.handle","effects":[{"kind":"drop shadow","offsetX":0,"offsetY":12,)"
                           R"("blur":24,"color":{"red":0,"green":0,"blue":0,"alpha":0.25}}]})"},
      {"list_scenes", "{}"},                                                                               // 4
      {"create_frame", R"({"x":95,"y":300,"width":200,"height":200,"name":"Badge","parent":"$1.handle"})"},
      {"set_node_fill", R"({"node":"$5.handle","colors":[{"red":0.2,"green":0.4,"blue":1,"alpha":1}]})"},  // 6
      {"set_node_effects", R"({"node":"$5.handle","effects":[{"kind":"layer blur","radius":4}]})"},
  };
  const auto export_of = [&](int width, int height) {
    return Call{"export_png",
                fmt::format(R"({{"target":{{"type":"artboard","scene":"$4.scenes.0.handle","node":"$0.handle"}},)"
                            R"("width":{},"height":{},"background":{{"type":"transparent"}},"root":"{}",)"
                            R"("path":"home.png","overwrite":true}})",
                            width, height, approved)};
  };
  constexpr std::size_t kRepeats = 5;
  const std::size_t fitting = calls.size();
  for (std::size_t i = 0; i < kRepeats; ++i) calls.push_back(export_of(2400, 5194));
  const std::size_t refused = calls.size();
  for (std::size_t i = 0; i < kRepeats; ++i) calls.push_back(export_of(3780, 8184));
  calls.push_back({"get_capabilities", "{}"});
  const std::vector<Answer> answers = session(calls);
  ASSERT_EQ(answers.size(), calls.size());
  for (std::size_t i = 0; i < fitting; ++i) {
    ASSERT_FALSE(answers[i].refused) << i << " " << answers[i].tool << ": " << answers[i].text << editor_->output();
  }
  for (std::size_t i = 0; i < kRepeats; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(answers[fitting + i].refused) << answers[fitting + i].text;
    EXPECT_EQ(answers[fitting + i].text, answers[fitting].text);
    EXPECT_TRUE(answers[refused + i].refused) << answers[refused + i].text;
    EXPECT_EQ(answers[refused + i].text, answers[refused].text);
  }
  const auto png = decoded_file(root() / "home.png");
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->width(), 2400u);
  EXPECT_EQ(png->height(), 5194u);
  EXPECT_NE(answers[refused].text.find("clean export attachments need 1239384960 bytes, exceeding the 536870912-byte "
                                       "transient allocation limit; the largest export of this shape that fits is "
                                       "2489x5390"),
            std::string::npos)
      << answers[refused].text;
  const std::string limits = answers.back().text;
  const std::size_t named = limits.find("\"export transient bytes\"");
  ASSERT_NE(named, std::string::npos) << limits;
  EXPECT_NE(limits.substr(named, 64).find("536870912"), std::string::npos) << limits.substr(named, 64);
}

// One client session over a card component and a page, each tool answered
// as its description says: an override a node cannot hold, an empty name
// and a type size past the limit are refused by name; the status reads the
// selection; a boolean result reads back where it is drawn; a dashed line
// is no diagnostic; a deleted node's handle gets one answer naming it; a
// scene still instanced and a second export into one folder are refused as
// the tools' descriptions say; a deleted scene or frame is named as sent.
TEST_F(ClientExportsEndToEnd, ToolsRefuseByNameAndReadBackWhatTheyDid) {
  const std::string approved = start("answers", "Answers");
  ASSERT_FALSE(approved.empty());
  const auto square = [](int x, int y) {
    return fmt::format(R"({{"index":0,"x":{},"y":{},"subpaths":[{{"start":{{"x":0,"y":0}},"closed":true,"segments":[)"
                       R"({{"type":"line","to":{{"x":40,"y":0}}}},{{"type":"line","to":{{"x":40,"y":40}}}},)"
                       R"({{"type":"line","to":{{"x":0,"y":40}}}}]}}]}})",
                       x, y);
  };
  std::vector<Call> calls = {
      {"create_scene", R"({"name":"Card"})"},                                                           // 0
      {"activate_scene", R"({"index":1})"},                                                             // 1
      {"create_frame", R"({"x":0,"y":0,"width":100,"height":60,"name":"Card"})"},                       // 2
      {"create_text", R"({"content":"Title","x":8,"y":8,"size":14,"parent":"$2.handle"})"},             // 3
      {"activate_scene", R"({"index":0})"},                                                             // 4
      {"create_frame", R"({"x":0,"y":0,"width":400,"height":300,"name":"Page"})"},                      // 5
      {"create_scene_instance", R"({"target":"$0.scenes.1.handle","parent":"$5.handle","index":0,"x":10,"y":10,)"
                                R"("width":100,"height":60})"},                                         // 6
      {"set_override", R"({"instance":"$6.handle","path":["$2.handle"],"value":{"key":"text","content":"x"}})"},  // 7
      {"set_override", R"({"instance":"$6.handle","path":["$3.handle"],"value":{"key":"text","content":"Plan"}})"},  // 8
      {"rename_node", R"({"node":"$5.handle","name":""})"},                                             // 9
      {"create_text", R"({"content":"Big","x":10,"y":10,"size":50000,"parent":"$5.handle"})"},          // 10
      {"select_nodes", R"({"nodes":["$5.handle"]})"},                                                   // 11
      {"get_state", "{}"},                                                                              // 12
      {"create_path", square(1320, 20)},                                                                // 13
      {"create_path", square(1344, 20)},                                                                // 14
      {"combine_paths", R"({"nodes":["$13.handle","$14.handle"],"operation":"union"})"},                // 15
      {"create_path", R"({"index":0,"x":20,"y":250,"subpaths":[{"start":{"x":0,"y":0},"closed":false,)"
                      R"("segments":[{"type":"line","to":{"x":300,"y":0}}]}]})"},                       // 16
      {"set_node_strokes", R"({"node":"$16.handle","strokes":[{"paints":[{"type":"solid","color":{"red":0,)"
                           R"("green":0,"blue":0,"alpha":1}}],"width":2,"alignment":"center","dashes":[6,4]}]})"},            // 17
      {"get_diagnostics", "{}"},                                                                        // 18
      {"delete_node", R"({"node":"$15.handle"})"},                                                      // 19
      {"rename_node", R"({"node":"$15.handle","name":"Gone"})"},                                        // 20
      {"set_node_fill", R"({"node":"$15.handle","colors":[{"red":1,"green":0,"blue":0,"alpha":1}]})"},  // 21
      {"get_nodes", "{}"},                                                                              // 22
      {"delete_scene", R"({"scene":"$0.scenes.1.handle"})"},                                            // 23
      {"export_html", fmt::format(R"({{"node":"$5.handle","root":"{}","path":"site"}})", approved)},    // 24
      {"export_html", fmt::format(R"({{"node":"$5.handle","root":"{}","path":"site"}})", approved)},    // 25
      {"delete_node", R"({"node":"$6.handle"})"},                                                       // 26
      {"delete_scene", R"({"scene":"$0.scenes.1.handle"})"},                                            // 27
      {"delete_scene", R"({"scene":"$0.scenes.1.handle"})"},                                            // 28
      {"add_interaction", R"({"node":"$5.handle","index":0,"trigger":{"type":"click"},"action":{"type":"navigate",)"
                          R"("to":{"type":"artboard","node":"$15.handle"}},"transition":{"kind":"instant",)"
                          R"("durationMs":0,"easing":"linear"}})"},                                     // 29
      {"apply_edits", R"({"edits":[{"kind":"createText","x":0,"y":0,"size":50000,"content":"Big"}]})"},   // 30
      {"create_frame", R"({"x":10,"y":10,"width":50,"height":50,"name":"Inner","parent":"$5.handle"})"},  // 31
      {"add_interaction", R"({"node":"$5.handle","index":0,"trigger":{"type":"click"},"action":{"type":"navigate",)"
                          R"("to":{"type":"artboard","node":"$31.handle"}},"transition":{"kind":"instant",)"
                          R"("durationMs":0,"easing":"linear"}})"},                                     // 32
      {"create_scene_instance", R"({"target":"$0.scenes.0.handle","parent":"$5.handle","index":0,"x":0,"y":0,)"
                                R"("width":10,"height":10})"},                                          // 33
  };
  // The deleted union's handle on every road that names a node: the node
  // changed, the parent made or moved under, a batch member, an instance.
  const std::vector<std::pair<std::string, std::string>> naming = {
      {"set_auto_layout", R"({"node":"@","autoLayout":{"gap":8}})"},
      {"resize_node", R"({"node":"@","width":10,"height":10})"},
      {"duplicate_node", R"({"node":"@"})"},
      {"reparent_node", R"({"node":"@","parent":"@"})"},
      {"create_text", R"({"content":"T","x":0,"y":0,"size":14,"parent":"@"})"},
      {"create_frame", R"({"x":0,"y":0,"width":10,"height":10,"parent":"@"})"},
      {"apply_edits", R"({"edits":[{"kind":"setNodeName","node":"@","name":"x"}]})"},
      {"set_override", R"({"instance":"@","path":["$31.handle"],"value":{"key":"opacity","opacity":0.5}})"},
      {"rename_node", R"({"node":"@","name":"x"})"},
  };
  const auto naming_all = [&](std::string_view handle) {
    for (const auto& [tool, args] : naming) {
      std::string named = args;
      for (std::size_t at = named.find('@'); at != std::string::npos; at = named.find('@')) {
        named.replace(at, 1, handle);
      }
      calls.push_back({tool, named});
    }
  };
  const std::size_t deleted = calls.size();
  naming_all("$15.handle");
  // And a handle of a document since replaced.
  calls.push_back({"new_project", R"({"discard":true,"name":"Next"})"});
  const std::size_t replaced = calls.size();
  naming_all("$5.handle");
  const std::vector<Answer> answers = session(calls);
  ASSERT_EQ(answers.size(), calls.size());
  std::set<std::size_t> refused = {7, 9, 10, 20, 21, 23, 25, 28, 29, 30, 32, 33};
  for (std::size_t i = 0; i < naming.size(); ++i) refused.insert({deleted + i, replaced + i});
  for (std::size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i].refused, refused.contains(i)) << i << " " << answers[i].tool << ": " << answers[i].text;
  }
  // Refused by name, nothing stored.
  EXPECT_NE(answers[7].text.find("a frame node holds no text of its own"), std::string::npos) << answers[7].text;
  const json::Value overridden = answers[8].value();
  ASSERT_NE(overridden.find("overrides"), nullptr) << answers[8].text;
  EXPECT_EQ(overridden.find("overrides")->as_array().size(), 1u) << "only the title's text: " << answers[8].text;
  EXPECT_NE(answers[9].text.find("a node name may not be empty"), std::string::npos) << answers[9].text;
  EXPECT_NE(answers[10].text.find("size"), std::string::npos) << answers[10].text;
  EXPECT_NE(answers[10].text.find("10000"), std::string::npos) << answers[10].text;
  EXPECT_NE(answers[30].text.find("text size must be above zero and at most 10000"), std::string::npos)
      << "a batch takes the same limit: " << answers[30].text;
  // The status reads the selection the client made.
  const json::Value state = answers[12].value();
  const json::Value* selection = state.find("selection");
  ASSERT_NE(selection, nullptr) << answers[12].text;
  ASSERT_EQ(selection->kind(), json::Value::Kind::Object) << answers[12].text;
  EXPECT_EQ(selection->find("name")->as_string(), "Page");
  EXPECT_EQ(number(selection->find("count")), 1.0);
  EXPECT_EQ(number(selection->find("width")), 400.0);
  EXPECT_EQ(number(selection->find("height")), 300.0);
  // The union of the squares at 1320 and 1344 reads back where it is drawn.
  const json::Value combined = answers[15].value();
  for (const auto& [member, wanted] : std::vector<std::pair<const char*, double>>{
           {"x", 1320}, {"y", 20}, {"width", 64}, {"height", 40}, {"resolvedX", 1320}, {"resolvedWidth", 64}}) {
    ASSERT_NE(combined.find(member), nullptr) << answers[15].text;
    EXPECT_NEAR(number(combined.find(member)), wanted, 1e-3) << member;
  }
  // The dashed line draws; nothing is listed for it.
  EXPECT_EQ(answers[18].text.find(answers[16].at("handle")), std::string::npos) << answers[18].text;
  // The deleted node's handle: one answer, naming it as the client sent it.
  const std::string gone = answers[15].at("handle");
  EXPECT_NE(answers[20].text.find(fmt::format("no node {} in the open scene", gone)), std::string::npos)
      << answers[20].text;
  EXPECT_EQ(answers[20].text, answers[21].text);
  EXPECT_EQ(answers[21].text.find("NodeId("), std::string::npos) << answers[21].text;
  // As the descriptions say: a scene an instance still draws is refused with
  // the count of its instances, and a second export into one folder is
  // refused rather than replacing it.
  EXPECT_NE(answers[23].text.find("is still used by 1 node(s)"), std::string::npos) << answers[23].text;
  EXPECT_NE(answers[25].text.find("already exists"), std::string::npos) << answers[25].text;
  // A deleted scene and a deleted frame an action leads to are named as
  // the client sent them, without type names.
  EXPECT_NE(answers[28].text.find(fmt::format("no scene {} in this document", answers[0].at("scenes.1.handle"))),
            std::string::npos)
      << answers[28].text;
  EXPECT_NE(answers[29].text.find(fmt::format("no node {} in the open scene", gone)), std::string::npos)
      << answers[29].text;
  // An action's frame that is no screen and an instance of its own scene
  // name the handles bare.
  EXPECT_EQ(answers[32].text, fmt::format("The editor refused: an interaction on node {} cannot target {}: only a "
                                          "top-level frame is a screen",
                                          answers[5].at("handle"), answers[31].at("handle")));
  const std::string page = answers[0].at("scenes.0.handle");
  EXPECT_NE(answers[33].text.find(fmt::format("instancing scene {} inside {} would create a cycle", page, page)),
            std::string::npos)
      << answers[33].text;
  // One answer for a stale handle, whichever tool names it.
  for (const auto& [from, handle] : {std::pair{deleted, gone}, {replaced, answers[5].at("handle")}}) {
    for (std::size_t i = from; i < from + naming.size(); ++i) {
      EXPECT_EQ(answers[i].text, fmt::format("The editor refused: no node {} in the open scene", handle))
          << i << " " << answers[i].tool;
    }
  }
  for (const std::size_t i : refused) EXPECT_EQ(answers[i].text.find("Id("), std::string::npos) << answers[i].text;
}

// A client nests one instance in another, and the window draws it: scene
// "A" holds a red 100 x 100 frame, scene "B" an instance of A, and the open
// scene's frame "Page" an instance of A at x 20 and one of B at x 180. The
// window's own pixels show both red squares at 100 % and again zoomed out
// over the 4400 frames beside the page, where the canvas is composited from
// tiles; and the state reads no instance target rendered, since both
// instances are drawn as part of the canvas's own list.
TEST_F(ClientExportsEndToEnd, ANestedInstanceShowsInTheWindowAtActualSizeAndComposedFromTiles) {
  constexpr std::size_t kFrames = 4400;  // beside the page: enough drawn nodes for tiles
  (void)save_page_package("nested.florn", kFrames);
  // At debug level the editor says why it draws the canvas afresh, memory
  // pressure among the reasons.
  editor_ = launch("nested", {"FLORN_LOG=debug"});
  ASSERT_TRUE(wait_for_token()) << editor_->output();
  const std::vector<Call> calls = {
      {"list_project_roots", "{}"},                                                                     // 0
      {"open_project", R"({"root":"$0.roots.0.id","path":"nested.florn","discard":true})"},              // 1
      {"create_scene", R"({"name":"A"})"},                                                               // 2
      {"activate_scene", R"({"index":1})"},                                                              // 3
      {"create_frame", R"({"x":0,"y":0,"width":100,"height":100,"name":"Red"})"},                        // 4
      {"set_node_fill", R"({"node":"$4.handle","colors":[{"red":1,"green":0,"blue":0,"alpha":1}]})"},    // 5
      {"create_scene", R"({"name":"B"})"},                                                               // 6
      {"activate_scene", R"({"index":2})"},                                                              // 7
      {"create_scene_instance", R"({"target":"$2.scenes.1.handle","index":0,"x":0,"y":0,"width":100,"height":100})"},  // 8
      {"activate_scene", R"({"index":0})"},                                                              // 9
      {"create_frame", R"({"x":0,"y":-400,"width":300,"height":140,"name":"Page"})"},                    // 10
      {"set_node_fill", R"({"node":"$10.handle","colors":[{"red":1,"green":1,"blue":1,"alpha":1}]})"},   // 11
      {"create_scene_instance", R"({"target":"$2.scenes.1.handle","parent":"$10.handle","index":0,"x":20,"y":20,)"
                                R"("width":100,"height":100})"},                                         // 12
      {"create_scene_instance", R"({"target":"$6.scenes.2.handle","parent":"$10.handle","index":1,"x":180,"y":20,)"
                                R"("width":100,"height":100})"},                                         // 13
      {"select_nodes", R"({"nodes":["$10.handle"]})"},                                                   // 14
  };
  const std::vector<Answer> built = session(calls);
  ASSERT_EQ(built.size(), calls.size());
  for (const Answer& answer : built) ASSERT_FALSE(answer.refused) << answer.tool << ": " << answer.text;
  const std::uint64_t window = editor_->window();
  ASSERT_NE(window, 0u) << editor_->output();
  const auto [width, height] = grown_into_editor(window);

  // The window's state as a client reads it.
  struct View {
    double x = 0, y = 0, zoom = 0, viewport = 0, viewport_height = 0;
    double targets = -1, quads = -1, drawn = -1;
  };
  const auto read_view = [&] {
    View view;
    const std::vector<Answer> read = session({{"get_state", "{}"}});
    if (read.size() != 1 || read[0].refused) return view;
    const json::Value state = read[0].value();
    const json::Value* camera = state.find("camera");
    const json::Value* frame = state.find("frame");
    const json::Value* viewport = state.find("viewport");
    if (camera == nullptr || frame == nullptr || viewport == nullptr) return view;
    view.x = number(&camera->find("centre")->as_array()[0]);
    view.y = number(&camera->find("centre")->as_array()[1]);
    view.zoom = number(camera->find("zoom"));
    view.viewport = number(&viewport->as_array()[0]);
    view.viewport_height = number(&viewport->as_array()[1]);
    view.targets = number(frame->find("instanceTargetsRendered"));
    view.quads = number(frame->find("quads"));
    view.drawn = number(frame->find("drawn"));
    return view;
  };
  // Waits until the state reads a view `wanted` accepts.
  const auto wait_for_view = [&](const auto& wanted) {
    const auto deadline = Clock::now() + kPatience;
    View view = read_view();
    while (!wanted(view) && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      view = read_view();
    }
    return view;
  };
  // The share of red window pixels in the boxes of the instance of A and
  // of the instance of B (their edges left out), once the screen shows the
  // instance of A (as a person waits for the picture to come up). Zoomed
  // out, the page's name is drawn over them: a share, not every pixel.
  const auto red_in_boxes = [&](const View& view) {
    const double scale = view.viewport > 0 ? width / view.viewport : 1.0;
    const auto pixel_x = [&](double x) { return ((x - view.x) * view.zoom + view.viewport / 2) * scale; };
    const auto pixel_y = [&](double y) { return ((y - view.y) * view.zoom + view.viewport_height / 2) * scale; };
    const auto red = [](const std::array<std::uint8_t, 3>& p) { return p[0] > 230 && p[1] < 30 && p[2] < 30; };
    const auto share = [&](const shell::testing::Screenshot& shot, double left) {
      const int x0 = static_cast<int>(std::ceil(pixel_x(left))) + 1;
      const int x1 = static_cast<int>(std::floor(pixel_x(left + 100))) - 1;
      const int y0 = static_cast<int>(std::ceil(pixel_y(-380))) + 1;
      const int y1 = static_cast<int>(std::floor(pixel_y(-280))) - 1;
      std::size_t inside = 0, shown = 0;
      for (int y = std::max(y0, 0); y < std::min(y1, static_cast<int>(shot.height)); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, static_cast<int>(shot.width)); ++x) {
          inside += 1;
          shown += red(shot.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))) ? 1 : 0;
        }
      }
      return inside == 0 ? 0.0 : static_cast<double>(shown) / static_cast<double>(inside);
    };
    std::array<double, 2> shares = {0, 0};
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      if (const auto shot = screenshot(window)) {
        shares = {share(*shot, 20), share(*shot, 180)};
        if (shares[0] >= 0.4) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return shares;
  };

  // 100 %: the page's selection zoomed to, then actual size.
  keys(window, {"shift+2"});
  keys(window, {"ctrl+0"});
  const View actual = wait_for_view([](const View& v) { return std::abs(v.zoom - 1.0) < 1e-4; });
  ASSERT_NEAR(actual.zoom, 1.0, 1e-4) << editor_->output();
  const std::array<double, 2> actual_red = red_in_boxes(actual);
  EXPECT_GE(actual_red[0], 0.99) << "at 100 %, the instance of A";
  EXPECT_GE(actual_red[1], 0.99) << "at 100 %, the instance of B holding A";
  EXPECT_GE(actual.quads, 0.0);
  EXPECT_LT(actual.quads, static_cast<double>(kFrames)) << "the frames beside the page are out of view";
  EXPECT_EQ(actual.targets, 0.0) << "no instance is drawn through a target of its own";

  // The whole scene fitted, every frame beside the page in view. The
  // frames after the fit keep the picture drawn straight and fill the tiles
  // meanwhile, at most eight a frame; the page's fill changed then draws a
  // frame composited from them, with the page's tile drawn live.
  keys(window, {"shift+1"});
  const View fit = wait_for_view([](const View& v) { return v.zoom > 0 && v.zoom < 0.5; });
  ASSERT_LT(fit.zoom, 0.5) << editor_->output();
  const std::string pressure = "reason=memory pressure";
  const std::size_t pressed = editor_->log_count(pressure);
  (void)wait_for_view([&](const View& v) { return v.drawn >= fit.drawn + 24; });
  const std::vector<Answer> refilled = session(
      {{"set_node_fill", fmt::format(R"({{"node":"{}","colors":[{{"red":0.95,"green":0.95,"blue":0.95,"alpha":1}}]}})",
                                     built[10].at("handle"))}});
  ASSERT_EQ(refilled.size(), 1u);
  ASSERT_FALSE(refilled[0].refused) << refilled[0].text;
  const View fitted = wait_for_view([&](const View& v) {
    return (v.zoom == fit.zoom && v.quads >= 0 && v.quads < static_cast<double>(kFrames)) ||
           editor_->log_count(pressure) > pressed;
  });
  ASSERT_EQ(fitted.zoom, fit.zoom) << editor_->output();
  // The machine's memory pressure empties the tiles (as it should), and
  // the canvas is then drawn straight until the next change.
  if (!(fitted.quads < static_cast<double>(kFrames)) && editor_->log_count(pressure) > pressed) {
    GTEST_SKIP() << "memory pressure on this machine emptied the canvas tiles before the page was drawn from them";
  }
  ASSERT_LT(fitted.quads, static_cast<double>(kFrames)) << "the canvas is not composited from tiles";
  const std::array<double, 2> tiled_red = red_in_boxes(fitted);
  EXPECT_GE(tiled_red[0], 0.4) << "from tiles at zoom " << fitted.zoom << ", the instance of A";
  EXPECT_GE(tiled_red[1], 0.4) << "from tiles at zoom " << fitted.zoom << ", the instance of B holding A";
  EXPECT_EQ(read_view().targets, 0.0);
}

// What the descriptions now say holds on the client's road: an override
// path of three steps is refused with the limit by set_override and
// clear_override alike, before anything is sent, and one of two steps
// whose first is no instance by the editor, naming that step; a style
// slot beside the text kind is refused by name; an empty scene or style
// name, hug on a frame without auto layout, an instance index past the
// end, an empty text, and clearing a slot or an override that holds
// nothing are accepted and read back as done. No answer carries a type
// name of the code or a control character.
TEST_F(ClientExportsEndToEnd, AnswersKeepTheRulesTheDescriptionsState) {
  ASSERT_FALSE(start("rules", "Rules").empty());
  const std::string three = R"(["$3.handle","$3.handle","$3.handle"])";
  const std::vector<Call> calls = {
      {"create_scene", R"({"name":"Card"})"},                                                            // 0
      {"activate_scene", R"({"index":1})"},                                                              // 1
      {"create_frame", R"({"x":0,"y":0,"width":100,"height":60,"name":"Card"})"},                        // 2
      {"create_text", R"({"content":"Title","x":8,"y":8,"size":14,"parent":"$2.handle"})"},              // 3
      {"activate_scene", R"({"index":0})"},                                                              // 4
      {"create_frame", R"({"x":0,"y":0,"width":400,"height":300,"name":"Page"})"},                       // 5
      {"create_scene_instance", R"({"target":"$0.scenes.1.handle","parent":"$5.handle","index":0,"x":10,"y":10,)"
                                R"("width":100,"height":60})"},                                          // 6
      {"set_override", R"({"instance":"$6.handle","path":)" + three + R"(,"value":{"key":"text","content":"x"}})"},  // 7
      {"clear_override", R"({"instance":"$6.handle","path":)" + three + R"(,"key":"text"})"},             // 8
      {"set_override", R"({"instance":"$6.handle","path":["$3.handle","$3.handle"],)"
                       R"("value":{"key":"visible","visible":false}})"},                                 // 9
      {"set_override", R"({"instance":"$6.handle","path":["$3.handle"],"value":{"key":"text","content":"Plan"}})"},  // 10
      {"rename_scene", R"({"scene":"$0.scenes.1.handle","name":""})"},                                   // 11
      {"create_style", R"({"name":"","value":{"kind":"color","paints":[]}})"},                           // 12
      {"rename_style", R"({"style":"$12.subject","name":""})"},                                          // 13
      {"set_sizing", R"({"node":"$5.handle","sizing":{"width":{"mode":"hug"},"height":{"mode":"fixed"}}})"},  // 14
      {"create_scene_instance", R"({"target":"$0.scenes.1.handle","parent":"$5.handle","index":1000000000000000,)"
                                R"("x":200,"y":10,"width":100,"height":60})"},                           // 15
      {"create_text", R"({"content":"T","x":0,"y":200,"size":14,"parent":"$5.handle"})"},                // 16
      {"set_node_text", R"({"node":"$16.handle","content":""})"},                                        // 17
      {"clear_node_style", R"({"node":"$5.handle","kind":"color","slot":"fill"})"},                      // 18
      {"clear_override", R"({"instance":"$6.handle","path":["$3.handle"],"key":"opacity"})"},            // 19
      {"clear_node_style", R"({"node":"$16.handle","kind":"text","slot":"fill"})"},                      // 20
  };
  const std::vector<Answer> answers = session(calls);
  ASSERT_EQ(answers.size(), calls.size());
  const std::set<std::size_t> refused = {7, 8, 9, 20};
  for (std::size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i].refused, refused.contains(i)) << i << " " << answers[i].tool << ": " << answers[i].text;
  }
  for (const std::size_t i : {7, 8}) {
    EXPECT_EQ(answers[i].text,
              "an override path may name at most 2 nodes, and 3 were given; the renderer composites 2 levels of "
              "nesting, so a deeper override would change a node that reaches no canvas")
        << i << " " << answers[i].tool;
  }
  // Two steps reach the editor, which names the step that draws no scene.
  EXPECT_EQ(answers[9].text,
            fmt::format("The editor refused: step 0 of the override path is node {}, a text in scene {}; every step "
                        "but the last has to be a scene instance, because the steps after it name nodes in the "
                        "scene it draws",
                        answers[3].at("handle"), answers[0].at("scenes.1.handle")));
  // A slot beside a kind that has none is named, not sent.
  EXPECT_EQ(answers[20].text, "The member \"slot\" names a colour slot and goes only with the kind \"color\"; leave "
                              "it out for the kind \"text\".");
  // The refused paths stored nothing: the one override is the title's.
  const json::Value overridden = answers[10].value();
  ASSERT_NE(overridden.find("overrides"), nullptr) << answers[10].text;
  EXPECT_EQ(overridden.find("overrides")->as_array().size(), 1u) << answers[10].text;
  // Accepted as described, and read back so.
  const json::Value scenes = answers[11].value();
  ASSERT_NE(scenes.find("scenes"), nullptr) << answers[11].text;
  ASSERT_EQ(scenes.find("scenes")->as_array().size(), 2u) << answers[11].text;
  EXPECT_EQ(scenes.find("scenes")->as_array()[1].find("name")->as_string(), "") << answers[11].text;
  EXPECT_FALSE(answers[12].at("subject").empty()) << answers[12].text;
  EXPECT_EQ(answers[13].at("subject"), answers[12].at("subject")) << answers[13].text;
  EXPECT_EQ(answers[14].at("sizing.width.mode"), "hug") << answers[14].text;
  EXPECT_EQ(answers[17].at("text"), "") << answers[17].text;
  EXPECT_EQ(answers[17].at("handle"), answers[16].at("handle")) << answers[17].text;
  // Nothing the code is written in reaches the client.
  for (const Answer& answer : answers) {
    SCOPED_TRACE(answer.tool + ": " + answer.text);
    for (const std::string_view name : {"Id(", "NodeId", "SceneId", "StyleId", "std::", "Edit::", "Reply::"}) {
      EXPECT_EQ(answer.text.find(name), std::string::npos) << name;
    }
    EXPECT_TRUE(std::none_of(answer.text.begin(), answer.text.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n'; }));
  }
}

// The colour patch `colour` (within 8 levels) of a picture: its pixel
// count and the box around it.
struct Patch {
  std::size_t count = 0;
  Box box{-1, -1, -1, -1};
};
Patch patch_of(const DecodedImage& image, const Rgb& colour) {
  Patch patch;
  const Box whole{0, 0, static_cast<int>(image.width()), static_cast<int>(image.height())};
  patch.box = extent(image, whole, [&](const Rgb& p) { return difference(p, colour) <= 8; });
  for (int y = 0; y < whole.y1; ++y) {
    for (int x = 0; x < whole.x1; ++x) patch.count += difference(pixel(image, x, y), colour) <= 8 ? 1 : 0;
  }
  return patch;
}

// A 1440 x 1024 screen played by a client shows whole on the canvas the
// panels leave free: its four corner marks all show in the screenshot,
// below the top bar and between the panels, on black where it leaves that
// room uncovered, and a click where its top-left mark is drawn follows
// that mark's link to the next screen.
TEST_F(ClientExportsEndToEnd, APlayingScreenFitsTheCanvasBetweenThePanels) {
  ASSERT_FALSE(start("playback", "Playback").empty());
  struct Mark {
    const char* name;
    int x, y;
    Rgb colour;
  };
  const std::array<Mark, 4> marks = {Mark{"Back", 0, 0, {230, 120, 20}}, Mark{"Right", 1380, 0, {30, 160, 80}},
                                     Mark{"Low", 0, 964, {200, 40, 160}}, Mark{"Far", 1380, 964, {40, 90, 220}}};
  const Rgb next{120, 40, 200};
  std::vector<Call> calls = {
      {"create_frame", R"({"x":0,"y":0,"width":1440,"height":1024,"name":"Landing"})"},
      {"create_frame", R"({"x":1600,"y":0,"width":1440,"height":1024,"name":"Next"})"},
      {"set_node_fill", R"({"node":"$1.handle","colors":[{"red":0.470588,"green":0.156863,"blue":0.784314}]})"},
  };
  for (const Mark& mark : marks) {
    calls.push_back({"create_frame", fmt::format(R"({{"x":{},"y":{},"width":60,"height":60,"name":"{}","parent":"$0.handle"}})",
                                                 mark.x, mark.y, mark.name)});
    calls.push_back({"set_node_fill", fmt::format(R"({{"node":"${}.handle","colors":[{{"red":{},"green":{},"blue":{}}}]}})",
                                                  calls.size() - 1, mark.colour[0] / 255.0, mark.colour[1] / 255.0,
                                                  mark.colour[2] / 255.0)});
  }
  calls.push_back({"add_interaction",
                   R"({"node":"$3.handle","index":0,"trigger":{"type":"click"},"action":{"type":"navigate",)"
                   R"("to":{"type":"artboard","node":"$1.handle"}},"transition":{"kind":"instant","durationMs":0,)"
                   R"("easing":"linear"}})"});
  calls.push_back({"list_scenes", "{}"});
  const std::size_t scenes = calls.size() - 1;
  calls.push_back({"start_prototype", fmt::format(R"({{"screen":{{"type":"artboard","scene":"${}.scenes.0.handle",)"
                                                  R"("node":"$0.handle"}}}})",
                                                  scenes)});
  const std::vector<Answer> built = session(calls);
  ASSERT_EQ(built.size(), calls.size());
  for (const Answer& answer : built) ASSERT_FALSE(answer.refused) << answer.tool << ": " << answer.text;

  // The screenshot the client reads once the playback runs, and window
  // pixels a picture pixel.
  float scale = 1.0F;
  const auto shoot = [&](const std::string& name, const std::vector<Call>& before) {
    return screenshot_after(name, before, scale);
  };
  const auto playing = shoot("playing.png", {});
  ASSERT_TRUE(playing.has_value());
  // The canvas between the panels (280 wide) and under the top bar (48
  // high), in picture pixels.
  const int width = static_cast<int>(playing->width());
  const int height = static_cast<int>(playing->height());
  const int left = static_cast<int>(std::floor(280.0F / scale));
  const int top = static_cast<int>(std::floor(48.0F / scale));
  std::vector<Patch> shown;
  for (const Mark& mark : marks) {
    SCOPED_TRACE(mark.name);
    const Patch patch = patch_of(*playing, mark.colour);
    shown.push_back(patch);
    ASSERT_GT(patch.count, 100u) << "the mark is hidden";
    EXPECT_GE(patch.box.x0, left);
    EXPECT_LE(patch.box.x1, width - left);
    EXPECT_GE(patch.box.y0, top);
    EXPECT_LE(patch.box.y1, height);
  }
  // Whole marks, and all four the same size: nothing of the screen is cut.
  for (const Patch& patch : shown) {
    EXPECT_NEAR(static_cast<double>(patch.count), static_cast<double>(shown[0].count),
                static_cast<double>(shown[0].count) * 0.1);
  }
  EXPECT_EQ(patch_of(*playing, next).count, 0u);
  // No canvas lies around the playing screen: where it leaves the canvas
  // between the panels uncovered, that is black, not the canvas's grey.
  const Box screen{shown[0].box.x0, shown[0].box.y0, shown[3].box.x1, shown[3].box.y1};
  std::optional<std::pair<int, int>> around;
  if (screen.x0 - left > 8) {
    around = {(left + screen.x0) / 2, (screen.y0 + screen.y1) / 2};
  } else if (screen.y0 - top > 8) {
    around = {(screen.x0 + screen.x1) / 2, (top + screen.y0) / 2};
  }
  ASSERT_TRUE(around.has_value()) << "the screen leaves no canvas beside or above it";
  EXPECT_LE(difference(pixel(*playing, around->first, around->second), Rgb{0, 0, 0}), 2)
      << "at " << around->first << ", " << around->second;

  const Box& back = shown[0].box;
  const auto clicked = shoot("clicked.png", {{"click", fmt::format(R"({{"x":{},"y":{}}})",
                                                                   std::round((back.x0 + back.x1) / 2.0F * scale),
                                                                   std::round((back.y0 + back.y1) / 2.0F * scale))}});
  ASSERT_TRUE(clicked.has_value());
  EXPECT_GT(patch_of(*clicked, next).count, shown[0].count * 10) << "the click missed the mark it saw";
  EXPECT_EQ(patch_of(*clicked, marks[1].colour).count, 0u);
}

// A phone screen that a click slides the next one in over: the client's
// playback gets no wall time, so the screenshot after the click is the
// transition's first frame. It shows the playing screen alone, nothing of
// the next one beside it in the canvas; halfway through the next screen
// is drawn only inside the playing screen's place, and at the end it
// stands there whole.
TEST_F(ClientExportsEndToEnd, AScreenThatSlidesInIsSeenOnlyInsideThePlayingScreen) {
  ASSERT_FALSE(start("slide", "Slide").empty());
  const Rgb home{230, 120, 20};
  const Rgb next{120, 40, 200};
  const Rgb go{30, 160, 80};
  const auto fill = [](std::size_t call, const Rgb& c) {
    return Call{"set_node_fill", fmt::format(R"({{"node":"${}.handle","colors":[{{"red":{},"green":{},"blue":{}}}]}})",
                                             call, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0)};
  };
  std::vector<Call> calls = {
      {"create_frame", R"({"x":0,"y":0,"width":390,"height":844,"name":"Home"})"},
      {"create_frame", R"({"x":600,"y":0,"width":390,"height":844,"name":"Next"})"},
      {"create_frame", R"({"x":165,"y":392,"width":60,"height":60,"name":"Go","parent":"$0.handle"})"},
  };
  calls.push_back(fill(0, home));
  calls.push_back(fill(1, next));
  calls.push_back(fill(2, go));
  calls.push_back({"add_interaction",
                   R"({"node":"$2.handle","index":0,"trigger":{"type":"click"},"action":{"type":"navigate",)"
                   R"("to":{"type":"artboard","node":"$1.handle"}},"transition":{"kind":"slideIn","direction":"left",)"
                   R"("durationMs":300,"easing":"linear"}})"});
  calls.push_back({"list_scenes", "{}"});
  calls.push_back({"start_prototype", fmt::format(R"({{"screen":{{"type":"artboard","scene":"${}.scenes.0.handle",)"
                                                  R"("node":"$0.handle"}}}})",
                                                  calls.size() - 1)});
  const std::vector<Answer> built = session(calls);
  ASSERT_EQ(built.size(), calls.size());
  for (const Answer& answer : built) ASSERT_FALSE(answer.refused) << answer.tool << ": " << answer.text;

  float scale = 1.0F;
  const auto playing = screenshot_after("playing.png", {}, scale);
  ASSERT_TRUE(playing.has_value());
  const Patch screen = patch_of(*playing, home);
  const Patch button = patch_of(*playing, go);
  ASSERT_GT(screen.count, 1000u) << "the screen is not shown";
  ASSERT_GT(button.count, 100u);
  EXPECT_EQ(patch_of(*playing, next).count, 0u);

  const auto first = screenshot_after(
      "first.png",
      {{"click", fmt::format(R"({{"x":{},"y":{}}})", std::round((button.box.x0 + button.box.x1) / 2.0F * scale),
                             std::round((button.box.y0 + button.box.y1) / 2.0F * scale))}},
      scale);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(patch_of(*first, next).count, 0u) << "the next screen shows before it moves";
  const Patch still = patch_of(*first, home);
  EXPECT_EQ(still.box, screen.box) << "the first frame is the playing screen";
  EXPECT_EQ(still.count, screen.count);

  const std::string advance = R"({"prototypeSession":"$0.prototypeSession","prototypeRevision":"$0.prototypeRevision",)"
                              R"("ms":150})";
  const auto halfway = screenshot_after("halfway.png", {{"get_prototype", "{}"}, {"advance_prototype_clock", advance}},
                                        scale);
  ASSERT_TRUE(halfway.has_value());
  const Patch coming = patch_of(*halfway, next);
  ASSERT_GT(coming.count, 100u) << "the next screen has not come in";
  EXPECT_GE(coming.box.x0, screen.box.x0 - 1);
  EXPECT_LE(coming.box.x1, screen.box.x1 + 1) << "the next screen is drawn beside the playing one";
  EXPECT_GE(coming.box.y0, screen.box.y0 - 1);
  EXPECT_LE(coming.box.y1, screen.box.y1 + 1);

  const auto ended = screenshot_after("ended.png", {{"get_prototype", "{}"}, {"advance_prototype_clock", advance}},
                                      scale);
  ASSERT_TRUE(ended.has_value());
  const Patch arrived = patch_of(*ended, next);
  for (const auto& [got, want] : {std::pair{arrived.box.x0, screen.box.x0}, {arrived.box.y0, screen.box.y0},
                                  {arrived.box.x1, screen.box.x1}, {arrived.box.y1, screen.box.y1}}) {
    EXPECT_NEAR(got, want, 1) << "the next screen stands where the first one played";
  }
  EXPECT_EQ(patch_of(*ended, home).count, 0u);
}

// A horizontal scroller of cards on a phone screen: the cards past its
// right edge are what scrolling brings in, so get_diagnostics lists none
// of them; a card placed below the row, where the row never scrolls, is
// the one clipped away.
TEST_F(ClientExportsEndToEnd, CardsAScrollerBringsInAreNotClippedAway) {
  ASSERT_FALSE(start("scroller", "Scroller").empty());
  std::vector<Call> calls = {
      {"create_frame", R"({"x":0,"y":0,"width":390,"height":844,"name":"Home"})"},
      {"create_frame", R"({"x":0,"y":100,"width":390,"height":120,"name":"Row","parent":"$0.handle"})"},
      {"set_frame_scroll", R"({"node":"$1.handle","scroll":"horizontal"})"},
  };
  for (int i = 0; i < 5; ++i) {
    calls.push_back({"create_frame", fmt::format(R"({{"x":{},"y":10,"width":160,"height":100,"name":"Card {}",)"
                                                 R"("parent":"$1.handle"}})",
                                                 10 + 170 * i, i)});
  }
  const std::size_t lost = calls.size();
  calls.push_back({"create_frame", R"({"x":10,"y":200,"width":160,"height":100,"name":"Lost","parent":"$1.handle"})"});
  calls.push_back({"get_diagnostics", "{}"});
  const std::vector<Answer> answers = session(calls);
  ASSERT_EQ(answers.size(), calls.size());
  for (const Answer& answer : answers) ASSERT_FALSE(answer.refused) << answer.tool << ": " << answer.text;
  const json::Value report = answers.back().value();
  const json::Value* rows = report.find("rows");
  ASSERT_NE(rows, nullptr) << answers.back().text;
  std::vector<std::string> clipped;
  for (const json::Value& row : rows->as_array()) {
    if (row.find("reason")->as_string() == "clipped away") clipped.emplace_back(row.find("node")->as_string());
  }
  EXPECT_EQ(clipped, std::vector<std::string>{answers[lost].at("handle")}) << answers.back().text;
}

// ------------------------------------------------------- a damaged asset

// A package whose zip entry of one picture fails its check opens with the
// other picture drawn. The client edits it; saving it in place is refused
// with what the damaged bytes met, saving it as a new package writes the
// edit and the picture that reads and names the one left out, and a new
// run reopens the copy with the edit and that picture.
TEST_F(ClientExportsEndToEnd, ADamagedPictureLeavesTheRestOfTheDocumentSavableAsANewPackage) {
  constexpr std::array<int, 3> kKept{230, 120, 20};
  constexpr std::array<int, 3> kDamaged{20, 160, 90};
  const std::vector<domain::AssetId> ids = save_pictures_package("damaged.florn", {{"Kept", kKept}, {"Damaged", kDamaged}});
  ASSERT_EQ(ids.size(), 2U);
  damage_zipped_asset("damaged.florn", ids[1]);
  const std::string damaged = ids[1].to_string();
  const std::size_t drawn = 2000;  // of the 200 × 200 picture

  editor_ = launch("damaged");
  ASSERT_TRUE(wait_for_token()) << editor_->output();
  const std::vector<Answer> opened = session(
      {{"list_project_roots", "{}"}, {"open_project", R"({"discard":true,"root":"$0.roots.0.id","path":"damaged.florn"})"}});
  ASSERT_EQ(opened.size(), 2U);
  ASSERT_FALSE(opened[1].refused) << opened[1].text << editor_->output();
  const std::string approved = opened[0].at("roots.0.id");
  std::uint64_t window = editor_->window();
  (void)grown_into_editor(window);
  EXPECT_TRUE(shows_colour(window, kKept, drawn)) << editor_->output();

  const std::vector<Answer> saved = session({
      {"create_frame", R"({"x":-220,"y":140,"width":120,"height":40,"name":"Added"})"},
      {"save_project", fmt::format(R"({{"root":"{}","path":"damaged.florn"}})", approved)},
      {"save_project", fmt::format(R"({{"root":"{}","path":"copy.florn"}})", approved)},
  });
  ASSERT_EQ(saved.size(), 3U);
  EXPECT_FALSE(saved[0].refused) << saved[0].text;
  EXPECT_TRUE(saved[1].refused) << saved[1].text;
  EXPECT_NE(saved[1].text.find(fmt::format("\"{}\" could not be written: the asset `{}` could not be read",
                                           (root() / "damaged.florn").string(), damaged)),
            std::string::npos)
      << saved[1].text;
  EXPECT_TRUE(saved[1].text.ends_with("CRC error")) << saved[1].text;
  ASSERT_FALSE(saved[2].refused) << saved[2].text << editor_->output();
  EXPECT_EQ(saved[2].at("path"), "copy.florn") << saved[2].text;
  EXPECT_EQ(saved[2].at("leftOutAssets.0"), damaged) << saved[2].text;
  EXPECT_EQ(saved[2].at("leftOutAssets.1"), "") << saved[2].text;
  EXPECT_TRUE(editor_->wait_for_log("the saved package goes without an asset that could not be read locator=" + approved +
                                    "/copy.florn asset=" + damaged))
      << editor_->output();

  // On disk: the copy holds the edit, both pictures' nodes and the bytes
  // of the one that read; the damaged package is as it was.
  auto copy = store()->open(at("copy.florn"));
  ASSERT_TRUE(copy) << copy.error().message();
  for (const char* name : {"Added", "Kept", "Damaged"}) EXPECT_TRUE(has_node_named(copy->document, name)) << name;
  EXPECT_TRUE(copy->assets->load(ids[0]).has_value());
  EXPECT_FALSE(copy->assets->load(ids[1]).has_value());
  auto original = store()->open(at("damaged.florn"));
  ASSERT_TRUE(original) << original.error().message();
  EXPECT_FALSE(has_node_named(original->document, "Added"));

  // A new run reopens the copy: the edit is there and the picture that
  // read is drawn; the one left out shows as missing.
  editor_.reset();
  editor_ = launch("reopened");
  ASSERT_TRUE(wait_for_token()) << editor_->output();
  const std::vector<Answer> reopened =
      session({{"open_project", fmt::format(R"({{"discard":true,"root":"{}","path":"copy.florn"}})", approved)}});
  ASSERT_EQ(reopened.size(), 1U);
  ASSERT_FALSE(reopened[0].refused) << reopened[0].text << editor_->output();
  window = editor_->window();
  (void)grown_into_editor(window);
  const std::vector<Answer> nodes = session({{"get_nodes", "{}"}});
  ASSERT_EQ(nodes.size(), 1U);
  std::vector<std::string> names;
  for (std::size_t i = 0; !nodes[0].at(fmt::format("nodes.{}.name", i)).empty(); ++i) {
    names.push_back(nodes[0].at(fmt::format("nodes.{}.name", i)));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Kept", "Damaged", "Added"})) << nodes[0].text;
  ASSERT_TRUE(shows_colour(window, kKept, drawn)) << editor_->output();
  const auto shot = screenshot(window);
  ASSERT_TRUE(shot) << shot.error();
  const auto damaged_pixels = std::ranges::count_if(shot->rgb, [&](const std::array<std::uint8_t, 3>& p) {
    return difference({p[0], p[1], p[2]}, kDamaged) <= 16;
  });
  EXPECT_EQ(damaged_pixels, 0);
}

}  // namespace
}  // namespace FLORN_UNIT

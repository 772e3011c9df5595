/*
 * Fixes the behaviour of the report: the list built for editor captures, the limits of `is_valid`,
 * the exact JSON text, and which texts the reader takes or refuses. The JSON tests mostly write a
 * report and read it back, then try hand-written texts that differ from a good one in a single
 * point.
 */
#include "protocol/capture/capture_report.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace florn::protocol {
namespace FLORN_UNIT {

TEST(CaptureReport, FinishEditorListsTheChromeSurfacesInDrawingOrder) {
  CaptureReport report{.source = "canvas-render"};
  // An old entry that must be gone afterwards, since the list is replaced and not extended.
  report.included = {"stale"};
  // Inspector stands before TopBar, against the enum order, to show that the result follows the
  // list. Welcome is there to show that it adds no word.
  report.surfaces = {{SurfaceKind::Inspector, {0, 0, 1, 1}},
                     {SurfaceKind::Welcome, {0, 0, 1, 1}},
                     {SurfaceKind::TopBar, {0, 0, 1, 1}}};
  CaptureReport::finish_editor(report);
  EXPECT_EQ(report.included, (std::vector<std::string>{"canvas", "inspector", "top-bar", "native-overlays"}));
  EXPECT_EQ(report.surfaces.size(), 3u);
}

TEST(CaptureReport, Validity) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(CaptureReport::is_valid(CaptureReport::framed()));
  EXPECT_TRUE(CaptureReport::is_valid({.source = "canvas-render"}));
  EXPECT_FALSE(CaptureReport::is_valid({.source = "Canvas-render"}));
  struct Case {
    std::array<float, 4> rect;
    // The sizes are tested at zero, below zero, NaN and infinity, the positions at NaN and
    // infinity; negative positions stay valid.
    bool valid;
  } cases[] = {
      {{0, 0, 1, 1}, true},     {{-5, -5, 0.5f, 2}, true}, {{0, 0, 0, 1}, false},  {{0, 0, 1, nan}, false},
      {{nan, 0, 1, 1}, false},  {{0, inf, 1, 1}, false},   {{0, 0, inf, 1}, false}, {{0, 0, 1, -1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.rect));
    CaptureReport report{.source = "scene-render", .surfaces = {{SurfaceKind::Settings, c.rect}}};
    EXPECT_EQ(CaptureReport::is_valid(report), c.valid);
  }
}

TEST(CaptureReport, JsonIsCompactOrderedAndReadsBack) {
  const CaptureReport framed = CaptureReport::framed();
  EXPECT_EQ(capture_report_to_json(framed),
            R"({"source":"scene-render","included":["scene-content"],"unavailable":[],)"
            R"("excluded":["top-bar","left-panel","inspector","grid","native-overlays"],)"
            R"("warning":"This framed image deliberately excludes the editor interface; do not verify panel contents from this image.",)"
            R"("surfaces":[]})");

  // The quotes and the newline in the warning make the round trip cover string escaping too.
  CaptureReport report{.source = "canvas-render", .warning = "a \"b\"\n"};
  report.surfaces = {{SurfaceKind::ColourPicker, {1, 0.1f, 200, 16.5f}}};
  const std::string text = capture_report_to_json(report);
  // Whole numbers keep a ".0", and 0.1f comes out as "0.1" rather than with the digits of its
  // nearest double.
  EXPECT_NE(text.find(R"({"kind":"colour-picker","rect":[1.0,0.1,200.0,16.5]})"), std::string::npos) << text;
  EXPECT_EQ(capture_report_from_json(text).value(), report);
  EXPECT_EQ(capture_report_from_json(" " + text + "\n").value(), report);
}

TEST(CaptureReport, JsonRefusals) {
  CaptureReport infinite{.source = "canvas-render"};
  infinite.surfaces = {{SurfaceKind::TopBar, {0, 0, std::numeric_limits<float>::infinity(), 1}}};
  // Infinity is written as null, and null is not accepted as a number, so this text is also the
  // first of the refused ones below.
  const std::string with_null = capture_report_to_json(infinite);
  EXPECT_NE(with_null.find("[0.0,0.0,null,1.0]"), std::string::npos);

  // Stops before `surfaces`, so each case supplies that member and the closing brace. The source
  // "x" is not one `is_valid` accepts, yet texts built on this base decode below: reading does not
  // judge the source.
  const std::string base = R"({"source":"x","included":[],"unavailable":[],"excluded":[],"warning":"",)";
  const std::string refused[] = {
      with_null,
      base + R"("surfaces":[],"extra":1})",
      base + R"("surfaces":[{"kind":"top-bar","rect":[1,2,3]}]})",
      base + R"("surfaces":[{"kind":"top-bar","rect":[1,2,3,4,5]}]})",
      base + R"("surfaces":[{"kind":"top-bar","rect":[1,2,3,4],"z":0}]})",
      base + R"("surfaces":[{"kind":"toolbar","rect":[1,2,3,4]}]})",
      base + R"("surfaces":[]} {})",
      R"({"source":"x"})",
      R"(["canvas-render",[],[],[],"",[],7])",
      base + R"("surfaces":[{"kind":"color-picker","rect":[1,2,3,4]}]})",
  };
  for (const auto& text : refused) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(capture_report_from_json(text));
  }
  // Integers and exponents are numbers too, and the array form reads.
  EXPECT_TRUE(capture_report_from_json(base + R"("surfaces":[{"kind":"top-bar","rect":[1,2e1,3,4]}]})"));
  // In the array form the members go by position, and the surface inside is an array of kind and
  // rect as well.
  EXPECT_TRUE(capture_report_from_json(R"(["canvas-render",[],[],[],"",[["inspector",[0,0,1,1]]]])"));
  // A kind may also be given as an object with the word as its key and null as its value.
  EXPECT_TRUE(capture_report_from_json(base + R"("surfaces":[{"kind":{"colour-picker":null},"rect":[1,2,3,4]}]})"));
}

}  // namespace
}  // namespace florn::protocol

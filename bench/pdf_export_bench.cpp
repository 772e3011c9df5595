// PDF export of one 1 000-node frame (600 filled and stroked shapes, 200
// gradients, 200 texts in two faces), beside cairo's PDF surface drawing the
// same geometry, colours and glyphs into memory, and poppler rendering our
// file. Run: build/release/bench/pdf_export_bench

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "application/pdf/pdf_export.hpp"
#include "application/pdf/testing/pdf_fixtures.hpp"
#include "application/pdf/testing/test_pdf_resources.hpp"
#include "base/math/srgb.hpp"
#include "smoke.hpp"
#include "temp_folder.hpp"

namespace {

using namespace florn;
using application::pdf::PdfTarget;
using application::pdf::testing::TestPdfResources;

// One rectangle as cairo will draw it, recorded while the matching node is built. With `gradient`
// set, `fill` is the colour at the top, fading to white, and there is no stroke.
struct Shape {
  float x, y, w, h;
  domain::Rgba fill;
  bool gradient;
};

// One text with its position. `family` must be a name registered with the resources, and `text`
// also serves as the key of its glyph list, so it has to be unique.
struct Label {
  float x, y;
  std::string family;
  std::string text;
};

// Builds the page and, in the same loops, the plain lists for cairo. A change to a node here needs
// the same change in its list entry or in the drawing code, or the two sides no longer draw the
// same picture.
struct Fixture {
  TestPdfResources resources;
  application::pdf::testing::Page page;
  domain::NodeId top;
  std::vector<Shape> shapes;
  std::vector<Label> labels;

  Fixture() {
    resources.add_font("DejaVu Sans", application::pdf::testing::system_font("DejaVuSans.ttf"));
    resources.add_font("FreeSans", application::pdf::testing::system_font("FreeSans.otf"));
    top = page.add(application::pdf::testing::frame_node(0, 0, 2000, 2000, {1, 1, 1, 1}));
    // 20 rows of 40 shapes at a step of 50, the last at (1950, 950).
    for (int i = 0; i < 800; ++i) {
      const float x = static_cast<float>(i % 40) * 50.0F;
      const float y = static_cast<float>(i / 40) * 50.0F;
      // The remainders by 7, 11 and 13 repeat together only after 1001, so all 800 colours differ.
      const domain::Rgba colour{static_cast<float>(i % 7) / 7.0F, static_cast<float>(i % 11) / 11.0F,
                                static_cast<float>(i % 13) / 13.0F, 1};
      // The last 200 shapes, rows 15 to 19.
      const bool gradient = i >= 600;
      shapes.push_back({x, y, 40, 30, colour, gradient});
      domain::Frame frame = domain::Frame::with_size(40, 30);
      if (gradient) {
        domain::Gradient g;
        g.center = {0.5F, 0.5F};
        g.size = {1, 1};
        g.stops = {{colour, 0}, {{1, 1, 1, 1}, 1}};
        frame.fill = {domain::Paint{domain::Paint::Gradient{g, true}}};
      } else {
        frame.fill = domain::Paint::one(colour);
        frame.strokes = {domain::Stroke::solid({0, 0, 0, 1}, 1)};
      }
      page.add_under(top, application::pdf::testing::make_node("Shape", domain::NodeData{frame}, x, y));
    }
    // 20 rows of 10 labels below the shapes; the last starts at (1800, 1980), still inside the
    // 2000-high frame. The families alternate, so the font changes with every label.
    for (int i = 0; i < 200; ++i) {
      Label label{static_cast<float>(i % 10) * 200.0F, 1600.0F + static_cast<float>(i / 10) * 20.0F,
                  i % 2 == 0 ? "DejaVu Sans" : "FreeSans", "Label number " + std::to_string(i)};
      page.add_under(top, application::pdf::testing::text_node(label.family, label.text, 12,
                                                               domain::FontWeight::Regular, label.x, label.y));
      // Moved only now, after the node has read its family, text and position.
      labels.push_back(std::move(label));
    }
    page.done();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Exports the single top frame and aborts on failure. The bytes are a member of the result, so
// without the move the return would copy them.
std::vector<std::uint8_t> export_ours() {
  Fixture& f = fixture();
  const PdfTarget target{f.page.scene.id(), f.top};
  auto exported = application::pdf::export_pdf(f.page.document, std::span(&target, 1), f.resources);
  if (!exported) std::abort();
  return std::move(exported->bytes);
}

void BM_ExportPdf(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = export_ours();
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond);

// Cairo hands over the PDF piece by piece; `closure` is the string that collects it and must live
// until the surface is finished.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Fonts are loaded and texts shaped before the loop, so the timed part is only drawing and writing
// the PDF.
void BM_CairoPdf(benchmark::State& state) {
  Fixture& f = fixture();
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  std::map<std::string, cairo_font_face_t*> faces;
  std::map<std::string, std::vector<cairo_glyph_t>> glyphs;
  for (const Label& label : f.labels) {
    const domain::Node node = application::pdf::testing::text_node(label.family, label.text, 12,
                                                                    domain::FontWeight::Regular, 0, 0);
    auto shaped = f.resources.shape_text(std::get<domain::Text>(node.data.kind), 1000, 100);
    if (!faces.contains(label.family)) {
      FT_Face face = nullptr;
      // FreeType does not copy this buffer, so the bytes must stay alive as long as the face. Only
      // the first label of a family comes here, and it needs at least one glyph.
      const auto& bytes = shaped->front().font->bytes;
      FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
      faces[label.family] = cairo_ft_font_face_create_for_ft_face(face, 0);
    }
    auto& list = glyphs[label.text];
    // The text was shaped at the origin, while cairo wants positions on the page, so the label's
    // own position is added.
    for (const auto& g : *shaped) list.push_back({g.glyph_id, label.x + g.x, label.y + g.y});
  }
  std::size_t size = 0;
  for (auto _ : state) {
    std::string out;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &out, 2000, 2000);
    cairo_t* cr = cairo_create(surface);
    for (const Shape& s : f.shapes) {
      // The document's colours are encoded to sRGB for cairo, which takes the numbers as they are.
      const float r = base::encode_srgb(s.fill.red);
      const float g = base::encode_srgb(s.fill.green);
      const float b = base::encode_srgb(s.fill.blue);
      cairo_rectangle(cr, s.x, s.y, s.w, s.h);
      if (s.gradient) {
        // Runs from the top edge to the bottom edge in page coordinates, so each shape needs its
        // own pattern.
        cairo_pattern_t* pattern = cairo_pattern_create_linear(s.x, s.y, s.x, s.y + s.h);
        cairo_pattern_add_color_stop_rgb(pattern, 0, r, g, b);
        cairo_pattern_add_color_stop_rgb(pattern, 1, 1, 1, 1);
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
        // The context still holds its own reference to the pattern; this drops only ours.
        cairo_pattern_destroy(pattern);
      } else {
        cairo_set_source_rgb(cr, r, g, b);
        // Keeps the path, which a plain fill would clear, so the stroke below can use it.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
      }
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_font_size(cr, 12);
    for (const Label& label : f.labels) {
      cairo_set_font_face(cr, faces[label.family]);
      const auto& list = glyphs[label.text];
      cairo_show_glyphs(cr, list.data(), static_cast<int>(list.size()));
    }
    cairo_destroy(cr);
    // Finishing writes the rest of the PDF through `append`, so the size is read only afterwards.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_CairoPdf)->Unit(benchmark::kMillisecond);

// Exports once, before the loop, so an iteration covers only poppler's run: process start,
// parsing, rendering and writing the PNG.
void BM_PdftoppmOurFile(benchmark::State& state) {
  const auto bytes = export_ours();
  const florn::bench::TempFolder folder("florn-pdf-bench");
  const std::string path = (folder / "ours.pdf").string();
  // The unnamed stream closes at the end of this statement, so the file is complete before poppler
  // reads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  for (auto _ : state) {
    // At 72 dpi one PDF point becomes one pixel. `-singlefile` leaves out the page number, so each
    // run overwrites the same image.
    if (std::system(("pdftoppm -r 72 -png -singlefile " + path + " " + (folder / "ours").string()).c_str()) != 0) {
      // Skipping does not leave a range loop by itself, hence the break.
      state.SkipWithError("pdftoppm failed");
      break;
    }
  }
}
BENCHMARK(BM_PdftoppmOurFile)->Unit(benchmark::kMillisecond)->Iterations(florn::bench::iterations(3));

}  // namespace

BENCHMARK_MAIN();

// The edit codec: decoding a batch of 256 edits near 1 MiB (paths, fills,
// styled text spans, shadows and long names) beside only splitting the same
// text into owned fields at GS, RS and US.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "protocol/codec/edit.hpp"
#include "protocol/wire/separators.hpp"

namespace {

using namespace florn::protocol;

// Generates one large batch of edits as text and times decoding it against cutting it at its
// separators. `Line` assembles a single edit, the builder functions fill in four kinds of them,
// and `batch_text` strings these and the renames together behind a header. All values derive from
// the edit's index, so the text is the same on each run. Both benchmarks read the one string held
// by `batch`, which makes their bytes per second directly comparable.
const std::string kNode = "0190a000-0000-7000-8000-000000000002";

// A separator goes in front of each appended field, so an empty field still takes up a place and
// the text gains no trailing separator.
class Line {
 public:
  explicit Line(std::string verb) : text_(std::move(verb)) {}
  Line& operator<<(const std::string& field) {
    text_ += kUnitSeparator;
    text_ += field;
    return *this;
  }
  // A number from a step: below 100 times `scale`, or in [0, 1] for scale 0.
  Line& number(int step, int scale) {
    // The remainder is taken before the division, which bounds the result. With scale 0, step 3
    // gives 111 % 101 = 10, so 0.10; with scale 3, step 300 gives 11100 % 9973 = 1127, so 33.81.
    // Cutting to 8 characters only trims decimals at the scales used here.
    const double value = scale == 0 ? step * 37 % 101 / 100.0 : step * 37 % 9973 * scale / 100.0;
    return *this << std::to_string(value).substr(0, 8);
  }
  std::string text() const { return text_; }

 private:
  std::string text_;
};

// A path of 110 cubic segments.
std::string path_edit(int n) {
  Line line("newpath");
  line << "" << std::to_string(n) << "10.5" << "20.25" << "1" << "0.25" << "0.5" << "0.75" << "1";
  line << "1" << "2" << "0" << "0" << "1" << "1";
  line << "1" << "0" << "0" << "0" << "110";
  // The count of 110 that ends the header has to match this loop. Each segment is "c" and six
  // numbers, so 770 fields follow.
  for (int i = 0; i < 110; ++i) {
    line << "c";
    for (int k = 0; k < 6; ++k) line.number(n * 7 + i * 6 + k, 3);
  }
  line << "Path " + std::to_string(n);
  return line.text();
}

// 64 colours.
std::string fill_edit(int n) {
  Line line("fill");
  line << kNode;
  // No count precedes the values, unlike in the other builders, so the number of fields alone says
  // how many colours there are: 256 numbers at four each.
  for (int i = 0; i < 64 * 4; ++i) line.number(n + i, 0);
  return line.text();
}

// 16 spans of 200 characters each.
std::string spans_edit(int n) {
  Line line("textspans");
  line << kNode << "16";
  // Must run as often as the count written above. Each span takes ten fields, and its text is one
  // repeated letter, so it can never contain a separator.
  for (int i = 0; i < 16; ++i) {
    line << std::string(200, static_cast<char>('a' + (n + i) % 26)) << "Inter Display" << "14.5" << "semi bold"
         << "italic" << "0.1" << "0.2" << "0.3" << "1" << "-0.25";
  }
  return line.text();
}

// 16 shadows.
std::string effects_edit(int n) {
  Line line("effects");
  line << kNode << "16";
  for (int i = 0; i < 16; ++i) {
    line << "drop shadow" << "1";
    for (int k = 0; k < 4; ++k) line.number(n + i + k, 1);
    line << "0.1" << "0.2" << "0.3" << "0.5";
  }
  return line.text();
}

std::string batch_text() {
  // The separator is a char, so it is made a string first; adding it straight to the literal would
  // move a pointer instead of joining text. The "256" must equal the loop's bound.
  std::string text = "batch" + std::string(1, kUnitSeparator) + "256";
  for (int i = 0; i < 256; ++i) {
    text += kRecordSeparator;
    // The five kinds take turns. 256 is 51 * 5 + 1, so there are 52 paths and 51 of each other
    // kind.
    switch (i % 5) {
      case 0:
        text += path_edit(i);
        break;
      case 1:
        text += fill_edit(i);
        break;
      case 2:
        text += spans_edit(i);
        break;
      case 3:
        text += effects_edit(i);
        break;
      default:
        text += (Line("rename") << kNode << std::string(4000, static_cast<char>('A' + i % 26))).text();
        break;
    }
  }
  return text;
}

const std::string& batch() {
  static const std::string text = batch_text();
  return text;
}

void EditDecodeBatch(benchmark::State& state) {
  const std::string& text = batch();
  // Checked once before timing, since a decoder that gives up early would otherwise look fast.
  if (!Edit::decode(text)) state.SkipWithError("the batch does not decode");
  for (auto _ : state) benchmark::DoNotOptimize(Edit::decode(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(EditDecodeBatch)->Unit(benchmark::kMillisecond);

// Owned fields cut at every GS, RS and US: the least any reader does.
void SplitBatchFields(benchmark::State& state) {
  const std::string& text = batch();
  for (auto _ : state) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == kUnitSeparator || c == kRecordSeparator || c == kGroupSeparator) {
        fields.emplace_back(text, start, i - start);
        start = i + 1;
      }
    }
    // The last field has no separator after it, so the loop leaves it for this line.
    fields.emplace_back(text, start, text.size() - start);
    benchmark::DoNotOptimize(fields);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(SplitBatchFields)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

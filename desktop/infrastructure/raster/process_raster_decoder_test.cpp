// The client against the real worker and against deliberately broken ones.

#include "infrastructure/raster/process_raster_decoder.hpp"

#include <chrono>
#include <filesystem>
#include <vector>
#include <thread>

#include <sched.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "application/raster/decode.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "infrastructure/raster/testing/built_programs.hpp"
#include "infrastructure/raster/testing/run_process.hpp"

namespace florn::infrastructure::raster_worker {
namespace FLORN_UNIT {

using application::raster::testing::Bytes;
using Clock = std::chrono::steady_clock;
using testing::printf_bytes;
using testing::TempFolder;

const std::string kWorker = testing::worker_program();

// Deadlines no loaded machine comes near, for every test whose subject is
// not a deadline: only the behaviour under test can fail it.
constexpr WorkerDeadlines kPatient{std::chrono::minutes(5), std::chrono::minutes(5)};

Bytes red_png() {
  application::raster::testing::PngSpec spec;
  spec.color_type = 2;
  spec.samples = {255, 0, 0};
  return application::raster::testing::write_png(spec);
}

std::string message_of(const std::expected<application::images::DecodedImage,
                                           application::images::ImageDecodeError>& result) {
  return result ? std::string("decoded") : result.error().message();
}

// Every kind of answer the worker streams differently, each decoded through
// the worker and in process.
void expect_decodes_like_in_process() {
  const ProcessRasterDecoder decoder(kWorker, kPatient);
  Bytes rgb;
  for (int i = 0; i < 8 * 8; ++i) rgb.insert(rgb.end(), {10, 100, 200});
  // Pixels of many pages cross the pipe as whole pages; the odd sizes leave
  // partial pages at both ends, and the largest take the huge-page road,
  // given back by the worker as they are read.
  const auto noise_png = [](std::uint32_t width, std::uint32_t height) {
    application::raster::testing::PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.color_type = 6;
    spec.samples = application::raster::testing::noise(std::size_t{width} * height * 4, width);
    spec.compression_level = 1;
    return application::raster::testing::write_png(spec);
  };
  const std::vector<Bytes> inputs = {
      red_png(),
      application::raster::testing::write_jpeg(8, 8, rgb),
      application::raster::testing::write_webp_lossless(3, 2, application::raster::testing::noise(24)),
      noise_png(257, 131),
      noise_png(1031, 1027),
      noise_png(1703, 1601),
      application::raster::testing::write_webp_lossy(1500, 1400, application::raster::testing::noise(1500 * 1400 * 3, 7)),
      // JPEG rows cross while the rest is decoded.
      application::raster::testing::write_jpeg(1031, 1027, application::raster::testing::noise(1031 * 1027 * 3, 3)),
      application::raster::testing::write_jpeg(700, 301, application::raster::testing::noise(700 * 301 * 3, 4)),
      // Taller than the worker's ring of rows, which it goes round.
      application::raster::testing::write_jpeg(513, 4500, application::raster::testing::noise(513 * 4500 * 3, 5)),
  };
  for (const Bytes& input : inputs) {
    const auto local = application::raster::decode(input);
    const auto remote = decoder.decode(input);
    ASSERT_TRUE(local.has_value());
    ASSERT_TRUE(remote.has_value()) << remote.error().message();
    EXPECT_EQ(remote->width(), local->width());
    EXPECT_EQ(remote->height(), local->height());
    EXPECT_TRUE(std::ranges::equal(remote->rgba(), local->rgba()));
  }
  const auto refused = decoder.decode(Bytes{0xFF, 0xD8, 0xFF, 0xD9});
  EXPECT_EQ(message_of(refused), "invalid image: JPEG has no frame dimensions");
}

TEST(ProcessRasterDecoder, DecodesEveryFormatLikeTheInProcessRoutine) { expect_decodes_like_in_process(); }

TEST(ProcessRasterDecoder, DecodesEveryFormatLikeTheInProcessRoutineOnASingleCore) {
  // Pinned to one processor, the client readies the pixels' pages only as
  // it reads them, unless they come while the worker decodes. The worker
  // and the client's threads inherit the pinning.
  std::thread pinned([] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    expect_decodes_like_in_process();
  });
  pinned.join();
}

TEST(ProcessRasterDecoder, RefusalsBeforeAnyProcessStarts) {
  // The executable does not exist: had a process been wanted, the answer
  // would be that the worker is unavailable.
  const ProcessRasterDecoder decoder("/nonexistent/florn-raster-worker", kPatient);
  EXPECT_EQ(message_of(decoder.decode(Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0})),
            "unsupported image: unrecognized image signature; expected PNG, JPEG or WebP");
  EXPECT_EQ(message_of(decoder.decode(Bytes(33554433, 0xFF))),
            "image encoded bytes is 33554433, exceeding the limit of 33554432");
  EXPECT_EQ(message_of(decoder.decode_named(red_png(), "photo.jpg")),
            "invalid image: image extension disagrees with content signature");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(message_of(decoder.decode(red_png())), "invalid image: image decoder worker unavailable");
  }
  EXPECT_EQ(message_of(ProcessRasterDecoder(kWorker, kPatient).decode_named(red_png(), "photo.PNG")), "decoded");
}

TEST(ProcessRasterDecoder, WorkerThatDoesNotAnnounceItselfIsReportedAtOnce) {
  // At once means long before the start deadline: a call that waited for
  // the deadline would take a minute, one that waited for the sleeping
  // script two.
  TempFolder folder;
  const std::vector<std::pair<std::string, std::string>> workers = {
      {"wrong-byte", "printf X; exec sleep 120"},
      {"exits", "exit 0"},
      {"crashes", "kill -SEGV $$"},
  };
  for (const auto& [name, body] : workers) {
    SCOPED_TRACE(name);
    const ProcessRasterDecoder decoder(folder.script(name, body), {std::chrono::minutes(1), std::chrono::minutes(5)});
    const auto began = Clock::now();
    EXPECT_EQ(message_of(decoder.decode(red_png())), "invalid image: image decoder worker did not start");
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(20));
  }
}

TEST(ProcessRasterDecoder, SilentWorkerIsKilledAtTheDeadline) {
  // The worker would sleep two minutes: the answer, and a call far shorter
  // than that, show that it was killed at the deadline, not waited for.
  TempFolder folder;
  const std::chrono::milliseconds deadline(500);
  const ProcessRasterDecoder decoder(folder.script("silent", "printf R; exec sleep 120"),
                                     {std::chrono::minutes(5), deadline});
  const auto began = Clock::now();
  EXPECT_EQ(message_of(decoder.decode(red_png())),
            "image decode time (milliseconds) is 2001, exceeding the limit of 2000");
  const auto took = Clock::now() - began;
  EXPECT_GE(took, deadline);
  EXPECT_LT(took, std::chrono::seconds(30));

  const WorkerDeadlines editor = ProcessRasterDecoder(kWorker).deadlines();
  EXPECT_EQ(editor.start, std::chrono::seconds(10));
  EXPECT_EQ(editor.answer, std::chrono::seconds(2));
}

TEST(ProcessRasterDecoder, WorkerThatLeavesWhileInputIsWrittenDoesNotEndTheCaller) {
  TempFolder folder;
  const ProcessRasterDecoder decoder(folder.script("leaves", "printf R; exit 0"));
  Bytes big = red_png();
  big.resize(16 * 1024 * 1024, 0);  // far more than a pipe holds
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(message_of(decoder.decode(big)),
              "invalid image: image decoder failed or exceeded worker memory limit");
  }
}

TEST(ProcessRasterDecoder, JudgesEveryAnswerTheWorkerMightGive) {
  TempFolder folder;
  const auto frame = [](std::uint8_t tag, std::uint32_t width, std::uint32_t height, std::size_t pixels) {
    Bytes out = {tag};
    for (const std::uint32_t side : {width, height}) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(side >> (8 * i)));
    }
    out.resize(out.size() + pixels, 0x7F);
    return out;
  };
  const auto error = [](std::string_view json) {
    Bytes out = {0x01};
    out.insert(out.end(), json.begin(), json.end());
    return out;
  };
  const std::string failed = "invalid image: image decoder failed or exceeded worker memory limit";
  const std::string malformed = "invalid image: image decoder refused malformed input";
  const std::string pixel_length = "invalid image: invalid decoder pixel length";
  struct Case {
    const char* name;
    Bytes answer;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"2x2 with 16 bytes", frame(0, 2, 2, 16), "decoded"},
      {"2x2 with 15 bytes", frame(0, 2, 2, 15), pixel_length},
      {"2x2 with 17 bytes", frame(0, 2, 2, 17), pixel_length},
      {"9000 wide", frame(0, 9000, 1, 5), "image width is 9000, exceeding the limit of 8192"},
      {"zero high", frame(0, 1, 0, 0), "invalid image: image width and height must both be nonzero"},
      {"short success header", Bytes{0, 1, 0, 0, 0, 1}, failed},
      {"nothing", Bytes{}, failed},
      {"other tag", Bytes{0x07, 1, 2, 3}, failed},
      {"limit with an extra member",
       error(R"({"Limit":{"actual":9000,"resource":"Width","limit":8192,"extra":true}})"),
       "image width is 9000, exceeding the limit of 8192"},
      {"reason", error(R"( {"Unsupported":{"reason":"nope"}} )"), "unsupported image: nope"},
      {"memory limit named by the worker", error(R"({"Limit":["WorkerMemory",1,2]})"),
       "image decoder memory is 2, exceeding the limit of 1"},
      {"negative limit", error(R"({"Limit":{"resource":"Width","limit":-1,"actual":1}})"), malformed},
      {"unknown kind", error(R"({"Bogus":{}})"), malformed},
      {"not json", error("R"), malformed},
      {"empty error", error(""), malformed},
  };
  // The client readies a buffer for the pixels the input announces: each
  // answer is judged alike whether the input announces 1×1 or exactly the
  // 2×2 most answers claim.
  application::raster::testing::PngSpec two_by_two;
  two_by_two.width = 2;
  two_by_two.height = 2;
  two_by_two.samples = Bytes(16, 1);
  const std::vector<std::pair<const char*, Bytes>> inputs = {
      {"1x1 input", red_png()}, {"2x2 input", application::raster::testing::write_png(two_by_two)}};
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = "printf '" + printf_bytes(Bytes{'R'}) + printf_bytes(c.answer) + "'";
    const ProcessRasterDecoder decoder(folder.script("answer" + std::to_string(index++), body), kPatient);
    for (const auto& [input_name, input] : inputs) {
      SCOPED_TRACE(input_name);
      const auto result = decoder.decode(input);
      EXPECT_EQ(message_of(result), c.message);
      if (result) {
        EXPECT_EQ(result->width(), 2u);
        EXPECT_EQ(Bytes(result->rgba().begin(), result->rgba().end()), Bytes(16, 0x7F));
      }
    }
  }
}

TEST(ProcessRasterDecoder, LongAnswersAreReadWholeUpToTheCap) {
  TempFolder folder;
  const std::string cut_json = R"({"Invalid":{"reason":"cut"}})";
  // Tag, JSON and blanks fill the answer to exactly 134221825 bytes; the
  // bytes after that would spoil the JSON were they read.
  const std::size_t blanks = 134221825 - 1 - cut_json.size();
  struct Case {
    const char* name;
    std::string body;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"reason far longer than the first read",
       R"(printf 'R\001{"Invalid":{"reason":"'; yes x | tr -d '\n' | head -c 300000; printf '"}}')",
       "invalid image: " + std::string(300000, 'x')},
      {"success frame with pixels to spare",
       R"(printf 'R\000\002\000\000\000\002\000\000\000'; head -c 1000000 /dev/zero)",
       "invalid image: invalid decoder pixel length"},
      {"answer past the cap",
       "printf 'R\\001" + cut_json + "'; yes ' ' | head -c " + std::to_string(blanks) + "; printf 'spoiled'",
       "invalid image: cut"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessRasterDecoder decoder(folder.script("long" + std::to_string(index++), c.body), kPatient);
    EXPECT_EQ(message_of(decoder.decode(red_png())), c.message);
  }
}

TEST(ProcessRasterDecoder, FramesCutShortOrOverlongAreRefusedWhateverTheInputAnnounced) {
  // The input announces 1031×1027, so the pixels go straight into the
  // buffer readied for that size; a frame of another size, or one that
  // ends early or runs on, is judged on what actually arrived.
  TempFolder folder;
  application::raster::testing::PngSpec spec;
  spec.width = 1031;
  spec.height = 1027;
  spec.color_type = 6;
  spec.samples = application::raster::testing::noise(std::size_t{1031} * 1027 * 4);
  const Bytes input = application::raster::testing::write_png(spec);
  const std::size_t pixels = std::size_t{1031} * 1027 * 4;
  const std::string header = R"(printf 'R\000\007\004\000\000\003\004\000\000'; )";
  const auto letters = [](std::size_t count) {
    return "yes A | tr -d '\\n' | head -c " + std::to_string(count);
  };
  const std::string pixel_length = "invalid image: invalid decoder pixel length";
  struct Case {
    const char* name;
    std::string body;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"whole frame", header + letters(pixels), "decoded"},
      {"dies halfway through the pixels", header + letters(pixels / 2) + "; kill -KILL $$", pixel_length},
      {"dies after the header", header + "kill -KILL $$", pixel_length},
      {"one pixel byte short", header + letters(pixels - 1), pixel_length},
      {"one pixel byte over", header + letters(pixels + 1), pixel_length},
      {"another size than announced", R"(printf 'R\000\002\000\000\000\002\000\000\000'; )" + letters(16),
       "decoded"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessRasterDecoder decoder(folder.script("cut" + std::to_string(index++), c.body), kPatient);
    const auto result = decoder.decode(input);
    EXPECT_EQ(message_of(result), c.message);
    if (result) {
      EXPECT_EQ(std::size_t{result->width()} * result->height() * 4, result->rgba().size());
      EXPECT_TRUE(std::ranges::all_of(result->rgba(), [](std::uint8_t byte) { return byte == 'A'; }));
    }
  }
}

std::size_t entries_in(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

TEST(ProcessRasterDecoder, OverlappingDecodesLeaveNothingBehind) {
  const ProcessRasterDecoder decoder(kWorker, kPatient);
  const Bytes input = red_png();
  // Warm up whatever the runtime keeps open for good, then count.
  ASSERT_TRUE(decoder.decode(input).has_value());
  const std::size_t descriptors = entries_in("/proc/self/fd");
  const std::size_t threads = entries_in("/proc/self/task");

  // Any descriptor, thread or child a call kept would show a hundredfold.
  constexpr int kThreads = 8;
  constexpr int kEach = 16;
  std::atomic<int> decoded{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        const auto image = decoder.decode(input);
        if (image && image->rgba()[0] == 0xFF) decoded.fetch_add(1);
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(decoded.load(), kThreads * kEach);

  EXPECT_EQ(entries_in("/proc/self/fd"), descriptors);
  EXPECT_EQ(entries_in("/proc/self/task"), threads);
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD) << "no child is left, reaped or not";
}

}  // namespace
}  // namespace florn::infrastructure::raster_worker

// The pipeline cache file: every file a device may find where its cache
// belongs leaves it working, only one made for it is handed to the driver,
// and the write-back is atomic with private modes.

#include "gpu/pipeline_cache.hpp"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gpu/internal/core.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "shaders/test_shaders.hpp"

namespace florn::gpu {
namespace FLORN_UNIT {

namespace fs = std::filesystem;
using testing::GpuTest;
using testing::must;

fs::path fresh_folder() {
  std::string pattern = (fs::temp_directory_path() / "florn-pipeline-cache-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void write_file(const fs::path& path, const std::vector<std::byte>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::byte> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

unsigned mode_of(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

bool holds_staged_file(const fs::path& folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().filename().string().find(".staged-") != std::string::npos) return true;
  }
  return false;
}

class PipelineCacheTest : public GpuTest {
 protected:
  // A device of its own reading (and, as it ends, writing) `path`.
  static Device device_with_cache(const fs::path& path) {
    return must(adapter().request_device({"cache test device", {}, path.string()}));
  }

  // Builds one pipeline on `on`, as a pass's first binding does.
  static bool build_one(const Device& on) {
    BindGroupLayout group = must(on.create_bind_group_layout(
        {"solid layout", {{0, ShaderStage::fragment, BindingType::uniform_buffer}}}));
    RenderPipelineDescriptor d;
    d.label = "cached solid";
    d.layout = must(on.create_pipeline_layout({"solid pipeline layout", {group}}));
    d.vertex.module = must(on.create_shader_module({"vertex", &shaders::test_shaders, "fullscreen.vert"}));
    d.fragment = FragmentState{must(on.create_shader_module({"fragment", &shaders::test_shaders, "solid.frag"})),
                               "main",
                               {{TextureFormat::rgba8unorm, std::nullopt}}};
    RenderPipeline pipeline = must(on.create_render_pipeline(d));
    return pipeline.shared_->ensure_built() != VK_NULL_HANDLE;
  }

  // The bytes a device of this adapter writes after compiling the pipeline.
  static std::vector<std::byte> valid_cache_bytes() {
    const fs::path folder = fresh_folder();
    {
      Device maker = device_with_cache(folder / "made.bin");
      EXPECT_TRUE(build_one(maker));
      EXPECT_TRUE(maker.save_pipeline_cache());
    }
    std::vector<std::byte> bytes = read_file(folder / "made.bin");
    fs::remove_all(folder);
    return bytes;
  }
};

void poke_u32(std::vector<std::byte>& bytes, std::size_t at, std::uint32_t value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

TEST_F(PipelineCacheTest, OnlyACacheMadeForThisDeviceIsUsedAndEveryOtherLeavesItWorking) {
  const std::vector<std::byte> valid = valid_cache_bytes();
  constexpr std::size_t header_size = sizeof(VkPipelineCacheHeaderVersionOne);
  ASSERT_GE(valid.size(), header_size);
  // A driver whose cache keeps pipelines (more than its header) serves the
  // pipeline from it; one that keeps only the header compiles it again.
  const bool keeps_pipelines = valid.size() > header_size;
  enum class Use : std::uint8_t { none, whole, drivers_call };
  struct Case {
    const char* name;
    // Lays out what the device finds at `path`.
    std::function<void(const fs::path& path)> lay_out;
    Use use;
    // Whether the device can write its cache to `path`.
    bool writable = true;
  };
  const auto with = [&](std::function<void(std::vector<std::byte>&)> change) {
    return [&valid, change](const fs::path& path) {
      std::vector<std::byte> bytes = valid;
      change(bytes);
      write_file(path, bytes);
    };
  };
  std::vector<Case> cases = {
      {"none", [](const fs::path&) {}, Use::none},
      {"valid", with([](std::vector<std::byte>&) {}), Use::whole},
      {"foreign uuid", with([](std::vector<std::byte>& b) {
         b[offsetof(VkPipelineCacheHeaderVersionOne, pipelineCacheUUID)] ^= std::byte{0xff};
       }),
       Use::none},
      {"wrong vendor", with([](std::vector<std::byte>& b) {
         poke_u32(b, offsetof(VkPipelineCacheHeaderVersionOne, vendorID), 0x10de);
       }),
       Use::none},
      {"wrong device", with([](std::vector<std::byte>& b) {
         poke_u32(b, offsetof(VkPipelineCacheHeaderVersionOne, deviceID), 0xbeef);
       }),
       Use::none},
      {"empty", with([](std::vector<std::byte>& b) { b.clear(); }), Use::none},
      {"truncated header", with([](std::vector<std::byte>& b) { b.resize(20); }), Use::none},
      {"header longer than the file", with([](std::vector<std::byte>& b) {
         poke_u32(b, offsetof(VkPipelineCacheHeaderVersionOne, headerSize), static_cast<std::uint32_t>(b.size() + 1));
       }),
       Use::none},
      {"garbage", with([](std::vector<std::byte>& b) {
         for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::byte>(i * 37 + 11);
       }),
       Use::none},
      {"a folder in place of the file", [](const fs::path& path) { fs::create_directories(path / "inside"); },
       Use::none, false},
      {"a file in place of the folder", [](const fs::path& path) { write_file(path.parent_path(), {}); }, Use::none,
       false},
  };
  if (keeps_pipelines) {
    // Cut inside the driver's own data, its header intact: ours to pass on,
    // the driver's to take or refuse, and either way the device works.
    cases.push_back({"cut inside the driver's data",
                     with([&](std::vector<std::byte>& b) { b.resize(header_size + (b.size() - header_size) / 2); }),
                     Use::drivers_call});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = fresh_folder();
    const fs::path path = std::string_view(c.name) == "a file in place of the folder"
                              ? root / "blocked" / "cache.bin"
                              : root / "florn" / "pipeline-cache.bin";
    fs::create_directories(root / "florn");
    c.lay_out(path);
    {
      Device device = device_with_cache(path);
      EXPECT_TRUE(build_one(device));
      const PipelineCacheCounts counts = device.pipeline_cache_counts();
      if (c.use != Use::drivers_call) {
        EXPECT_EQ(counts.loaded_bytes, c.use == Use::whole ? valid.size() : 0u);
      }
      EXPECT_EQ(counts.compiled + counts.from_cache, 1u);
      if (c.use == Use::none) {
        EXPECT_EQ(counts.compiled, 1u);
      }
      if (c.use == Use::whole && keeps_pipelines) {
        EXPECT_EQ(counts.from_cache, 1u);
      }
      // A cache that cannot be written says so, and what stood in the way.
      const auto saved = device.save_pipeline_cache();
      EXPECT_EQ(saved.has_value(), c.writable) << (saved ? std::string() : saved.error());
      if (!c.writable && !saved) {
        EXPECT_NE(saved.error().find(root.string()), std::string::npos) << saved.error();
      }
    }
    EXPECT_FALSE(holds_staged_file(path.parent_path()));
    // What was written over a file that was not used is one the next start
    // takes whole.
    if (c.writable) {
      const std::vector<std::byte> written = read_file(path);
      Device next = device_with_cache(path);
      EXPECT_EQ(next.pipeline_cache_counts().loaded_bytes, written.size());
      EXPECT_GE(written.size(), header_size);
    }
    fs::remove_all(root);
  }
  EXPECT_TRUE(messages().take().empty());
}

TEST_F(PipelineCacheTest, TheHeaderIsCheckedFieldByField) {
  PipelineCacheIdentity identity{0x10005, 7, {}};
  for (std::uint8_t i = 0; i < 16; ++i) identity.uuid[i] = i;
  std::vector<std::byte> good(40);
  poke_u32(good, 0, 32);
  poke_u32(good, 4, VK_PIPELINE_CACHE_HEADER_VERSION_ONE);
  poke_u32(good, 8, identity.vendor_id);
  poke_u32(good, 12, identity.device_id);
  std::memcpy(good.data() + 16, identity.uuid, 16);
  struct Case {
    const char* name;
    std::size_t at;
    std::uint32_t value;
    std::optional<PipelineCacheDiscard> discard;
  };
  const Case cases[] = {
      {"as made", 0, 32, std::nullopt},
      {"header too short", 0, 16, PipelineCacheDiscard::wrong_header},
      {"header past the end", 0, 41, PipelineCacheDiscard::truncated},
      {"another header version", 4, 2, PipelineCacheDiscard::wrong_header},
      {"another vendor", 8, 0x1002, PipelineCacheDiscard::foreign_vendor},
      {"another device", 12, 8, PipelineCacheDiscard::foreign_device},
      {"another driver build", 20, 0xffffffff, PipelineCacheDiscard::foreign_uuid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::byte> bytes = good;
    poke_u32(bytes, c.at, c.value);
    const auto checked = check_pipeline_cache(bytes, identity);
    if (!c.discard) {
      EXPECT_TRUE(checked);
      continue;
    }
    ASSERT_FALSE(checked);
    EXPECT_EQ(discard_reason(checked.error()), discard_reason(*c.discard));
  }
  EXPECT_EQ(check_pipeline_cache(std::span(good).first(31), identity).error(), PipelineCacheDiscard::truncated);
}

TEST_F(PipelineCacheTest, TheWriteIsStagedAndRenamedWithPrivateModes) {
  const fs::path root = fresh_folder();
  const std::vector<std::byte> bytes(100, std::byte{7});
  const fs::path path = root / "cache" / "florn" / "pipeline-cache.bin";
  ASSERT_TRUE(write_pipeline_cache(path, bytes));
  EXPECT_EQ(read_file(path), bytes);
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_EQ(mode_of(root / "cache"), 0700u);
  EXPECT_EQ(mode_of(root / "cache" / "florn"), 0700u);
  EXPECT_FALSE(holds_staged_file(path.parent_path()));

  // A write that fails part way (the file size limit cuts it off) leaves
  // the previous cache whole beside no staged file; the next one succeeds.
  const std::vector<std::byte> larger(256 << 10, std::byte{9});
  {
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 64 << 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const auto failed = write_pipeline_cache(path, larger);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("writing"), std::string::npos) << failed.error();
  }
  EXPECT_EQ(read_file(path), bytes);
  EXPECT_FALSE(holds_staged_file(path.parent_path()));
  // A staged file a crashed run left behind stands in no later write's way.
  const fs::path left = path.string() + ".staged-" + std::to_string(::getpid());
  write_file(left, {});
  ASSERT_TRUE(write_pipeline_cache(path, larger));
  EXPECT_EQ(read_file(path), larger);
  fs::remove(left);

  // A rename that fails (a folder holds the name) leaves the folder as it
  // was and no staged file.
  const fs::path blocked = root / "blocked.bin";
  fs::create_directories(blocked / "inside");
  const auto failed = write_pipeline_cache(blocked, bytes);
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("renaming"), std::string::npos) << failed.error();
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  EXPECT_FALSE(holds_staged_file(root));
  fs::remove_all(root);
}

}  // namespace FLORN_UNIT
}  // namespace florn::gpu

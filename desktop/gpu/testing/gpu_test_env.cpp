#include "gpu/testing/gpu_test_env.hpp"

#include <dlfcn.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gpu/internal/core.hpp"

// The software driver, the validation layer and the libraries under them
// keep allocations past the instance's end; those are theirs, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libvulkan_lvp.so\n"
         "leak:libVkLayer_khronos_validation.so\n"
         "leak:libLLVM\n"
         "leak:libX11.so\n"
         "leak:libxcb.so\n"
         "leak:libSDL2\n"
         "leak:libdbus-1.so\n"
         "leak:libfontconfig.so\n";
}

namespace florn::gpu::testing {
namespace {

// The folder the driver keeps its shader cache under: the user's cache
// folder, else `.cache` in the account's home (not `$HOME`'s).
std::string driver_cache_folder() {
  if (const char* xdg = getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') return xdg;
  passwd entry{};
  passwd* found = nullptr;
  std::array<char, 4096> text{};
  if (getpwuid_r(getuid(), &entry, text.data(), text.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return {};
  }
  return std::string(found->pw_dir) + "/.cache";
}

}  // namespace

void use_lavapipe() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (getenv("VK_DRIVER_FILES") == nullptr && getenv("VK_ICD_FILENAMES") == nullptr) {
      for (const char* path : {"/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", "/usr/share/vulkan/icd.d/lvp_icd.aarch64.json"}) {
        if (std::filesystem::exists(path)) {
          setenv("VK_DRIVER_FILES", path, 1);
          break;
        }
      }
    }
    // Kept loaded after the instance ends, so leak reports can name them.
    for (const char* library : {"libvulkan_lvp.so", "libVkLayer_khronos_validation.so"}) {
      dlopen(library, RTLD_NOW | RTLD_NODELETE);
    }
    // A private runtime folder, removed again when the process ends.
    // A forked child that exits leaves it alone.
    static char runtime[] = "/tmp/florn-gpu-test-XXXXXX";
    static const pid_t owner = getpid();
    if (mkdtemp(runtime) != nullptr) {
      setenv("XDG_RUNTIME_DIR", runtime, 1);
      // A renderer made as the window's would read and write the user's
      // pipeline cache: tests keep theirs here instead. The driver's own
      // shader cache stays where the driver looks without that (else every
      // test process and editor it starts compiles each shader anew).
      if (getenv("MESA_SHADER_CACHE_DIR") == nullptr) {
        const std::string driver_cache = driver_cache_folder();
        if (!driver_cache.empty()) setenv("MESA_SHADER_CACHE_DIR", driver_cache.c_str(), 1);
      }
      setenv("XDG_CACHE_HOME", (std::filesystem::path(runtime) / "cache").c_str(), 1);
      std::atexit([] {
        if (getpid() != owner) return;
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
      });
    }
  });
}

void GpuMessages::add(std::string message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(std::move(message));
}

std::vector<std::string> GpuMessages::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(messages_, {});
}

namespace {

struct Suite {
  GpuMessages messages;
  std::optional<Instance> instance;
  std::optional<Adapter> adapter;
  std::optional<Device> device;
  std::optional<Queue> queue;
};

// Detached threads of the driver may still report while the process ends.
Suite& suite() {
  static Suite* s = new Suite;
  return *s;
}

}  // namespace

void GpuTest::SetUpTestSuite() {
  use_lavapipe();
  Suite& s = suite();
  auto instance = Instance::create({true, [](std::string_view m) { suite().messages.add(std::string(m)); }});
  ASSERT_TRUE(instance.has_value()) << instance.error().message();
  s.instance = *instance;
  auto adapter = s.instance->request_adapter();
  ASSERT_TRUE(adapter.has_value()) << adapter.error().message();
  s.adapter = *adapter;
  auto device = s.adapter->request_device({"test device", s.adapter->features()});
  ASSERT_TRUE(device.has_value()) << device.error().message();
  s.device = *device;
  s.device->set_uncaptured_error_handler([](const GpuError& e) { suite().messages.add("uncaptured: " + e.message()); });
  s.queue = s.device->queue();
}

void GpuTest::TearDownTestSuite() {
  Suite& s = suite();
  if (!s.device) return;
  (void)s.device->poll(Maintain::wait());
  // Once the last handle goes, the device and everything it kept alive go too.
  std::weak_ptr<internal::DeviceShared> shared = s.device->owner_->shared;
  s.queue.reset();
  s.device.reset();
  EXPECT_TRUE(shared.expired()) << "the device outlived its last handle";
  s.adapter.reset();
  s.instance.reset();
}

void GpuTest::SetUp() {
  ASSERT_TRUE(suite().device.has_value()) << "no GPU device";
  suite().messages.take();
}

void GpuTest::TearDown() {
  if (suite().device) (void)suite().device->poll(Maintain::wait());
  for (const std::string& m : suite().messages.take()) ADD_FAILURE() << "GPU reported: " << m;
}

Device& GpuTest::device() { return *suite().device; }
Queue& GpuTest::queue() { return *suite().queue; }
Adapter& GpuTest::adapter() { return *suite().adapter; }
Instance& GpuTest::instance() { return *suite().instance; }
GpuMessages& GpuTest::messages() { return suite().messages; }

void GpuTest::wait_idle() {
  auto status = device().poll(Maintain::wait());
  ASSERT_TRUE(status.has_value()) << status.error().message();
}

std::vector<std::uint8_t> GpuTest::read_texture(const Texture& texture) {
  const Extent3d size = texture.size();
  const TextureFormat format = texture.format();
  const std::uint32_t texel = format == TextureFormat::stencil8 ? 1 : format == TextureFormat::depth32float ? 4
                                                                                                           : bytes_per_texel(format);
  const std::uint32_t row = size.width * texel;
  const std::uint32_t pitch = (row + 255) / 256 * 256;
  auto buffer = device().create_buffer({"readback", std::uint64_t{pitch} * size.height,
                                        BufferUsage::map_read | BufferUsage::copy_dst});
  EXPECT_TRUE(buffer.has_value());
  if (!buffer) return {};
  CommandEncoder encoder = device().create_command_encoder("readback");
  auto copied = encoder.copy_texture_to_buffer({texture}, {*buffer, {0, pitch, size.height}}, {size.width, size.height, 1});
  EXPECT_TRUE(copied.has_value()) << copied.error().message();
  const SubmissionIndex index = queue().submit({encoder.finish()});
  bool mapped = false;
  buffer->map_async(MapMode::read, 0, 0, [&](std::expected<void, GpuError> r) { mapped = r.has_value(); });
  auto polled = device().poll(Maintain::wait_for(index));
  EXPECT_TRUE(polled.has_value());
  EXPECT_TRUE(mapped);
  std::vector<std::uint8_t> out;
  if (!mapped) return out;
  auto bytes = buffer->mapped_range();
  for (std::uint32_t y = 0; y < size.height; ++y) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data()) + std::size_t{y} * pitch;
    out.insert(out.end(), begin, begin + row);
  }
  buffer->unmap();
  return out;
}

std::vector<std::uint8_t> GpuTest::read_buffer(const Buffer& source) {
  auto buffer = device().create_buffer({"readback", source.size(), BufferUsage::map_read | BufferUsage::copy_dst});
  EXPECT_TRUE(buffer.has_value());
  if (!buffer) return {};
  CommandEncoder encoder = device().create_command_encoder("readback");
  EXPECT_TRUE(encoder.copy_buffer_to_buffer(source, 0, *buffer, 0, source.size()).has_value());
  const SubmissionIndex index = queue().submit({encoder.finish()});
  bool mapped = false;
  buffer->map_async(MapMode::read, 0, 0, [&](std::expected<void, GpuError> r) { mapped = r.has_value(); });
  EXPECT_TRUE(device().poll(Maintain::wait_for(index)).has_value());
  EXPECT_TRUE(mapped);
  if (!mapped) return {};
  auto bytes = buffer->mapped_range();
  std::vector<std::uint8_t> out(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                reinterpret_cast<const std::uint8_t*>(bytes.data()) + bytes.size());
  buffer->unmap();
  return out;
}

}  // namespace florn::gpu::testing

#pragma once
// The first window's GPU device, made while the editor and its window come
// up. `start_early_gpu` (from the editor's entry, or else from the window's
// start hook; later calls do nothing) makes the instance, adapter and device
// on a thread of its own, while a second one lays the welcome screen out; the window's first
// renderer takes them with `take_early_gpu` and hands them to
// `Gpu::create`, which uses them only when their queue can present to the
// window. The thread then draws the welcome screen once into a small
// texture on that device, so that the driver builds the pipelines and
// compiles the code the first welcome frame needs while the window lays
// its screen out; it keeps what it drew with until `release_early_gpu`, so
// that the window's renderer shares the pipelines it built. After the
// window's first frame it builds the rest of that renderer's pipelines,
// then draws a small canvas with them (`warm_canvas_frame`).
//
// Nothing here reports anything: when making the device fails, nothing is
// taken and `Gpu::create` makes its own, with its own failures.

#include <expected>
#include <memory>
#include <optional>
#include <span>

#include "renderer/canvas/overlays/bands_overlay.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {

// Starts the thread; later calls do nothing. A thread that cannot be
// started leaves nothing to take.
void start_early_gpu();

// The device the thread made, waiting for it; once per process. None when
// `start_early_gpu` was never called, the device was taken already or the
// thread could not make it.
[[nodiscard]] std::optional<PreparedDevice> take_early_gpu();

// `Gpu::create` for `window`, with the early device when there is one to
// take; the thread may then let go of its warm-up renderer.
[[nodiscard]] std::expected<Gpu, GpuError> create_window_gpu(std::shared_ptr<shell::Window> window,
                                                             const GridStyle& dot_grid_style);

// The window's renderer exists: the thread may let go of its warm-up
// renderer once its frame is submitted.
void release_early_gpu();

// The window's renderer drew its first frame: the thread builds the render
// pipelines of its device that no frame has bound yet, those drawing into
// `format` first, then draws the canvas warm-up (`warm_canvas_frame`) for
// `format`, and ends. Once per process; later calls do nothing.
void build_pipelines_ahead(gpu::TextureFormat format);

// Waits until the thread has ended, telling it to build nothing more:
// after `release_early_gpu`, or at once when it made no device or was never
// started. The process must not end under the thread.
void join_early_gpu();

// Draws a screen of bands over the window (welcome, settings, and a sheet
// over either): `bands` in order, bottom first, in the panels' slot, over
// the first scene of the window's `surface` document, its canvas backdrop
// skipped when `covered`; `floating` (a menu open over the screen) in the
// floating band's slot above them.
[[nodiscard]] std::expected<FrameStats, GpuError> draw_band_screen(Gpu& gpu, const domain::Document& surface,
                                                                   std::span<const BandView> bands,
                                                                   const camera::Camera2d& view, float scale,
                                                                   bool covered, import::ImportedMeshes& meshes,
                                                                   const std::optional<gpu::Texture>& target,
                                                                   selection::Overlay floating = {});

// The welcome screen with no recent projects, as the window's first frame
// shows it, laid out, with the window's empty surface document under it.
struct FirstWelcome;
[[nodiscard]] std::shared_ptr<const FirstWelcome> lay_out_first_welcome();

// `welcome` drawn by `gpu` at `scale` into `target` (the whole texture is
// the window) over the cleared canvas.
[[nodiscard]] std::expected<FrameStats, GpuError> draw_welcome_screen(Gpu& gpu, const FirstWelcome& welcome,
                                                                      const gpu::Texture& target, float scale);

// A renderer on `device` for a window of `format` at `scale` times the
// welcome window's size, after it drew `welcome` once (submitted, not
// waited for); none when it could not be built.
[[nodiscard]] std::unique_ptr<Gpu> warm_welcome_frame(const gpu::Adapter& adapter, const gpu::Device& device,
                                                      gpu::TextureFormat format, float scale,
                                                      const FirstWelcome& welcome);

// What the canvas warm-up drew: the statistics of its first frame, and how
// many of its frames kept the picture and drew only the overlays again.
struct WarmCanvas {
  FrameStats first;
  std::uint64_t kept_frames = 0;
};

// A canvas of one card (a clipping frame with a drop shadow, texts, a
// picture with a layer blur, a star), a picture and two line icons beside
// it, under the overlays of an editor's frame (marks drawn into the frame
// and a panel recorded as a list), drawn by a renderer of its own on
// `device` for a window of `format` into a small texture, four frames at
// each of two zooms, submitted and not waited for; none when it could not
// be drawn. The drivers that compile their shaders for the state of each
// pipeline's first draw do that here, on the device the window's renderer
// shares these pipelines on.
[[nodiscard]] std::optional<WarmCanvas> warm_canvas_frame(const gpu::Adapter& adapter, const gpu::Device& device,
                                                          gpu::TextureFormat format);

}  // namespace florn::renderer::window

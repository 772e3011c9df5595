#pragma once
// The worker process's one allocator. process_allocator.cpp replaces the C
// library's malloc family and the C++ allocation operators, so that every
// allocation of the process (codec libraries and runtime included) is
// counted against it.

#include "infrastructure/raster/worker_allocator.hpp"

namespace florn::raster_worker_entry {

florn::infrastructure::raster_worker::WorkerAllocator& process_allocator();

}  // namespace florn::raster_worker_entry

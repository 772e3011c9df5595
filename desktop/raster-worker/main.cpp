// florn-raster-worker: decodes one raster image from standard input and
// answers on standard output. Arguments are not read.

#include "infrastructure/raster/raster_worker.hpp"
#include "raster-worker/process_allocator.hpp"

int main() {
  florn::infrastructure::raster_worker::run(florn::raster_worker_entry::process_allocator());
  return 0;
}

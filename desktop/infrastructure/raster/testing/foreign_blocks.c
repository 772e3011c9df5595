// Preloaded into the raster worker by its tests: before the worker's main,
// frees and resizes blocks made by strdup and strndup. In a sanitized build
// the sanitizer runtime makes those from its own heap, outside the worker's
// allocator, which must hand them back where they came from.

#define _GNU_SOURCE
#include <malloc.h>
#include <stdlib.h>
#include <string.h>

__attribute__((constructor)) static void free_foreign_blocks(void) {
  free(strdup("freed"));
  char* grown = realloc(strndup("resized", 3), 1 << 16);
  if (grown == NULL || memcmp(grown, "res", 4) != 0) abort();
  if (malloc_usable_size(grown) < (1 << 16)) abort();
  free(grown);
}

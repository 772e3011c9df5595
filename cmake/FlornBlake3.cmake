# florn_blake3: the BLAKE3 C implementation as Debian ships it in
# librust-blake3-dev, built as a static library. Every instruction-set kernel
# is built in and the dispatcher picks one at run time from the CPU's
# features. Third-party code: our warning flags do not apply.

file(GLOB FLORN_BLAKE3_DIRS LIST_DIRECTORIES true
  /usr/share/cargo/registry/blake3-*/c)
list(SORT FLORN_BLAKE3_DIRS COMPARE NATURAL ORDER DESCENDING)
list(GET FLORN_BLAKE3_DIRS 0 FLORN_BLAKE3_DIR)
if(NOT EXISTS "${FLORN_BLAKE3_DIR}/blake3.h")
  message(FATAL_ERROR "BLAKE3 C sources not found; install librust-blake3-dev")
endif()
message(STATUS "BLAKE3 C sources: ${FLORN_BLAKE3_DIR}")

set(FLORN_BLAKE3_SOURCES
  ${FLORN_BLAKE3_DIR}/blake3.c
  ${FLORN_BLAKE3_DIR}/blake3_dispatch.c
  ${FLORN_BLAKE3_DIR}/blake3_portable.c
)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
  # The assembly kernels hash about 1.6 times as fast as the intrinsics
  # sources built by GCC 12 (256 MiB with AVX2: 76 ms against 121 ms).
  list(APPEND FLORN_BLAKE3_SOURCES
    ${FLORN_BLAKE3_DIR}/blake3_sse2_x86-64_unix.S
    ${FLORN_BLAKE3_DIR}/blake3_sse41_x86-64_unix.S
    ${FLORN_BLAKE3_DIR}/blake3_avx2_x86-64_unix.S
    ${FLORN_BLAKE3_DIR}/blake3_avx512_x86-64_unix.S
  )
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "aarch64|arm64")
  list(APPEND FLORN_BLAKE3_SOURCES ${FLORN_BLAKE3_DIR}/blake3_neon.c)
endif()

add_library(florn_blake3 STATIC ${FLORN_BLAKE3_SOURCES})
target_include_directories(florn_blake3 SYSTEM PUBLIC ${FLORN_BLAKE3_DIR})
# The hashing loops are hot even in the development build.
target_compile_options(florn_blake3 PRIVATE -O3)

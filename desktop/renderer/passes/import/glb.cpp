/*
 * Turns the bytes of a glTF file into triangle meshes with materials, in world space. The parse
 * function first checks the container layout and the buffer sources on the raw bytes, then lets
 * tinygltf build its model, and last walks the scene's nodes, building a part from each triangle
 * primitive. Accessor data is read only through runs whose bounds were checked, and one byte
 * budget is shared by all primitives of an import. Helpers return a plain reason sentence on
 * failure, which parse wraps with the asset id; the first failure ends the import.
 */
#include "renderer/passes/import/glb.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "base/json/text_reader.hpp"
#include "base/json/value.hpp"
#include "base/math/srgb.hpp"
#include "base/text/format.hpp"
#include "renderer/passes/import/internal/tinygltf_reader.hpp"

namespace florn::renderer::import::glb {

namespace {

using Mat = std::array<double, 16>;  // column-major, element (c, r) at c * 4 + r
using V3 = std::array<float, 3>;

constexpr Mat identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Chunk type codes in the form read_u32 returns them, with the first byte of the file lowest.
constexpr std::uint32_t chunk_json = 0x4E4F534A;
constexpr std::uint32_t chunk_bin = 0x004E4942;

// A refusal's reason sentence; the caller wraps it with the asset id.
using Refusal = std::string;

// Assembles the value lowest byte first, whatever the machine's byte order. It checks no bounds:
// the caller must make sure that at + 4 bytes exist.
std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

bool is_binary(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
}

// The binary container's layout, checked before the reader sees the bytes:
// the length its header gives within the bytes given, and every chunk's
// 8-byte header and data within that length. (The reader's own check of the
// binary chunk leaves out the chunk's header, and a chunk cut short by up to
// 8 bytes would have it read past the end.)
std::optional<Refusal> check_container_layout(std::span<const std::uint8_t> bytes) {
  if (!is_binary(bytes)) return std::nullopt;
  if (bytes.size() < 12) {
    return fmt::format("its binary header is cut short: it takes 12 bytes and the file has {}", bytes.size());
  }
  // Held in 64 bits so that the sums with chunk lengths below cannot wrap.
  const std::uint64_t length = read_u32(bytes, 8);
  if (length > bytes.size()) {
    return fmt::format("its binary header gives a length of {} bytes, but the file has {}", length, bytes.size());
  }
  std::size_t chunk = 0;
  // Walks from chunk to chunk, starting after the 12-byte header. Each step advances by at least 8
  // bytes, so the loop ends even when chunks are empty. Bytes after the header's length are not
  // looked at.
  for (std::uint64_t at = 12; at < length; ++chunk) {
    if (length - at < 8) {
      return fmt::format("chunk {} at byte {} is cut short: its 8-byte header runs past the {} bytes the file's header gives",
                         chunk, at, length);
    }
    // The first field of a chunk header is the data length, without the 8 header bytes. A chunk at
    // byte 12 with length 100 ends at 12 + 8 + 100 = 120.
    const std::uint64_t end = at + 8 + read_u32(bytes, static_cast<std::size_t>(at));
    if (end > length) {
      return fmt::format("chunk {} at byte {} ends at byte {}, past the {} bytes the file's header gives", chunk, at,
                         end, length);
    }
    at = end;
  }
  return std::nullopt;
}

// The JSON text and whether a binary chunk follows, when the container is
// well formed; the reader words every other container fault.
struct Container {
  std::string_view json;
  bool has_bin = false;
};

// Returns a view into the given bytes, which must outlive it. Input without the binary magic is
// taken whole as JSON text with no binary chunk.
std::optional<Container> split_container(std::span<const std::uint8_t> bytes) {
  if (!is_binary(bytes)) return Container{{reinterpret_cast<const char*>(bytes.data()), bytes.size()}, false};
  // 20 bytes are the 12-byte file header plus the first chunk's 8-byte header, with its length at
  // 12 and its type at 16.
  if (bytes.size() < 20) return std::nullopt;
  const std::uint64_t length = std::min<std::uint64_t>(read_u32(bytes, 8), bytes.size());
  const std::uint64_t json_length = read_u32(bytes, 12);
  if (read_u32(bytes, 16) != chunk_json || 20 + json_length > length) return std::nullopt;
  Container container{{reinterpret_cast<const char*>(bytes.data()) + 20, static_cast<std::size_t>(json_length)}, false};
  const std::uint64_t next = 20 + json_length;
  // The next chunk's header must fit before its type is read. With 100 bytes of JSON it starts at
  // 120 and its type is at 124.
  container.has_bin = next + 8 <= length && read_u32(bytes, static_cast<std::size_t>(next + 4)) == chunk_bin;
  return container;
}

// Reasons 2 and 3, checked on the JSON itself before the reader could follow
// a URI or decode a data URI.
std::optional<Refusal> check_buffer_sources(std::span<const std::uint8_t> bytes) {
  const std::optional<Container> container = split_container(bytes);
  // Input that cannot be split or parsed passes here without a refusal, so that the reader gets to
  // report what is wrong with it.
  if (!container) return std::nullopt;
  const auto document = json::parse(container->json);
  if (!document || document->kind() != json::Value::Kind::Object) return std::nullopt;
  const json::Value* buffers = document->find("buffers");
  if (buffers == nullptr || buffers->kind() != json::Value::Kind::Array) return std::nullopt;
  const json::Value::Array& list = buffers->as_array();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].kind() != json::Value::Kind::Object) continue;
    const json::Value* uri = list[i].find("uri");
    if (uri == nullptr) continue;
    // Any uri refuses the file, data URIs included, and so does one that is not a string; that one
    // is shown as empty text.
    const std::string text = uri->kind() == json::Value::Kind::String ? std::string(uri->as_string()) : std::string{};
    return fmt::format("buffer {} lives outside the file at `{}`; only self-contained `.glb` is supported", i,
                       text);
  }
  // Buffers without a uri can only take their bytes from the binary chunk, so a plain JSON file
  // that declares a buffer ends here.
  if (!list.empty() && !container->has_bin) {
    return Refusal{
        "it declares a buffer and carries no binary chunk, so there are no vertices behind it; only a "
        "self-contained `.glb` is supported"};
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Accessors, read only after their bounds are checked.

// Bytes an import may still decode.
class Budget {
 public:
  // Compares before subtracting, because the unsigned remainder would wrap to a huge allowance. A
  // refused request leaves the remainder as it was.
  bool take(std::uint64_t bytes) {
    if (bytes > left_) return false;
    left_ -= bytes;
    return true;
  }

 private:
  std::uint64_t left_ = max_decoded_bytes;
};

Refusal too_large() { return fmt::format("it decodes to more than {} bytes of geometry", max_decoded_bytes); }

// Bytes per component; 0 marks a type this importer does not read, which read_floats turns into a
// refusal.
int component_size(int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
  }
}

// Components per element. The 0 for unknown types never equals the 2 or 3 that build_part asks
// for, so such an accessor is refused.
int component_count(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    case TINYGLTF_TYPE_MAT2: return 4;
    case TINYGLTF_TYPE_MAT3: return 9;
    case TINYGLTF_TYPE_MAT4: return 16;
    default: return 0;
  }
}

// A run of elements in a buffer view, bounds checked.
struct ElementRun {
  const std::uint8_t* base = nullptr;  // null: all zeros
  std::uint64_t stride = 0;
};

// Resolves a view index and an offset to a pointer and a stride, filling run only on success. The
// pointer leads into the model's buffer, so the model must outlive the run. With strided false the
// view's own stride is ignored and the elements are taken as tightly packed.
std::optional<Refusal> locate(const tinygltf::Model& model, int view_index, std::uint64_t offset,
                              std::uint64_t count, std::uint64_t element_size, bool strided, ElementRun& run) {
  if (view_index < 0 || static_cast<std::size_t>(view_index) >= model.bufferViews.size()) {
    return fmt::format("an accessor names buffer view {}, which does not exist", view_index);
  }
  const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(view_index)];
  if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size()) {
    return fmt::format("buffer view {} names buffer {}, which does not exist", view_index, view.buffer);
  }
  const std::vector<unsigned char>& data = model.buffers[static_cast<std::size_t>(view.buffer)].data;
  // Subtracting from the known size, not adding offset and length, keeps huge values in the file
  // from wrapping past the check.
  if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) {
    return fmt::format("buffer view {} reaches past the end of its buffer", view_index);
  }
  const std::uint64_t stride = strided && view.byteStride != 0 ? view.byteStride : element_size;
  if (strided && view.byteStride != 0 && view.byteStride < element_size) {
    return fmt::format("buffer view {} has a stride shorter than its elements", view_index);
  }
  // offset + (count - 1) × stride + element size within the view, without overflow.
  const std::uint64_t limit = view.byteLength;
  // Each subtraction is guarded by the test before it, so the order of the conditions matters. For
  // a 100-byte view, offset 4, element size 12 and stride 16, (100 - 4 - 12) / 16 = 5, so at most
  // 6 elements pass; the last ends at 4 + 80 + 12 = 96. A count of 0 is refused as well.
  if (count == 0 || offset > limit || element_size > limit - offset ||
      (count - 1) > (limit - offset - element_size) / std::max<std::uint64_t>(stride, 1)) {
    return fmt::format("an accessor reaches past the end of buffer view {}", view_index);
  }
  run.base = data.data() + view.byteOffset + offset;
  run.stride = stride;
  return std::nullopt;
}

// Converts one stored component to float. Values wider than a byte go through memcpy, because the
// address need not be aligned for their type. The normalized flag has no effect on floats and
// 32-bit integers.
float read_component(const std::uint8_t* at, int type, bool normalized) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float value = 0;
      std::memcpy(&value, at, 4);
      return value;
    }
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      const auto value = static_cast<std::int8_t>(*at);
      // The lowest value lies just beyond the range: -128 / 127 is about -1.008, so it is clamped
      // to -1. The 16-bit case below does the same for -32768.
      return normalized ? std::max(static_cast<float>(value) / 127.0F, -1.0F) : static_cast<float>(value);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return normalized ? static_cast<float>(*at) / 255.0F : static_cast<float>(*at);
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      std::int16_t value = 0;
      std::memcpy(&value, at, 2);
      return normalized ? std::max(static_cast<float>(value) / 32767.0F, -1.0F) : static_cast<float>(value);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      std::uint16_t value = 0;
      std::memcpy(&value, at, 2);
      return normalized ? static_cast<float>(value) / 65535.0F : static_cast<float>(value);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
      std::uint32_t value = 0;
      std::memcpy(&value, at, 4);
      return static_cast<float>(value);
    }
    default: return 0.0F;
  }
}

// Any type other than the two narrow ones is read as 4 bytes, so callers check is_index_type
// first.
std::uint32_t read_index(const std::uint8_t* at, int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *at;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      std::uint16_t value = 0;
      std::memcpy(&value, at, 2);
      return value;
    }
    default: {
      std::uint32_t value = 0;
      std::memcpy(&value, at, 4);
      return value;
    }
  }
}

bool is_index_type(int type) {
  return type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE || type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
         type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
}

// The returned pointer belongs to the model. A negative index, which tinygltf uses for an absent
// reference, gives null.
const tinygltf::Accessor* find_accessor(const tinygltf::Model& model, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) return nullptr;
  return &model.accessors[static_cast<std::size_t>(index)];
}

// The accessor's elements as `components` floats each, sparse values applied.
base::Result<std::vector<float>, Refusal> read_floats(const tinygltf::Model& model, int index, int components,
                                                      Budget& budget) {
  const tinygltf::Accessor* accessor = find_accessor(model, index);
  if (accessor == nullptr) return std::unexpected(fmt::format("accessor {} does not exist", index));
  const int size = component_size(accessor->componentType);
  if (size == 0) return std::unexpected(fmt::format("accessor {} has an invalid component type", index));
  if (component_count(accessor->type) != components) {
    return std::unexpected(fmt::format("accessor {} does not hold {}-component elements", index, components));
  }
  const std::uint64_t count = accessor->count;
  // Charged before any memory is reserved, so a huge count in a small file is refused without
  // allocating. The count is compared first so that the product cannot wrap. The charge is for
  // decoded floats: 1000 three-component elements cost 12000 bytes even when stored as single
  // bytes.
  if (count > max_decoded_bytes || !budget.take(count * static_cast<std::uint64_t>(components) * 4)) {
    return std::unexpected(too_large());
  }
  const std::uint64_t element = static_cast<std::uint64_t>(size) * static_cast<std::uint64_t>(components);
  std::vector<float> out;
  if (accessor->bufferView >= 0) {
    ElementRun run;
    if (auto refusal = locate(model, accessor->bufferView, accessor->byteOffset, count, element, true, run)) {
      return std::unexpected(*refusal);
    }
    out.resize(count * static_cast<std::uint64_t>(components));
    for (std::uint64_t i = 0; i < count; ++i) {
      for (int c = 0; c < components; ++c) {
        out[i * static_cast<std::uint64_t>(components) + static_cast<std::uint64_t>(c)] =
            read_component(run.base + i * run.stride + static_cast<std::uint64_t>(c * size), accessor->componentType,
                           accessor->normalized);
      }
    }
  } else {
    // An accessor without a buffer view starts as zeros, which the sparse values below may then
    // overwrite.
    out.assign(count * static_cast<std::uint64_t>(components), 0.0F);
  }
  if (accessor->sparse.isSparse) {
    const auto& sparse = accessor->sparse;
    // The signed count and offsets are checked before they are cast, since a negative one would
    // become a huge unsigned number.
    if (sparse.count <= 0 || static_cast<std::uint64_t>(sparse.count) > count ||
        !is_index_type(sparse.indices.componentType) || sparse.indices.byteOffset < 0 ||
        sparse.values.byteOffset < 0) {
      return std::unexpected(fmt::format("accessor {} has invalid sparse data", index));
    }
    const auto sparse_count = static_cast<std::uint64_t>(sparse.count);
    ElementRun indices;
    ElementRun values;
    const auto index_size = static_cast<std::uint64_t>(component_size(sparse.indices.componentType));
    // Sparse indices and values are read tightly packed, so any stride on their views is ignored.
    // Both runs must pass the bounds check before a value is applied.
    if (auto refusal = locate(model, sparse.indices.bufferView, static_cast<std::uint64_t>(sparse.indices.byteOffset),
                              sparse_count, index_size, false, indices)) {
      return std::unexpected(*refusal);
    }
    if (auto refusal = locate(model, sparse.values.bufferView, static_cast<std::uint64_t>(sparse.values.byteOffset),
                              sparse_count, element, false, values)) {
      return std::unexpected(*refusal);
    }
    for (std::uint64_t i = 0; i < sparse_count; ++i) {
      const std::uint32_t target = read_index(indices.base + i * indices.stride, sparse.indices.componentType);
      // The index comes from the file and selects where to write in out, so it is checked against
      // the element count before each write.
      if (target >= count) return std::unexpected(fmt::format("accessor {} has a sparse index out of range", index));
      for (int c = 0; c < components; ++c) {
        out[target * static_cast<std::uint64_t>(components) + static_cast<std::uint64_t>(c)] = read_component(
            values.base + i * values.stride + static_cast<std::uint64_t>(c * size), accessor->componentType,
            accessor->normalized);
      }
    }
  }
  return out;
}

// Reads an index accessor widened to 32 bits, charging 4 bytes per index. Sparse accessors and
// ones without a buffer view are refused here, unlike in read_floats. Whether an index points at
// an existing vertex is left to build_part.
base::Result<std::vector<std::uint32_t>, Refusal> read_indices(const tinygltf::Model& model, int index,
                                                               Budget& budget) {
  const tinygltf::Accessor* accessor = find_accessor(model, index);
  if (accessor == nullptr) return std::unexpected(fmt::format("accessor {} does not exist", index));
  if (!is_index_type(accessor->componentType) || accessor->type != TINYGLTF_TYPE_SCALAR ||
      accessor->sparse.isSparse || accessor->bufferView < 0) {
    return std::unexpected(fmt::format("accessor {} cannot hold indices", index));
  }
  const std::uint64_t count = accessor->count;
  if (count > max_decoded_bytes || !budget.take(count * 4)) return std::unexpected(too_large());
  ElementRun run;
  const auto size = static_cast<std::uint64_t>(component_size(accessor->componentType));
  if (auto refusal = locate(model, accessor->bufferView, accessor->byteOffset, count, size, false, run)) {
    return std::unexpected(*refusal);
  }
  std::vector<std::uint32_t> out(count);
  for (std::uint64_t i = 0; i < count; ++i) out[i] = read_index(run.base + i * run.stride, accessor->componentType);
  return out;
}

// ---------------------------------------------------------------------------
// Node transforms.

Mat multiply(const Mat& l, const Mat& r) {
  Mat out{};
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += l[static_cast<std::size_t>(k * 4 + row)] * r[static_cast<std::size_t>(c * 4 + k)];
      out[static_cast<std::size_t>(c * 4 + row)] = sum;
    }
  }
  return out;
}

Mat local_matrix(const tinygltf::Node& node) {
  // A full 16-element matrix takes precedence, and translation, rotation and scale are then
  // ignored.
  if (node.matrix.size() == 16) {
    Mat m{};
    std::copy(node.matrix.begin(), node.matrix.end(), m.begin());
    return m;
  }
  Mat t = identity;
  if (node.translation.size() == 3) {
    t[12] = node.translation[0];
    t[13] = node.translation[1];
    t[14] = node.translation[2];
  }
  Mat r = identity;
  if (node.rotation.size() == 4) {
    const double x = node.rotation[0], y = node.rotation[1], z = node.rotation[2], w = node.rotation[3];
    // Written column by column from the quaternion (x, y, z, w), for one of unit length. A quarter
    // turn about z has z = w = 0.7071, so the first column becomes (0, 1, 0) and the x axis turns
    // onto y.
    r = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),     0,
         2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),     0,
         2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y), 0,
         0,                       0,                       0,                       1};
  }
  Mat s = identity;
  if (node.scale.size() == 3) {
    s[0] = node.scale[0];
    s[5] = node.scale[1];
    s[10] = node.scale[2];
  }
  // Scale acts first, then rotation, then translation, so the translation is not itself scaled or
  // turned.
  return multiply(t, multiply(r, s));
}

double at(const Mat& m, int c, int r) { return m[static_cast<std::size_t>(c * 4 + r)]; }

// Uses only the upper 3x3 part and ignores the translation column, which also lets determinant4
// pass its minors in a 4x4 matrix.
double determinant3(const Mat& m) {
  return at(m, 0, 0) * (at(m, 1, 1) * at(m, 2, 2) - at(m, 2, 1) * at(m, 1, 2)) -
         at(m, 1, 0) * (at(m, 0, 1) * at(m, 2, 2) - at(m, 2, 1) * at(m, 0, 2)) +
         at(m, 2, 0) * (at(m, 0, 1) * at(m, 1, 2) - at(m, 1, 1) * at(m, 0, 2));
}

double determinant4(const Mat& m) {
  // Expansion along the bottom row of the 3×3 minors.
  double det = 0.0;
  for (int c = 0; c < 4; ++c) {
    // Collects the other three columns, top three rows only, into the upper 3x3; mc counts the
    // columns filled so far.
    Mat minor = identity;
    int mc = 0;
    for (int k = 0; k < 4; ++k) {
      if (k == c) continue;
      for (int r = 0; r < 3; ++r) minor[static_cast<std::size_t>(mc * 4 + r)] = at(m, k, r);
      ++mc;
    }
    // The sign alternates with column plus row, the row being 3: columns 1 and 3 count positive, 0
    // and 2 negative. For a matrix whose bottom row is (0, 0, 0, 1) only column 3 contributes, and
    // the result equals determinant3.
    const double sign = ((c + 3) % 2 == 0) ? 1.0 : -1.0;
    det += sign * at(m, c, 3) * determinant3(minor);
  }
  return det;
}

// Inverse transpose of the upper 3×3: its cofactors over its determinant.
std::array<double, 9> normal_matrix(const Mat& m) {
  const double det = determinant3(m);
  std::array<double, 9> out{};  // row-major: out[r * 3 + c]
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Taking the other two rows and columns in cyclic order builds the cofactor's sign into the
      // difference, so no separate sign factor is needed.
      const int r0 = (r + 1) % 3, r1 = (r + 2) % 3, c0 = (c + 1) % 3, c1 = (c + 2) % 3;
      // Cofactor of element (row r, column c) of the matrix A where A[r][c] = at(m, c, r).
      const double cofactor = at(m, c0, r0) * at(m, c1, r1) - at(m, c1, r0) * at(m, c0, r1);
      out[static_cast<std::size_t>(r * 3 + c)] = cofactor / det;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Primitives.

domain::Material material_of(const tinygltf::Model& model, int index) {
  tinygltf::PbrMetallicRoughness pbr;
  pbr.baseColorFactor = {1, 1, 1, 1};
  pbr.metallicFactor = 1;
  pbr.roughnessFactor = 1;
  if (index >= 0 && static_cast<std::size_t>(index) < model.materials.size()) {
    pbr = model.materials[static_cast<std::size_t>(index)].pbrMetallicRoughness;
  }
  std::array<float, 4> factor{1, 1, 1, 1};
  if (pbr.baseColorFactor.size() == 4) {
    for (std::size_t i = 0; i < 4; ++i) factor[i] = static_cast<float>(pbr.baseColorFactor[i]);
  }
  domain::Material material;
  // The three colour factors are encoded to sRGB, while alpha is carried over as it is. Textures,
  // emission and the alpha mode of the glTF material are not read.
  material.base_color = {base::encode_srgb(factor[0]), base::encode_srgb(factor[1]), base::encode_srgb(factor[2]),
                         factor[3]};
  material.metallic = static_cast<float>(pbr.metallicFactor);
  material.roughness = static_cast<float>(pbr.roughnessFactor);
  material.emissive = {0, 0, 0, 0};
  material.opacity = 1.0F;
  return material;
}

// Three position floats, three normal floats and two texture coordinate floats per vertex, plus 4
// bytes per index. One triangle with its own three vertices costs 3 * 32 + 3 * 4 = 108 bytes.
std::uint64_t part_bytes(std::uint64_t vertices, std::uint64_t indices) {
  return vertices * (12 + 12 + 8) + indices * 4;
}

// Builds one world-space mesh. An empty optional means the primitive is not made of triangles and
// is skipped, while an error ends the import. The caller computes the normal matrix and the
// mirrored flag once per node, and both must come from the same world matrix.
base::Result<std::optional<ImportedPart>, Refusal> build_part(const tinygltf::Model& model,
                                                              const tinygltf::Primitive& primitive, const Mat& world,
                                                              const std::array<double, 9>& normals_by,
                                                              bool mirrored, Budget& budget) {
  if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) return std::optional<ImportedPart>{};
  const auto position = primitive.attributes.find("POSITION");
  if (position == primitive.attributes.end()) return std::unexpected(Refusal{"a primitive has no POSITION attribute"});
  auto positions = read_floats(model, position->second, 3, budget);
  if (!positions) return std::unexpected(positions.error());
  const std::size_t n = positions->size() / 3;

  std::optional<std::vector<float>> normals;
  if (const auto normal = primitive.attributes.find("NORMAL"); normal != primitive.attributes.end()) {
    auto read = read_floats(model, normal->second, 3, budget);
    if (!read) return std::unexpected(read.error());
    // The positions set the vertex count n, and each further attribute must match it, since the
    // loops below index them together.
    if (read->size() / 3 != n) {
      return std::unexpected(fmt::format("a primitive has {} positions and {} normals", n, read->size() / 3));
    }
    normals = std::move(*read);
  }
  std::vector<float> uvs;
  if (const auto uv = primitive.attributes.find("TEXCOORD_0"); uv != primitive.attributes.end()) {
    auto read = read_floats(model, uv->second, 2, budget);
    if (!read) return std::unexpected(read.error());
    if (read->size() / 2 != n) {
      return std::unexpected(
          fmt::format("a primitive has {} positions and {} texture coordinates", n, read->size() / 2));
    }
    uvs = std::move(*read);
  }
  std::vector<std::uint32_t> indices;
  if (primitive.indices >= 0) {
    auto read = read_indices(model, primitive.indices, budget);
    if (!read) return std::unexpected(read.error());
    indices = std::move(*read);
  } else {
    // Without an index accessor the vertices are used in file order as 0, 1, 2 and so on, and the
    // generated list is charged like one that was read.
    if (!budget.take(static_cast<std::uint64_t>(n) * 4)) return std::unexpected(too_large());
    indices.resize(n);
    for (std::size_t i = 0; i < n; ++i) indices[i] = static_cast<std::uint32_t>(i);
  }
  // Checked once here, before the mesh is built, so later code can use the indices on the
  // positions directly.
  for (const std::uint32_t index : indices) {
    if (index >= n) {
      return std::unexpected(fmt::format("an index of {} points past the primitive's {} vertices", index, n));
    }
  }
  if (indices.size() % 3 != 0) {
    return std::unexpected(fmt::format(
        "a triangle primitive has {} indices, which is not a whole number of triangles", indices.size()));
  }
  // The output is charged on top of the arrays already read. Without normals the mesh is
  // flattened, and the charge then counts one vertex per index: 4 vertices with 6 indices are
  // charged as 6 vertices.
  const std::uint64_t built = normals ? part_bytes(n, indices.size()) : part_bytes(indices.size(), indices.size());
  if (!budget.take(built)) return std::unexpected(too_large());

  mesh::MeshGeometry geometry;
  geometry.positions.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = (*positions)[3 * i], y = (*positions)[3 * i + 1], z = (*positions)[3 * i + 2];
    for (int r = 0; r < 3; ++r) {
      // The fourth column adds the translation. The sum is done in double and narrowed only when
      // stored.
      geometry.positions[i][static_cast<std::size_t>(r)] =
          static_cast<float>(at(world, 0, r) * x + at(world, 1, r) * y + at(world, 2, r) * z + at(world, 3, r));
    }
  }
  geometry.uvs.resize(uvs.size() / 2);
  for (std::size_t i = 0; i < geometry.uvs.size(); ++i) geometry.uvs[i] = {uvs[2 * i], uvs[2 * i + 1]};
  if (mirrored && indices.size() >= 3) {
    // A mirroring transform reverses the winding of each triangle, and swapping two corners
    // restores it: (0, 1, 2) becomes (0, 2, 1). This has to come before flatten, which takes the
    // geometry with its final indices.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
  }
  geometry.indices = std::move(indices);
  if (normals) {
    geometry.normals.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      std::array<double, 3> v{};
      for (int r = 0; r < 3; ++r) {
        v[static_cast<std::size_t>(r)] = normals_by[static_cast<std::size_t>(r * 3)] * (*normals)[3 * i] +
                                         normals_by[static_cast<std::size_t>(r * 3 + 1)] * (*normals)[3 * i + 1] +
                                         normals_by[static_cast<std::size_t>(r * 3 + 2)] * (*normals)[3 * i + 2];
      }
      const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      // Zero normals, and the non-finite ones a flattening transform produces, cannot be scaled to
      // length 1, so they become straight up along y.
      if (std::isfinite(length) && length > 0.0) {
        geometry.normals[i] = {static_cast<float>(v[0] / length), static_cast<float>(v[1] / length),
                               static_cast<float>(v[2] / length)};
      } else {
        geometry.normals[i] = {0, 1, 0};
      }
    }
  } else {
    geometry = mesh::flatten(geometry);
  }
  return std::optional<ImportedPart>{
      ImportedPart{std::make_shared<const mesh::MeshGeometry>(std::move(geometry)), material_of(model, primitive.material)}};
}

// Visits the nodes depth first with an explicit stack, so a deeply nested file cannot exhaust the
// call stack. Parts come out in document order. Only nodes below the chosen scene are visited, and
// that scene is the file's default or, when none is named, the first.
base::Result<ImportedParts, Refusal> walk_scene(const tinygltf::Model& model) {
  int scene_index = model.defaultScene;
  if (scene_index < 0) {
    if (model.scenes.empty()) return std::unexpected(Refusal{"it declares no scene"});
    scene_index = 0;
  }
  if (static_cast<std::size_t>(scene_index) >= model.scenes.size()) {
    return std::unexpected(fmt::format("scene {} does not exist", scene_index));
  }
  const tinygltf::Scene& scene = model.scenes[static_cast<std::size_t>(scene_index)];
  std::vector<bool> reached(model.nodes.size(), false);
  std::vector<std::pair<int, Mat>> stack;
  // Pushed in reverse so that the first root is popped first; the children below are pushed the
  // same way.
  for (auto it = scene.nodes.rbegin(); it != scene.nodes.rend(); ++it) stack.emplace_back(*it, identity);
  // One budget for the whole walk: a mesh named by several nodes is decoded again for each of them
  // and charged each time.
  Budget budget;
  ImportedParts parts;
  while (!stack.empty()) {
    // Copies the entry, because pop_back destroys it and the later pushes may move the stack's
    // storage.
    const auto [node_index, parent] = stack.back();
    stack.pop_back();
    if (node_index < 0 || static_cast<std::size_t>(node_index) >= model.nodes.size()) {
      return std::unexpected(fmt::format("node {} does not exist", node_index));
    }
    // A second arrival means a cycle or a node with two parents. Refusing it also bounds the walk,
    // since each node is expanded at most once.
    if (reached[static_cast<std::size_t>(node_index)]) {
      return std::unexpected(fmt::format("node {} is reached more than once in the scene", node_index));
    }
    reached[static_cast<std::size_t>(node_index)] = true;
    const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(node_index)];
    const Mat world = multiply(parent, local_matrix(node));
    if (node.mesh >= 0) {
      if (static_cast<std::size_t>(node.mesh) >= model.meshes.size()) {
        return std::unexpected(fmt::format("node {} names mesh {}, which does not exist", node_index, node.mesh));
      }
      const std::array<double, 9> normals_by = normal_matrix(world);
      // A negative determinant means the transform turns the geometry inside out, as a scale of -1
      // on one axis does. Two mirrored nodes nested in each other cancel out, because the world
      // matrix is tested and not the local one.
      const bool mirrored = determinant4(world) < 0.0;
      for (const tinygltf::Primitive& primitive : model.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
        auto part = build_part(model, primitive, world, normals_by, mirrored, budget);
        if (!part) return std::unexpected(part.error());
        if (*part) parts.push_back(std::move(**part));
      }
    }
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.emplace_back(*it, world);
  }
  // Reached when nodes have no mesh, or when every primitive was skipped for its mode. Callers
  // therefore never receive an empty list as a success.
  if (parts.empty()) {
    return std::unexpected(Refusal{
        "it holds no triangle geometry: every mesh in it is empty or uses a primitive mode other than triangles"});
  }
  return parts;
}

}  // namespace

// The checks run in a fixed order: size, container layout, buffer sources, then the reader. The
// later steps rely on the earlier ones, since the reader is only handed bytes whose chunks fit and
// whose buffers were not found to name a URI.
base::Result<ImportedParts, ImportError> parse(const domain::AssetId& asset, std::span<const std::uint8_t> bytes) {
  const auto refuse = [&](Refusal reason) { return std::unexpected(ImportError::NotGltf{asset, std::move(reason)}); };
  // The container stores its lengths in 32 bits, so larger input is turned away before anything is
  // read.
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return refuse("the file is larger than 4 GiB");
  if (auto refusal = check_container_layout(bytes)) return refuse(std::move(*refusal));
  if (auto refusal = check_buffer_sources(bytes)) return refuse(std::move(*refusal));
  tinygltf::Model model;
  std::string error;
  if (!internal::read_gltf(bytes, is_binary(bytes), model, error)) {
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    // The reader's message is used with trailing spaces and line breaks removed; an empty one gets
    // a general sentence, so that the refusal still carries a reason.
    return refuse(error.empty() ? std::string{"the glTF reader refused it"} : error);
  }
  auto parts = walk_scene(model);
  if (!parts) return refuse(std::move(parts.error()));
  return std::move(*parts);
}

}  // namespace florn::renderer::import::glb

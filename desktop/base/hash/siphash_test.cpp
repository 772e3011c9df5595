/*
 * Checks the hasher against fixed vectors, then checks what the vectors alone don't show: how
 * numbers become bytes, that finishing leaves the state intact, and how map keys are fed. Most
 * inputs are the bytes 0, 1, 2 and so on under one fixed key, so the expected hash of an n-byte
 * input is simply entry n of the table. The KeyedHash cases reuse that table by choosing keys
 * whose bytes count up in the same way.
 */
#include "base/hash/siphash.hpp"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"

namespace florn::base {
namespace FLORN_UNIT {

// Key 00 01 .. 0f, as two little-endian words.
constexpr uint64_t kK0 = 0x0706050403020100ULL;
constexpr uint64_t kK1 = 0x0f0e0d0c0b0a0908ULL;

// SipHash-1-3 of the inputs "", 00, 00 01, ..., 00 .. 3e under key 00 .. 0f.
// Computed by a separate script written from the algorithm's description,
// which also reproduces the published SipHash-2-4 values checked below.
constexpr uint64_t kSip13Vectors[64] = {
    0xabac0158050fc4dc, 0xc9f49bf37d57ca93, 0x82cb9b024dc7d44d, 0x8bf80ab8e7ddf7fb,
    0xcf75576088d38328, 0xdef9d52f49533b67, 0xc50d2b50c59f22a7, 0xd3927d989bb11140,
    0x369095118d299a8e, 0x25a48eb36c063de4, 0x79de85ee92ff097f, 0x70c118c1f94dc352,
    0x78a384b157b4d9a2, 0x306f760c1229ffa7, 0x605aa111c0f95d34, 0xd320d86d2a519956,
    0xcc4fdd1a7d908b66, 0x9cf2689063dbd80c, 0x8ffc389cb473e63e, 0xf21f9de58d297d1c,
    0xc0dc2f46a6cce040, 0xb992abfe2b45f844, 0x7ffe7b9ba320872e, 0x525a0e7fdae6c123,
    0xf464aeb267349c8c, 0x45cd5928705b0979, 0x3a3e35e3ca9913a5, 0xa91dc74e4ade3b35,
    0xfb0bed02ef6cd00d, 0x88d93cb44ab1e1f4, 0x540f11d643c5e663, 0x2370dd1f8c21d1bc,
    0x81157b6c16a7b60d, 0x4d54b9e57a8ff9bf, 0x759f12781f2a753e, 0xcea1a3bebf186b91,
    0x2cf508d3ada26206, 0xb6101c2da3c33057, 0xb3f47496ae3a36a1, 0x626b57547b108392,
    0xc1d2363299e41531, 0x667cc1923f1ad944, 0x65704ffec8138825, 0x24f280d1c28949a6,
    0xc2ca1cedfaf8876b, 0xc2164bfc9f042196, 0xa16e9c9368b1d623, 0x49fb169c8b5114fd,
    0x9f3143f8df074c46, 0xc6fdaf2412cc86b3, 0x7eaf49d10a52098f, 0x1cf313559d292f9a,
    0xc44a30dda2f41f12, 0x36fae98943a71ed0, 0x318fb34c73f0bce6, 0xa27abf3670a7e980,
    0xb4bcc0db243c6d75, 0x23f8d852fdb71513, 0x8f035f4da67d8a08, 0xd89cd0e5b7e8f148,
    0xf6f4e6bcf7a644ee, 0xaec59ad80f1837f2, 0xc3b2f6154b6694e0, 0x9d199062b7bbb3a8,
};

// Byte i holds i, which would repeat only from 256 on; the tests ask for at most 63.
std::vector<uint8_t> counting(size_t length) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}

TEST(SipHasher13, MatchesReferenceVectorsWhetherWrittenWholeOrInPieces) {
  for (size_t length = 0; length < 64; ++length) {
    SCOPED_TRACE(fmt::format("{} bytes", length));
    const std::vector<uint8_t> bytes = counting(length);
    const std::span<const uint8_t> all(bytes);
    const uint64_t expected = kSip13Vectors[length];

    EXPECT_EQ(siphash13(kK0, kK1, all), expected);

    // Every split into two pieces, then one byte at a time.
    for (size_t split = 0; split <= length; ++split) {
      SipHasher13 hasher(kK0, kK1);
      // Splits at 0 and at the full length make one piece empty. A split at 3 leaves three bytes
      // pending, which the second write has to complete before it can take whole words.
      hasher.write(all.first(split)).write(all.subspan(split));
      EXPECT_EQ(hasher.finish(), expected) << "split at " << split;
    }
    SipHasher13 bytewise(kK0, kK1);
    // Here each full word is put together in the pending tail, never loaded whole from the input.
    for (uint8_t byte : bytes) bytewise.write_u8(byte);
    EXPECT_EQ(bytewise.finish(), expected);
  }
}

TEST(SipHasher13, RoundCountsReproducePublishedSipHash24Values) {
  struct Case {
    size_t length;
    uint64_t expected;
  };
  // The lengths cover no input, a lone tail byte, one word with a full 7-byte tail, and seven
  // words with a full tail.
  const Case cases[] = {
      {0, 0x726fdb47dd0e0e31},
      {1, 0x74f839c593dc67fd},
      {15, 0xa129ca6149be45e5},
      {63, 0x958a324ceb064572},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} bytes", c.length));
    const std::vector<uint8_t> bytes = counting(c.length);
    EXPECT_EQ(SipHasher24(kK0, kK1).write(bytes).finish(), c.expected);
  }
}

TEST(SipHasher13, NumbersAreWrittenAsLittleEndianBytes) {
  // -1.0f has the bit pattern 0xbf800000, hence 00 00 80 bf. The single byte in front pushes the
  // later numbers off the 8-byte boundaries, so they are split across words.
  const uint8_t bytes[] = {0x01, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0xbf,
                           0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
  SipHasher13 numbers(0, 0);
  numbers.write_u8(0x01).write_u32(0x12345678).write_f32(-1.0f).write_u64(0x0102030405060708);
  EXPECT_EQ(numbers.finish(), siphash13(0, 0, bytes));
}

TEST(SipHasher13, FinishLeavesTheHasherUsable) {
  const std::vector<uint8_t> bytes = counting(20);
  const std::span<const uint8_t> all(bytes);
  SipHasher13 hasher(kK0, kK1);
  // 11 bytes are one word and three pending bytes. If finish() changed the state or dropped the
  // tail, the hash after the other nine bytes would not match entry 20.
  hasher.write(all.first(11));
  EXPECT_EQ(hasher.finish(), kSip13Vectors[11]);
  hasher.write(all.subspan(11));
  EXPECT_EQ(hasher.finish(), kSip13Vectors[20]);
}

// A key that feeds itself; the equality operator is there because the unordered map below compares
// keys with it.
struct Feeding {
  int a;
  int b;
  bool operator==(const Feeding&) const = default;
  void feed_hash(SipHasher13& hasher) const {
    hasher.write_u32(static_cast<uint32_t>(a)).write_u32(static_cast<uint32_t>(b));
  }
};

// A key with bytes() and no feed_hash(), so KeyedHash takes its byte-span branch.
struct Digest {
  std::array<uint8_t, 4> data;
  const std::array<uint8_t, 4>& bytes() const { return data; }
};

TEST(KeyedHash, FeedsEachKindOfKeyAsItsBytes) {
  EXPECT_EQ(KeyedHash<uint64_t>(kK0, kK1)(0x0706050403020100ULL), kSip13Vectors[8]);
  // The length is given because the literal starts with a zero byte and would otherwise make an
  // empty string.
  EXPECT_EQ(KeyedHash<std::string>(kK0, kK1)(std::string("\x00\x01\x02", 3)), kSip13Vectors[3]);
  EXPECT_EQ(KeyedHash<Digest>(kK0, kK1)(Digest{{0, 1, 2, 3}}), kSip13Vectors[4]);
  // The first field gives 00 to 03 and the second 04 to 07, together the 8-byte input.
  EXPECT_EQ(KeyedHash<Feeding>(kK0, kK1)(Feeding{0x03020100, 0x07060504}), kSip13Vectors[8]);
}

TEST(KeyedHash, ProcessKeysAreRandomAndStable) {
  const HashKeys& keys = process_hash_keys();
  EXPECT_FALSE(keys.k0 == 0 && keys.k1 == 0);
  // Equal addresses show that a second call returns the same object and draws no new keys.
  EXPECT_EQ(&keys, &process_hash_keys());
  EXPECT_EQ(KeyedHash<int>()(42), KeyedHash<int>(keys.k0, keys.k1)(42));

  std::unordered_map<Feeding, int, KeyedHash<Feeding>> map;
  // The negative field is cast to its 32-bit two's complement pattern, so -1 is fed as ff ff ff
  // ff.
  for (int i = 0; i < 1000; ++i) map[Feeding{i, -i}] = i;
  // All 1000 keys differ, so a smaller size would mean that distinct keys were merged.
  ASSERT_EQ(map.size(), 1000u);
  EXPECT_EQ(map.at(Feeding{500, -500}), 500);
}

}  // namespace
}  // namespace florn::base

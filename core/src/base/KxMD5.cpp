#include "base/KxMD5.h"

#include <cstring>

namespace
{

inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// T[i] = floor(2^32 * |sin(i + 1)|)
const uint32_t T[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a,
    0xa8304613, 0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be,
    0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340,
    0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8,
    0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c,
    0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92,
    0xffeff47d, 0x85845dd1, 0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1,
    0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

const int S[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

void transform(uint32_t abcd[4], const unsigned char block[64])
{
  uint32_t X[16];
  for (int i = 0; i < 16; ++i)
  {
    X[i] = static_cast<uint32_t>(block[4 * i]) |
           (static_cast<uint32_t>(block[4 * i + 1]) << 8) |
           (static_cast<uint32_t>(block[4 * i + 2]) << 16) |
           (static_cast<uint32_t>(block[4 * i + 3]) << 24);
  }
  uint32_t a = abcd[0];
  uint32_t b = abcd[1];
  uint32_t c = abcd[2];
  uint32_t d = abcd[3];
  for (int i = 0; i < 64; ++i)
  {
    int round = i / 16;
    uint32_t f;
    int k;
    switch (round)
    {
    case 0:
      f = F(b, c, d);
      k = i;
      break;
    case 1:
      f = G(b, c, d);
      k = (1 + 5 * i) % 16;
      break;
    case 2:
      f = H(b, c, d);
      k = (5 + 3 * i) % 16;
      break;
    default:
      f = I(b, c, d);
      k = (7 * i) % 16;
      break;
    }
    uint32_t tmp = d;
    d = c;
    c = b;
    b = b + rotl(a + f + X[k] + T[i], S[round][i % 4]);
    a = tmp;
  }
  abcd[0] += a;
  abcd[1] += b;
  abcd[2] += c;
  abcd[3] += d;
}

void encode(unsigned char *out, const uint32_t *in, int words)
{
  for (int i = 0; i < words; ++i)
  {
    out[4 * i] = static_cast<unsigned char>(in[i]);
    out[4 * i + 1] = static_cast<unsigned char>(in[i] >> 8);
    out[4 * i + 2] = static_cast<unsigned char>(in[i] >> 16);
    out[4 * i + 3] = static_cast<unsigned char>(in[i] >> 24);
  }
}

} // namespace

void KxMD5::init(State *state)
{
  if (state == nullptr)
    return;
  state->count[0] = 0;
  state->count[1] = 0;
  state->abcd[0] = 0x67452301;
  state->abcd[1] = 0xefcdab89;
  state->abcd[2] = 0x98badcfe;
  state->abcd[3] = 0x10325476;
  memset(state->buf, 0, sizeof(state->buf));
}

void KxMD5::append(State *state, const unsigned char *data, int length)
{
  if (state == nullptr || data == nullptr || length <= 0)
    return;
  size_t len = static_cast<size_t>(length);
  size_t offset = (state->count[0] >> 3) & 63;
  uint32_t bits = static_cast<uint32_t>(len << 3);
  state->count[1] += static_cast<uint32_t>(len >> 29);
  state->count[0] += bits;
  if (state->count[0] < bits)
    ++state->count[1];

  size_t room = 64 - offset;
  size_t i = 0;
  if (len >= room)
  {
    memcpy(state->buf + offset, data, room);
    transform(state->abcd, state->buf);
    for (i = room; i + 63 < len; i += 64)
      transform(state->abcd, data + i);
    offset = 0;
  }
  memcpy(state->buf + offset, data + i, len - i);
}

void KxMD5::finish(State *state, unsigned char digest[16])
{
  if (state == nullptr || digest == nullptr)
    return;
  static const unsigned char padding[64] = {0x80};
  unsigned char bits[8];
  encode(bits, state->count, 2);
  size_t offset = (state->count[0] >> 3) & 63;
  size_t padLen = offset < 56 ? 56 - offset : 120 - offset;
  append(state, padding, static_cast<int>(padLen));
  append(state, bits, 8);
  encode(digest, state->abcd, 4);
  memset(state, 0, sizeof(*state));
}

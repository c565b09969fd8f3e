#ifndef KXMD5_H
#define KXMD5_H

#include <cstdint>

/// MD5 message digest (RFC 1321) on an explicit state.
namespace KxMD5
{
struct State
{
  uint32_t count[2];   ///< message length in bits, low word first
  uint32_t abcd[4];    ///< chaining words A, B, C, D
  unsigned char buf[64];
};

constexpr int DIGEST_LENGTH = 16;

void init(State *state);
/// Hashes length bytes; a length of 0 or less does nothing.
void append(State *state, const unsigned char *data, int length);
/// Pads, writes the 16-byte digest; the state is used up.
void finish(State *state, unsigned char digest[16]);
}

#endif // KXMD5_H

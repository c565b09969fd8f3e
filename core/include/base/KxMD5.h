#ifndef KXMD5_H
#define KXMD5_H

#include <cstdint>

struct evp_md_ctx_st;

/// MD5 message digest (RFC 1321) on an explicit state, computed by the
/// system's crypto library.
namespace KxMD5
{
/// One digest run. It holds the library's context, released with the
/// state, so a state may be dropped at any point of a run. A state that was
/// never initialised, or whose run was finished, starts a new run on its
/// next use.
struct State
{
  State() = default;
  ~State();
  /// Copies the run so far.
  State(const State &other);
  State &operator=(const State &other);

  evp_md_ctx_st *context = nullptr;
  bool running = false;
};

constexpr int DIGEST_LENGTH = 16;

void init(State *state);
/// Hashes length bytes; a length of 0 or less does nothing.
void append(State *state, const unsigned char *data, int length);
/// Pads, writes the 16-byte digest; the state is used up.
void finish(State *state, unsigned char digest[16]);
} // namespace KxMD5

#endif // KXMD5_H

#include "base/KxMD5.h"

#include "base/KxLog.h"

#include <atomic>
#include <cstring>

#include <openssl/evp.h>

namespace
{
// The library's MD5, looked up once: a lookup for every run would cost as
// much as hashing a short message.
const EVP_MD *md5()
{
  static const EVP_MD *const fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
  return fetched != nullptr ? fetched : EVP_md5();
}

// Starts a run on the state's context, making the context first; false
// (logged once per process) when the library cannot give an MD5 digest.
bool start(KxMD5::State *state)
{
  if (state->context == nullptr)
    state->context = EVP_MD_CTX_new();
  state->running =
      state->context != nullptr && EVP_DigestInit_ex(state->context, md5(), nullptr) == 1;
  if (!state->running)
  {
    static std::atomic<bool> logged(false);
    if (!logged.exchange(true))
      KxLog::log(KxLog::Terse, "KxMD5: the crypto library gives no MD5 digest");
  }
  return state->running;
}
} // namespace

KxMD5::State::~State()
{
  EVP_MD_CTX_free(context);
}

KxMD5::State::State(const State &other)
{
  *this = other;
}

KxMD5::State &KxMD5::State::operator=(const State &other)
{
  if (this == &other)
    return *this;
  running = false;
  if (!other.running)
    return *this;
  if (context == nullptr)
    context = EVP_MD_CTX_new();
  running = context != nullptr && EVP_MD_CTX_copy_ex(context, other.context) == 1;
  return *this;
}

void KxMD5::init(State *state)
{
  if (state != nullptr)
    start(state);
}

void KxMD5::append(State *state, const unsigned char *data, int length)
{
  if (state == nullptr || data == nullptr || length <= 0)
    return;
  if (!state->running && !start(state))
    return;
  EVP_DigestUpdate(state->context, data, static_cast<size_t>(length));
}

void KxMD5::finish(State *state, unsigned char digest[16])
{
  if (state == nullptr || digest == nullptr)
    return;
  unsigned int length = 0;
  if ((!state->running && !start(state)) ||
      EVP_DigestFinal_ex(state->context, digest, &length) != 1 || length != 16)
    memset(digest, 0, 16);
  state->running = false;
}

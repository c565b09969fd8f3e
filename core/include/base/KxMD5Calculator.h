#ifndef KXMD5CALCULATOR_H
#define KXMD5CALCULATOR_H

#include <cstddef>

#include "base/KxFunctor.h"
#include "base/KxMD5.h"

/// MD5 digest of the texts appended to it; also a sink for text lines
/// (getFunctor) that can pass every line on to a second functor, so that
/// one pass both writes a file and digests it. Line ends are counted only
/// when they are part of the appended text.
class KxMD5Calculator
{
public:
  /// Size of the buffer for the text form: 32 hex digits and a NUL.
  static constexpr size_t DISPLAY_LENGTH = 33;

  explicit KxMD5Calculator(KxFunctor1<const char *> *secondFunctor = nullptr);
  virtual ~KxMD5Calculator();
  KxMD5Calculator(const KxMD5Calculator &) = delete;
  KxMD5Calculator &operator=(const KxMD5Calculator &) = delete;

  /// Hashes the text (without its NUL), then passes it to the second functor.
  void append(const char *text);
  /// Hashes length bytes as they are, zero bytes included; the second
  /// functor is not called. For writers and readers that hash whole blocks.
  void appendBytes(const void *data, size_t length);
  /// The line sink: invoking it with a text appends that text.
  KxFunctor1<const char *> *getFunctor() { return &myFunctor; }
  /// Replaces the second functor; null detaches it. Not owned.
  void setSecondFunctor(KxFunctor1<const char *> *secondFunctor);
  /// Finishes the run on the first call and returns the 16-byte digest;
  /// later calls return the same digest until reset.
  unsigned char *getDigest();
  /// Starts a new run; the second functor is kept.
  void reset();

  /// Writes digest bytes as lower-case hex, only whole bytes that fit
  /// before the buffer's last byte, which is always NUL.
  static void toDisplay(const unsigned char *digest, size_t digestLength, char *buffer,
                        size_t bufferLength);

protected:
  KxFunctor1C<KxMD5Calculator, const char *> myFunctor;
  KxFunctor1<const char *> *mySecondFunctor;
  KxMD5::State myState;
  unsigned char myDigest[16];
  bool myIsFinished;
};

#endif // KXMD5CALCULATOR_H

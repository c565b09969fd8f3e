#ifndef KXNETAUDIO_SPEEX_H
#define KXNETAUDIO_SPEEX_H

#include "audio/KxNetAudioIO.h"

/// The speech codec of network audio: wideband for format 0, narrowband
/// otherwise; the encoder's input runs through noise suppression, and
/// with voice activity detection silent frames come out short.
class Speex : public virtual KxNetAudioIO::Codec
{
public:
  explicit Speex(int codecFormat);
  ~Speex() override;

  bool init() override;
  bool isInitialized() override;
  void shutdown() override;
  int getEncoderFrameSize() override;
  int getDecoderFrameSize() override;
  int getSampleRate() override;
  /// "WB", "NB", "" or "???".
  const char *getName() override;

protected:
  int encodeFloatUnlocked(const float *samples, unsigned char *out, int outSize) override;
  int encodeUnlocked(const int16_t *samples, unsigned char *out, int outSize) override;
  int decodeFloatUnlocked(const unsigned char *bytes, int length, float *out) override;
  int decodeUnlocked(const unsigned char *bytes, int length, int16_t *out) override;

private:
  struct State;
  State *myState;
  void *myDecoder;
  void *myEncoder;
  void *myPreprocessor;
  int myDecoderFrameSize;
  int myEncoderFrameSize;
  int mySampleRate;
  float myQuality;
  int myEnhancement;
  int myVbr;
  int myComplexity;
  int myVad;
  int myDenoise;
  int myAgc;
  bool myIsInitialized;
};

#endif // KXNETAUDIO_SPEEX_H

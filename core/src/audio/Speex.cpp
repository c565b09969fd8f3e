#include "audio/Speex.h"

#include <speex/speex.h>
#include <speex/speex_preprocess.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/KxLog.h"

struct Speex::State
{
  SpeexBits bits;
  /// The encoder's input after noise suppression; sized by init.
  std::vector<spx_int16_t> work;
  std::vector<spx_int16_t> floatFrame;
};

Speex::Speex(int codecFormat)
    : KxNetAudioIO::Codec(codecFormat), myState(new State()), myDecoder(nullptr),
      myEncoder(nullptr), myPreprocessor(nullptr), myDecoderFrameSize(0), myEncoderFrameSize(0),
      mySampleRate(0), myQuality(6.0f), myEnhancement(1), myVbr(1), myComplexity(4), myVad(1),
      myDenoise(1), myAgc(0), myIsInitialized(false)
{
}

Speex::~Speex()
{
  if (myIsInitialized)
    speex_bits_destroy(&myState->bits);
  if (myEncoder != nullptr)
    speex_encoder_destroy(myEncoder);
  if (myDecoder != nullptr)
    speex_decoder_destroy(myDecoder);
  if (myPreprocessor != nullptr)
    speex_preprocess_state_destroy(static_cast<SpeexPreprocessState *>(myPreprocessor));
  delete myState;
}

bool Speex::init()
{
  std::lock_guard<KxMutex> locker(myMutex);
  if (myIsInitialized)
    return true;
  speex_bits_init(&myState->bits);
  myIsInitialized = true;
  const bool isWide = myCodecFormat == KxNetAudioIO::CODEC_SPEEX_WB;
  const SpeexMode *mode = isWide ? &speex_wb_mode : &speex_nb_mode;
  KxLog::log(KxLog::Normal, isWide ? "KxNetAudio: Initializing wideband Speex codec"
                                   : "KxNetAudio: Initializing narrowband Speex codec");
  if (myEncoder == nullptr)
    myEncoder = speex_encoder_init(mode);
  speex_encoder_ctl(myEncoder, SPEEX_GET_FRAME_SIZE, &myEncoderFrameSize);
  speex_encoder_ctl(myEncoder, SPEEX_GET_SAMPLING_RATE, &mySampleRate);
  KxLog::log(KxLog::Normal, "KxNetAudio: Codec sampling rate is %d (framesize=%d)", mySampleRate,
             myEncoderFrameSize);
  if (myQuality >= 0)
  {
    int quality = int(myQuality);
    float vbrQuality = myQuality;
    speex_encoder_ctl(myEncoder, SPEEX_SET_QUALITY, &quality);
    speex_encoder_ctl(myEncoder, SPEEX_SET_VBR_QUALITY, &vbrQuality);
  }
  if (myVbr >= 0)
    speex_encoder_ctl(myEncoder, SPEEX_SET_VBR, &myVbr);
  if (myComplexity > 0)
    speex_encoder_ctl(myEncoder, SPEEX_SET_COMPLEXITY, &myComplexity);
  speex_encoder_ctl(myEncoder, SPEEX_SET_VAD, &myVad);
  if (myPreprocessor == nullptr)
    myPreprocessor = speex_preprocess_state_init(myEncoderFrameSize, mySampleRate);
  SpeexPreprocessState *pre = static_cast<SpeexPreprocessState *>(myPreprocessor);
  speex_preprocess_ctl(pre, SPEEX_PREPROCESS_SET_DENOISE, &myDenoise);
  if (myDenoise != 0)
    speex_preprocess_ctl(pre, SPEEX_PREPROCESS_SET_AGC, &myAgc);
  if (myDecoder == nullptr)
    myDecoder = speex_decoder_init(mode);
  speex_decoder_ctl(myDecoder, SPEEX_SET_SAMPLING_RATE, &mySampleRate);
  if (myEnhancement >= 0)
    speex_decoder_ctl(myDecoder, SPEEX_SET_ENH, &myEnhancement);
  speex_decoder_ctl(myDecoder, SPEEX_GET_FRAME_SIZE, &myDecoderFrameSize);
  myState->work.assign(size_t(myEncoderFrameSize), 0);
  myState->floatFrame.assign(
      size_t(myDecoderFrameSize > myEncoderFrameSize ? myDecoderFrameSize : myEncoderFrameSize), 0);
  return true;
}

bool Speex::isInitialized()
{
  std::lock_guard<KxMutex> locker(myMutex);
  return myIsInitialized;
}

void Speex::shutdown()
{
  std::lock_guard<KxMutex> locker(myMutex);
  if (!myIsInitialized)
    return;
  speex_bits_destroy(&myState->bits);
  myIsInitialized = false;
}

int Speex::getEncoderFrameSize()
{
  return myEncoderFrameSize;
}

int Speex::getDecoderFrameSize()
{
  return myDecoderFrameSize;
}

int Speex::getSampleRate()
{
  return mySampleRate;
}

const char *Speex::getName()
{
  switch (myCodecFormat)
  {
  case KxNetAudioIO::CODEC_SPEEX_WB:
    return "WB";
  case KxNetAudioIO::CODEC_SPEEX_NB:
    return "NB";
  case KxNetAudioIO::CODEC_UNSPECIFIED:
    return "";
  default:
    return "???";
  }
}

int Speex::encodeUnlocked(const int16_t *samples, unsigned char *out, int outSize)
{
  if (!myIsInitialized || samples == nullptr || out == nullptr || outSize <= 0)
    return -1;
  spx_int16_t *work = myState->work.data();
  std::memcpy(work, samples, sizeof(spx_int16_t) * size_t(myEncoderFrameSize));
  if (myDenoise == 1)
    speex_preprocess_run(static_cast<SpeexPreprocessState *>(myPreprocessor), work);
  speex_bits_reset(&myState->bits);
  if (speex_encode_int(myEncoder, work, &myState->bits) < 0)
  {
    KxLog::log(KxLog::Normal, "KxNetAudio: speex codec: Error encoding frame!");
    return -1;
  }
  std::memset(out, 0, size_t(outSize));
  return speex_bits_write(&myState->bits, reinterpret_cast<char *>(out), outSize);
}

int Speex::decodeUnlocked(const unsigned char *bytes, int length, int16_t *out)
{
  if (!myIsInitialized || out == nullptr)
    return -1;
  speex_bits_reset(&myState->bits);
  if (bytes == nullptr || length <= 0)
    return speex_decode_int(myDecoder, nullptr, out);
  speex_bits_read_from(&myState->bits, reinterpret_cast<const char *>(bytes), length);
  const int result = speex_decode_int(myDecoder, &myState->bits, out);
  if (result >= 0)
    return result;
  if (result == -1)
    KxLog::log(KxLog::Normal,
               "KxNetAudio: speex codec: Error decoding frame (%d bytes)! (unexpected end of "
               "stream)",
               length);
  else
  {
    KxLog::log(KxLog::Normal,
               "KxNetAudio: speex codec: Error decoding frame (%d). %d bytes: ", result, length);
    for (int i = 0; i < length && i < 200; ++i)
      std::printf("%02x ", bytes[i]);
    std::printf("\n");
  }
  return -1;
}

int Speex::encodeFloatUnlocked(const float *samples, unsigned char *out, int outSize)
{
  if (!myIsInitialized || samples == nullptr)
    return -1;
  spx_int16_t *frame = myState->floatFrame.data();
  for (int i = 0; i < myEncoderFrameSize; ++i)
  {
    const float v = samples[i] * 32768.0f;
    frame[i] = v >= 32767.0f ? 32767 : (v <= -32768.0f ? -32768 : spx_int16_t(v));
  }
  return encodeUnlocked(frame, out, outSize);
}

int Speex::decodeFloatUnlocked(const unsigned char *bytes, int length, float *out)
{
  if (out == nullptr)
    return -1;
  spx_int16_t *frame = myState->floatFrame.data();
  const int result = decodeUnlocked(bytes, length, frame);
  for (int i = 0; i < myDecoderFrameSize; ++i)
    out[i] = frame[i] / 32768.0f;
  return result;
}

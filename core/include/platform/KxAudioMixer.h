#ifndef KXAUDIOMIXER_H
#define KXAUDIOMIXER_H

#include <string>
#include <vector>

/// The system mixer of a sound card, through ALSA's simple mixer: the
/// playback volume ("PCM", else "Master") and the record level
/// ("Capture"). Levels are 0..1; -1 when the control is missing.
class KxAudioMixer
{
public:
  KxAudioMixer();
  ~KxAudioMixer();
  KxAudioMixer(const KxAudioMixer &) = delete;
  KxAudioMixer &operator=(const KxAudioMixer &) = delete;

  /// device: an ALSA control name ("default", "hw:0").
  bool open(const char *device);
  void close();
  bool isOpen() const { return myHandle != nullptr; }

  /// Names of the controls with a playback volume, and with a capture one.
  std::vector<std::string> outputVolumeNames();
  std::vector<std::string> inputSourceNames();
  bool hasPcmOutputVolume();
  float getPcmOutputVolume();
  void setPcmOutputVolume(float volume);
  float getMasterVolume();
  void setMasterVolume(float volume);
  float getInputVolume();
  void setInputVolume(float level);

private:
  void *findElement(const char *name);
  float getVolume(const char *name, bool isCapture);
  void setVolume(const char *name, bool isCapture, float volume);

  void *myHandle;
};

#endif // KXAUDIOMIXER_H

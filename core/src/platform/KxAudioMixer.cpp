#include "platform/KxAudioMixer.h"

#include <alsa/asoundlib.h>

namespace
{
snd_mixer_t *mixerOf(void *handle)
{
  return static_cast<snd_mixer_t *>(handle);
}
} // namespace

KxAudioMixer::KxAudioMixer() : myHandle(nullptr) {}

KxAudioMixer::~KxAudioMixer()
{
  close();
}

bool KxAudioMixer::open(const char *device)
{
  close();
  snd_mixer_t *mixer = nullptr;
  if (device == nullptr || snd_mixer_open(&mixer, 0) < 0)
    return false;
  if (snd_mixer_attach(mixer, device) < 0 ||
      snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0)
  {
    snd_mixer_close(mixer);
    return false;
  }
  myHandle = mixer;
  return true;
}

void KxAudioMixer::close()
{
  if (myHandle == nullptr)
    return;
  snd_mixer_close(mixerOf(myHandle));
  myHandle = nullptr;
}

std::vector<std::string> KxAudioMixer::outputVolumeNames()
{
  std::vector<std::string> names;
  if (myHandle == nullptr)
    return names;
  for (snd_mixer_elem_t *e = snd_mixer_first_elem(mixerOf(myHandle)); e != nullptr;
       e = snd_mixer_elem_next(e))
    if (snd_mixer_selem_has_playback_volume(e))
      names.push_back(snd_mixer_selem_get_name(e));
  return names;
}

std::vector<std::string> KxAudioMixer::inputSourceNames()
{
  std::vector<std::string> names;
  if (myHandle == nullptr)
    return names;
  for (snd_mixer_elem_t *e = snd_mixer_first_elem(mixerOf(myHandle)); e != nullptr;
       e = snd_mixer_elem_next(e))
    if (snd_mixer_selem_has_capture_volume(e))
      names.push_back(snd_mixer_selem_get_name(e));
  return names;
}

void *KxAudioMixer::findElement(const char *name)
{
  if (myHandle == nullptr)
    return nullptr;
  snd_mixer_selem_id_t *id = nullptr;
  snd_mixer_selem_id_alloca(&id);
  snd_mixer_selem_id_set_index(id, 0);
  snd_mixer_selem_id_set_name(id, name);
  return snd_mixer_find_selem(mixerOf(myHandle), id);
}

bool KxAudioMixer::hasPcmOutputVolume()
{
  snd_mixer_elem_t *e = static_cast<snd_mixer_elem_t *>(findElement("PCM"));
  return e != nullptr && snd_mixer_selem_has_playback_volume(e);
}

float KxAudioMixer::getVolume(const char *name, bool isCapture)
{
  snd_mixer_elem_t *e = static_cast<snd_mixer_elem_t *>(findElement(name));
  if (e == nullptr)
    return -1.0f;
  long low = 0;
  long high = 0;
  long value = 0;
  if (isCapture)
  {
    if (!snd_mixer_selem_has_capture_volume(e) ||
        snd_mixer_selem_get_capture_volume_range(e, &low, &high) < 0 ||
        snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &value) < 0)
      return -1.0f;
  }
  else if (!snd_mixer_selem_has_playback_volume(e) ||
           snd_mixer_selem_get_playback_volume_range(e, &low, &high) < 0 ||
           snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &value) < 0)
    return -1.0f;
  if (high <= low)
    return -1.0f;
  return float(value - low) / float(high - low);
}

void KxAudioMixer::setVolume(const char *name, bool isCapture, float volume)
{
  snd_mixer_elem_t *e = static_cast<snd_mixer_elem_t *>(findElement(name));
  if (e == nullptr)
    return;
  volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
  long low = 0;
  long high = 0;
  if (isCapture)
  {
    if (snd_mixer_selem_has_capture_volume(e) &&
        snd_mixer_selem_get_capture_volume_range(e, &low, &high) >= 0)
      snd_mixer_selem_set_capture_volume_all(e, low + long(volume * float(high - low) + 0.5f));
  }
  else if (snd_mixer_selem_has_playback_volume(e) &&
           snd_mixer_selem_get_playback_volume_range(e, &low, &high) >= 0)
    snd_mixer_selem_set_playback_volume_all(e, low + long(volume * float(high - low) + 0.5f));
}

float KxAudioMixer::getPcmOutputVolume()
{
  return getVolume("PCM", false);
}

void KxAudioMixer::setPcmOutputVolume(float volume)
{
  setVolume("PCM", false, volume);
}

float KxAudioMixer::getMasterVolume()
{
  return getVolume("Master", false);
}

void KxAudioMixer::setMasterVolume(float volume)
{
  setVolume("Master", false, volume);
}

float KxAudioMixer::getInputVolume()
{
  return getVolume("Capture", true);
}

void KxAudioMixer::setInputVolume(float level)
{
  setVolume("Capture", true, level);
}

#ifndef FWTESTING_FILEAUDIODEVICE_H
#define FWTESTING_FILEAUDIODEVICE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fwtest
{
class FileSizeLimit;

/// Makes ALSA's default device, for this process, a file device over the
/// null device: capture reads a steady 1 kHz tone (amplitude 8000, 8000 Hz,
/// 16-bit mono) from a file in folder, playback writes to another there.
/// The configuration is an ".asoundrc" in HOME, which is pointed at folder
/// (a HOME that was set, as by the Qt tests' main, is used as it is) and
/// restored, with the file removed, on destruction. The null device takes
/// samples as fast as they come, so while this lives no file may grow past
/// 4 MB (about four minutes of sound): a stream that plays on fails there.
class FileAudioDevice
{
public:
  explicit FileAudioDevice(const std::string &folder, bool isKeepingHome = false);
  ~FileAudioDevice();
  FileAudioDevice(const FileAudioDevice &) = delete;
  FileAudioDevice &operator=(const FileAudioDevice &) = delete;

  /// The samples played so far.
  std::vector<int16_t> played() const;

private:
  std::string myFolder;
  std::string myConfig;
  std::string myOldHome;
  bool myHadHome;
  bool myIsKeepingHome;
  std::unique_ptr<FileSizeLimit> myLimit;
};
} // namespace fwtest

#endif

#include "fwtesting/FileAudioDevice.h"

#include "fwtesting/TestUtil.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fwtest
{
FileAudioDevice::FileAudioDevice(const std::string &folder, bool isKeepingHome)
    : myFolder(folder), myHadHome(false), myIsKeepingHome(isKeepingHome)
{
  {
    std::ofstream tone(myFolder + "/tone.raw", std::ios::binary);
    for (int i = 0; i < 8000 * 30; ++i)
    {
      const int16_t v = int16_t(8000.0 * std::sin(2.0 * 3.14159265358979 * 1000.0 * i / 8000.0));
      tone.write(reinterpret_cast<const char *>(&v), sizeof(v));
    }
  }
  const char *home = std::getenv("HOME");
  myHadHome = home != nullptr;
  if (home != nullptr)
    myOldHome = home;
  const std::string homeDir = isKeepingHome && home != nullptr ? std::string(home) : myFolder;
  myConfig = homeDir + "/.asoundrc";
  std::ofstream rc(myConfig);
  rc << "pcm.!default {\n  type plug\n  slave {\n    pcm \"fwfile\"\n    format S16_LE\n"
        "    channels 1\n  }\n}\n"
        "pcm.fwfile {\n  type file\n  slave.pcm \"null\"\n  file \""
     << myFolder << "/played.raw\"\n  infile \"" << myFolder
     << "/tone.raw\"\n  format \"raw\"\n}\n";
  rc.close();
  if (!isKeepingHome)
    setenv("HOME", myFolder.c_str(), 1);
  myLimit.reset(new FileSizeLimit(4ul * 1024 * 1024));
}

FileAudioDevice::~FileAudioDevice()
{
  myLimit.reset();
  std::remove(myConfig.c_str());
  if (myIsKeepingHome)
    return;
  if (myHadHome)
    setenv("HOME", myOldHome.c_str(), 1);
  else
    unsetenv("HOME");
}

std::vector<int16_t> FileAudioDevice::played() const
{
  std::ifstream in(myFolder + "/played.raw", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  if (!samples.empty())
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}
} // namespace fwtest

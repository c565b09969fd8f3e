#include "KxVideoEx/KxVideoJpegSource.h"

#include "KxVideoEx/KxJpegCodec.h"
#include "base/KxLog.h"
#include "base/KxUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

KxVideoJpegSource::KxVideoJpegSource(const char *name, int width, int height,
                                     bool parseTimeFromName)
    : myName(name != nullptr ? name : ""), myWidth(width > 0 ? width : 0),
      myHeight(height > 0 ? height : 0), myParseTimeFromName(parseTimeFromName)
{
  myMutex.setLogName("KxVideoJpegSource::myMutex");
  snprintf(mySourceText, sizeof(mySourceText), "%s", "medium");
  myFrame.assign(static_cast<size_t>(myWidth) * myHeight * 3, 0);
  myDecoded.assign(myFrame.size(), 0);
}

KxVideoJpegSource::~KxVideoJpegSource() {}

int KxVideoJpegSource::getSourceValue()
{
  std::lock_guard<KxMutex> lock(myMutex);
  return mySourceValue;
}

int KxVideoJpegSource::getBytesPerPixel()
{
  std::lock_guard<KxMutex> lock(myMutex);
  return myBytesPerPixel;
}

int KxVideoJpegSource::getWidth()
{
  std::lock_guard<KxMutex> lock(myMutex);
  return myWidth;
}

int KxVideoJpegSource::getHeight()
{
  std::lock_guard<KxMutex> lock(myMutex);
  return myHeight;
}

bool KxVideoJpegSource::isAvailable()
{
  std::lock_guard<KxMutex> lock(myMutex);
  return !myDirectory.empty();
}

std::list<std::string> KxVideoJpegSource::getSourceTexts()
{
  std::lock_guard<KxMutex> lock(myMutex);
  return mySourceTexts;
}

void KxVideoJpegSource::addDataCallback(DataCallback *functor)
{
  if (functor == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxVideoJpegSource::addDataCallback() cannot add null functor");
    return;
  }
  std::lock_guard<KxMutex> lock(myMutex);
  myDataCallbacks.push_back(functor);
}

void KxVideoJpegSource::remDataCallback(DataCallback *functor)
{
  if (functor == nullptr)
    return;
  std::lock_guard<KxMutex> lock(myMutex);
  myDataCallbacks.remove(functor);
}

std::string KxVideoJpegSource::getDirectory()
{
  std::lock_guard<KxMutex> lock(myMutex);
  return myDirectory;
}

void KxVideoJpegSource::setDirectory(const char *directory)
{
  std::lock_guard<KxMutex> lock(myMutex);
  if (KxUtil::isStrEmpty(directory))
  {
    myDirectory.clear();
    myFullPath = myFileName;
    return;
  }
  myDirectory = directory;
  KxUtil::fixSlashes(myDirectory);
  KxUtil::appendSlash(myDirectory);
  if (!myFileName.empty())
    myFullPath = myDirectory + myFileName;
}

std::string KxVideoJpegSource::getFileName()
{
  std::lock_guard<KxMutex> lock(myMutex);
  return myFileName;
}

void KxVideoJpegSource::setFileName(const char *fileName)
{
  std::lock_guard<KxMutex> lock(myMutex);
  if (KxUtil::isStrEmpty(fileName))
  {
    myFileName.clear();
    myFullPath.clear();
    return;
  }
  myFileName = fileName;
  myFullPath = myDirectory + myFileName;
}

std::string KxVideoJpegSource::getFullPath()
{
  std::lock_guard<KxMutex> lock(myMutex);
  return myFullPath;
}

namespace
{
bool parseWhole(const std::string &text, long long *value)
{
  if (text.empty())
    return false;
  errno = 0;
  char *end = nullptr;
  const long long v = strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == nullptr || *end != '\0')
    return false;
  *value = v;
  return true;
}
} // namespace

bool KxVideoJpegSource::parseFrameTime(const std::string &path, KxTime *time)
{
  const size_t underscore = path.rfind('_');
  const size_t jpg = path.rfind(".jpg");
  if (underscore == std::string::npos || underscore == 0 || jpg == std::string::npos || jpg == 0 ||
      jpg <= underscore)
    return false;
  const std::string middle = path.substr(underscore + 1, jpg - underscore - 1);
  const size_t dot = middle.rfind('.');
  const std::string secText = (dot == std::string::npos) ? middle : middle.substr(0, dot);
  const std::string msecText = (dot == std::string::npos) ? std::string() : middle.substr(dot + 1);
  KxLog::log(KxLog::Normal, "%s : \"%s\" (\"%s\", \"%s\")", path.c_str(), middle.c_str(),
             secText.c_str(), msecText.c_str());
  long long sec = 0, msec = 0;
  if (!parseWhole(secText, &sec) || !parseWhole(msecText, &msec))
    return false;
  if (time != nullptr)
  {
    time->setSec(sec);
    time->setMSec(msec);
  }
  return true;
}

bool KxVideoJpegSource::updateVideoNow()
{
  const std::string path = getFullPath();
  if (path.empty())
  {
    KxLog::log(KxLog::Normal, "KxVideoJpegSource::updateVideoNow() empty file name");
    return false;
  }
  if (!KxUtil::fileExists(path.c_str()))
  {
    KxLog::log(KxLog::Normal,
               "KxVideoJpegSource::updateVideoNow() error reading %s, file not found",
               path.c_str());
    return false;
  }
  const int size = KxUtil::getFileSize(path.c_str());
  if (size <= 0)
  {
    KxLog::log(KxLog::Normal,
               "KxVideoJpegSource::updateVideoNow() error reading %s, file size error",
               path.c_str());
    return false;
  }
  const size_t wanted = static_cast<size_t>(size);
  if (myFileBuffer.size() < wanted)
    myFileBuffer.resize(wanted + 20);
  FILE *file = KxUtil::fopen(path.c_str(), "rb");
  if (file == nullptr)
  {
    KxLog::log(KxLog::Normal,
               "KxVideoJpegSource::updateVideoNow() error reading %s, file open error",
               path.c_str());
    return false;
  }
  const size_t got = fread(myFileBuffer.data(), 1, myFileBuffer.size(), file);
  fclose(file);
  if (got < wanted)
  {
    KxLog::log(KxLog::Normal,
               "KxVideoJpegSource::updateVideoNow() error reading %s, read %zu bytes, expected %zu",
               path.c_str(), got, wanted);
    return false;
  }
  KxTime frameTime;
  frameTime.setToNow();
  if (myParseTimeFromName)
    parseFrameTime(path, &frameTime);
  std::lock_guard<KxMutex> lock(myMutex);
  if (myFrame.empty())
  {
    KxLog::log(KxLog::Normal, "KxVideoJpegSource::updateVideoNow() error reading %s, no frame size",
               path.c_str());
    return false;
  }
  unsigned char *decoded = myDecoded.data();
  if (!decompressJpeg(&decoded, myFileBuffer.data(), got, nullptr, nullptr, false, myWidth,
                      myHeight))
  {
    KxLog::log(KxLog::Normal, "KxVideoJpegSource::updateVideoNow() error decoding %s",
               path.c_str());
    return false;
  }
  myFrame.swap(myDecoded);
  for (DataCallback *functor : myDataCallbacks)
    functor->invoke(myFrame.data(), myWidth, myHeight, frameTime);
  return true;
}

#include "KxQRobot/KxQVideoData.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQVideoProducer.h"

#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQRobot/KxQVideoData";
const char *DEFAULT_FORMAT = "JPEG";
} // namespace

KxQVideoData::KxQVideoData(int robotId, const QString &cameraName, QObject *producer)
    : KxQDataSubject(nullptr), myRobotId(robotId), myCameraName(cameraName.toUtf8()),
      myFrameMutex(QMutex::Recursive), myWriteFrame(myFrame), myReadFrame(myFrame),
      myHasImage(false), myIsFrameReady(false)
{
  myFrame.data.reset(new uchar[MAX_FRAME_LENGTH]);
  setProducer(producer);
}

KxQVideoData::~KxQVideoData() = default;

int KxQVideoData::robotId() const
{
  return myRobotId;
}

QString KxQVideoData::cameraName()
{
  return QString::fromUtf8(myCameraName);
}

KxQVideoProducer *KxQVideoData::getSource()
{
  return qobject_cast<KxQVideoProducer *>(producer());
}

void KxQVideoData::lockForWrite()
{
  myFrameMutex.lock();
}

void KxQVideoData::unlockForWrite(qint64 bytes)
{
  myIsFrameReady = true;
  if (bytes != 0)
    myHasImage = true;
  myFrameClock.start();
  myFrameMutex.unlock();
}

void KxQVideoData::setFormat(const char *format)
{
  std::lock_guard<QMutex> locker(myFrameMutex);
  myWriteFrame.format = format;
}

void KxQVideoData::setSize(int width, int height)
{
  std::lock_guard<QMutex> locker(myFrameMutex);
  myWriteFrame.width = width;
  myWriteFrame.height = height;
}

bool KxQVideoData::setBufferLength(int length)
{
  std::lock_guard<QMutex> locker(myFrameMutex);
  if (length >= 0 && length <= MAX_FRAME_LENGTH)
  {
    myWriteFrame.length = length;
    return true;
  }
  qDebug("KxQVideoData::setBufferLength invalid length %i", length);
  // Empty rather than clamped: a clamped length would present the bytes
  // of an earlier picture as this one.
  myWriteFrame.length = 0;
  return false;
}

uchar *KxQVideoData::getWriteBuffer()
{
  return myWriteFrame.data.get();
}

void KxQVideoData::lockForRead()
{
  myFrameMutex.lock();
}

void KxQVideoData::unlockForRead()
{
  myIsFrameReady = false;
  myFrameMutex.unlock();
}

const char *KxQVideoData::getFormat()
{
  std::lock_guard<QMutex> locker(myFrameMutex);
  return myReadFrame.format != nullptr ? myReadFrame.format : DEFAULT_FORMAT;
}

int KxQVideoData::getWidth()
{
  std::lock_guard<QMutex> locker(myFrameMutex);
  return myReadFrame.width;
}

int KxQVideoData::getHeight()
{
  std::lock_guard<QMutex> locker(myFrameMutex);
  return myReadFrame.height;
}

void KxQVideoData::getSize(int *width, int *height)
{
  std::lock_guard<QMutex> locker(myFrameMutex);
  if (width != nullptr)
    *width = myReadFrame.width;
  if (height != nullptr)
    *height = myReadFrame.height;
}

int KxQVideoData::getLength()
{
  std::lock_guard<QMutex> locker(myFrameMutex);
  return myReadFrame.length;
}

const uchar *KxQVideoData::getData()
{
  return myReadFrame.data.get();
}

int KxQVideoData::getMSecsSinceFrame()
{
  std::lock_guard<QMutex> locker(myFrameMutex);
  return myFrameClock.isValid() ? int(myFrameClock.elapsed()) : 0;
}

bool KxQVideoData::isPaused()
{
  KxQVideoProducer *source = getSource();
  return source != nullptr && source->isPaused();
}

void KxQVideoData::pause()
{
  KxQVideoProducer *source = getSource();
  if (KXQ_ASSERT_TEXT(source != nullptr, "getSource() != NULL", UNIT))
    source->pauseProduction();
}

void KxQVideoData::resume()
{
  KxQVideoProducer *source = getSource();
  if (!KXQ_ASSERT_TEXT(source != nullptr, "getSource() != NULL", UNIT))
    return;
  source->resumeProduction();
  std::lock_guard<KxQDataSubject> locker(*this);
  std::lock_guard<QMutex> frameLocker(myFrameMutex);
  myHasImage = false;
  myFrameClock.start();
}

#ifndef KXQVIDEODATA_H
#define KXQVIDEODATA_H

#include "KxQCore/KxQDataSubject.h"
#include "KxQRobot/KxQHasCameraName.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>

#include <atomic>
#include <memory>

class KxQVideoProducer;

/// The latest picture of one robot camera as the robot sent it (JPEG bytes,
/// format, size). The video producer writes it on the network thread
/// between lockForWrite and unlockForWrite; viewers poll it on the GUI
/// thread between lockForRead and unlockForRead. One buffer, allocated
/// once; no change notification per picture.
class KxQVideoData : public KxQDataSubject, public KxQHasCameraName
{
  Q_OBJECT

public:
  /// The largest picture a frame holds, in bytes.
  static constexpr int MAX_FRAME_LENGTH = 3686400;

  KxQVideoData(int robotId, const QString &cameraName, QObject *producer);
  ~KxQVideoData() override;

  int robotId() const override;
  QString cameraName() override;
  /// The producer as a video producer, or null.
  KxQVideoProducer *getSource();

  virtual void lockForWrite();
  /// Marks the frame ready; a picture with bytes sets has-image.
  virtual void unlockForWrite(qint64 bytes);
  virtual void setFormat(const char *format);
  virtual void setSize(int width, int height);
  /// 0..MAX_FRAME_LENGTH is stored; any other length empties the frame
  /// (length 0) and gives false.
  virtual bool setBufferLength(int length);
  virtual uchar *getWriteBuffer();
  virtual void lockForRead();
  virtual void unlockForRead();
  /// "JPEG" when none was set.
  virtual const char *getFormat();
  virtual int getWidth();
  virtual int getHeight();
  virtual void getSize(int *width, int *height);
  virtual int getLength();
  virtual const uchar *getData();
  virtual int getMSecsSinceFrame();
  virtual bool isPaused();
  virtual void pause();
  /// Resumes the producer; nothing is drawn until the next picture.
  virtual void resume();

  /// Hints for viewers, read without a lock.
  bool hasImage() const { return myHasImage; }
  bool isFrameReady() const { return myIsFrameReady; }

private:
  struct Frame
  {
    const char *format = nullptr;
    int height = 0;
    int width = 0;
    int length = 0;
    std::unique_ptr<uchar[]> data;
  };

  int myRobotId;
  QByteArray myCameraName;
  QMutex myFrameMutex;
  Frame myFrame;
  Frame &myWriteFrame;
  Frame &myReadFrame;
  std::atomic<bool> myHasImage;
  std::atomic<bool> myIsFrameReady;
  QElapsedTimer myFrameClock;
};

#endif // KXQVIDEODATA_H

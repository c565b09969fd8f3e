#ifndef KXVIDEOINTERFACE_H
#define KXVIDEOINTERFACE_H

#include "base/KxFunctor.h"
#include "base/KxTime.h"

#include <list>
#include <string>

/// A camera frame source. Data callbacks receive (frame, width, height, time)
/// on the thread that delivers the frame.
class KxVideoInterface
{
public:
  typedef KxFunctor4<unsigned char *, int, int, KxTime> DataCallback;

  KxVideoInterface() {}
  virtual ~KxVideoInterface() {}
  KxVideoInterface(const KxVideoInterface &) = delete;
  KxVideoInterface &operator=(const KxVideoInterface &) = delete;

  virtual int getSourceValue() = 0;
  virtual int getBytesPerPixel() = 0;
  virtual bool requestUpdate() = 0;
  virtual bool updateVideoNow() = 0;
  virtual void addDataCallback(DataCallback *functor) = 0;
  virtual void remDataCallback(DataCallback *functor) = 0;
  virtual bool isAvailable() = 0;
  virtual int getWidth() = 0;
  virtual int getHeight() = 0;
  virtual unsigned char *getData() = 0;
  virtual const char *getName() = 0;
  virtual const char *getSourceText() = 0;
  virtual int getSourceValue2() = 0;
  virtual std::list<std::string> getSourceTexts() = 0;
  virtual int getSourceValue3() = 0;
  virtual int getConfigPriority() = 0;
  virtual bool isSourceFlag() = 0;
};

#endif // KXVIDEOINTERFACE_H

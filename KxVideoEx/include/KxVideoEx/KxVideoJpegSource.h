#ifndef KXVIDEOJPEGSOURCE_H
#define KXVIDEOJPEGSOURCE_H

#include "KxVideoEx/KxVideoInterface.h"
#include "base/KxMutex.h"

#include <list>
#include <string>
#include <vector>

/// A camera made of JPEG files: the caller names a file, updateVideoNow
/// decodes it into a fixed-size RGB frame and hands the frame to the data
/// callbacks on the caller's thread.
class KxVideoJpegSource : public KxVideoInterface
{
public:
  KxVideoJpegSource(const char *name, int width, int height, bool parseTimeFromName);
  ~KxVideoJpegSource() override;

  int getSourceValue() override;
  int getBytesPerPixel() override;
  bool requestUpdate() override { return updateVideoNow(); }
  bool updateVideoNow() override;
  void addDataCallback(DataCallback *functor) override;
  void remDataCallback(DataCallback *functor) override;
  bool isAvailable() override;
  int getWidth() override;
  int getHeight() override;
  unsigned char *getData() override { return myFrame.data(); }
  const char *getName() override { return nullptr; }
  const char *getSourceText() override { return mySourceText; }
  int getSourceValue2() override { return 0; }
  std::list<std::string> getSourceTexts() override;
  int getSourceValue3() override { return 0; }
  int getConfigPriority() override { return 3; }
  bool isSourceFlag() override { return false; }

  virtual std::string getDirectory();
  virtual void setDirectory(const char *directory);
  virtual std::string getFileName();
  virtual void setFileName(const char *fileName);
  virtual std::string getFullPath();

  /// The frame time a snapshot's name carries ("<name>_<sec>.<msec>.jpg");
  /// false (time untouched) when the name has no such part.
  static bool parseFrameTime(const std::string &path, KxTime *time);

protected:
  KxMutex myMutex;
  std::string myName;
  int mySourceValue = 0;
  int myBytesPerPixel = 3;
  int myWidth;
  int myHeight;
  char mySourceText[128];
  bool myParseTimeFromName;
  std::vector<unsigned char> myFrame;
  std::vector<unsigned char> myDecoded;
  std::vector<unsigned char> myFileBuffer;
  std::list<std::string> mySourceTexts;
  std::string myDirectory;
  std::string myFileName;
  std::string myFullPath;
  std::list<DataCallback *> myDataCallbacks;
};

#endif // KXVIDEOJPEGSOURCE_H

#ifndef KXVIDEOEX_TESTS_VIDEOTESTSUPPORT_H
#define KXVIDEOEX_TESTS_VIDEOTESTSUPPORT_H

// A frame source that hands the frames a test pushes to its callbacks, and
// a recorder of blob callbacks.

#include "KxVideoEx/KxImageBlobSph.h"
#include "KxVideoEx/KxVideoAnalyzer.h"
#include "KxVideoEx/KxVideoInterface.h"

#include <algorithm>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace videotest
{

class PushSource : public KxVideoInterface
{
public:
  PushSource(int width, int height) : myWidth(width), myHeight(height) {}

  /// Hands a frame to every callback; the time is (sec, msec).
  void push(const std::vector<unsigned char> &frame, int width, int height, long long sec = 1,
            long long msec = 0)
  {
    KxTime t;
    t.setSec(sec);
    t.setMSec(msec);
    std::vector<unsigned char> copy(frame);
    for (DataCallback *cb : myCallbacks)
      cb->invoke(copy.data(), width, height, t);
  }
  int requests = 0;

  int getSourceValue() override { return 0; }
  int getBytesPerPixel() override { return 3; }
  bool requestUpdate() override
  {
    ++requests;
    return true;
  }
  bool updateVideoNow() override { return false; }
  void addDataCallback(DataCallback *f) override { myCallbacks.push_back(f); }
  void remDataCallback(DataCallback *f) override { myCallbacks.remove(f); }
  bool isAvailable() override { return true; }
  int getWidth() override { return myWidth; }
  int getHeight() override { return myHeight; }
  unsigned char *getData() override { return nullptr; }
  const char *getName() override { return nullptr; }
  const char *getSourceText() override { return ""; }
  int getSourceValue2() override { return 0; }
  std::list<std::string> getSourceTexts() override { return {}; }
  int getSourceValue3() override { return 0; }
  int getConfigPriority() override { return 3; }
  bool isSourceFlag() override { return false; }
  size_t callbackCount() const { return myCallbacks.size(); }

private:
  int myWidth, myHeight;
  std::list<DataCallback *> myCallbacks;
};

/// Keeps clones of the spherical blobs of every call.
struct BlobRecorder
{
  std::mutex mutex;
  std::atomic<int> calls{0};
  std::vector<std::unique_ptr<KxImageBlobSph>> last;
  void take(KxImageBlobList blobs, int, int, KxTime)
  {
    std::lock_guard<std::mutex> lock(mutex);
    last.clear();
    for (KxImageBlob *b : blobs)
      if (auto *s = dynamic_cast<KxImageBlobSph *>(b))
        last.emplace_back(static_cast<KxImageBlobSph *>(s->clone()));
    ++calls;
  }
};

/// A gray frame with bright w x h rectangles centred at the given pixels.
inline std::vector<unsigned char> spots(int width, int height,
                                        const std::vector<std::pair<int, int>> &centres, int w,
                                        int h, unsigned char background = 40)
{
  std::vector<unsigned char> f(static_cast<size_t>(width) * height * 3, background);
  for (const auto &c : centres)
    for (int y = c.second - h / 2; y < c.second - h / 2 + h; ++y)
      for (int x = c.first - w / 2; x < c.first - w / 2 + w; ++x)
        if (x >= 0 && y >= 0 && x < width && y < height)
          std::fill_n(&f[(static_cast<size_t>(y) * width + x) * 3], 3, 255);
  return f;
}

} // namespace videotest

#endif // KXVIDEOEX_TESTS_VIDEOTESTSUPPORT_H

#ifndef KXCVSERIAL_H
#define KXCVSERIAL_H

#include <opencv2/core/utility.hpp>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KX_CV_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define KX_CV_UNDER_TSAN 1
#endif

/// Under ThreadSanitizer OpenCV's loops run on the calling thread: OpenCV and
/// its thread pool are not instrumented, and the pool hands its results back
/// through atomics the tool cannot see. Elsewhere this does nothing.
inline void kxCvSerialUnderTsan()
{
#ifdef KX_CV_UNDER_TSAN
  static const bool isSerial = []
  {
    cv::setNumThreads(1);
    return true;
  }();
  (void)isSerial;
#endif
}

#endif // KXCVSERIAL_H

#ifndef KXJPEGCODEC_H
#define KXJPEGCODEC_H

#include <cstddef>

/// Compresses an image of 3 or 4 bytes a pixel (RGB first) into output,
/// whose capacity is bytesPerPixel x width x height; baseline at the given
/// quality. Returns the bytes written, 0 on failure (bad arguments, output
/// full, codec error).
int compressJpeg(unsigned char *output, const unsigned char *image, int width, int height,
                 int quality, int bytesPerPixel);
/// The same into an output of the given capacity.
int compressJpegInto(unsigned char *output, size_t capacity, const unsigned char *image, int width,
                     int height, int quality, int bytesPerPixel);

/// Decodes a JPEG held in memory to RGB (grayscale too).
/// With allocate, *output receives a new[] array of the decoded size (the
/// caller deletes it) and the limits below 1 mean the decoded size.
/// Without it, *output is the caller's buffer of columnLimit x rowLimit x 3
/// bytes (both limits at least 1): it receives the top-left part both hold,
/// and what the image does not cover turns black.
/// widthOut and heightOut (may be null) receive the decoded size. False for
/// anything the codec cannot decode, a short or corrupt stream included.
bool decompressJpeg(unsigned char **output, const unsigned char *data, size_t size, int *widthOut,
                    int *heightOut, bool allocate, int columnLimit, int rowLimit);

#endif // KXJPEGCODEC_H

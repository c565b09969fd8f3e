#include "KxVideoEx/KxJpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

// The codec reports a fatal error by calling error_exit, which must not
// return: it jumps back to the operation, which then fails. No object with
// a destructor lives between the setjmp and the jump.
namespace
{
struct ErrorManager
{
  jpeg_error_mgr base;
  jmp_buf jump;
};

void fatalError(j_common_ptr info)
{
  char message[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, message);
  fprintf(stderr, "Badly %s\n", message);
  longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// Warnings (a corrupt stream among them) end the operation too: a frame
// decoded from damaged data is not trusted.
void warning(j_common_ptr info, int level)
{
  if (level < 0)
    fatalError(info);
}

void initDestination(j_compress_ptr) {}
boolean emptyOutputBuffer(j_compress_ptr info)
{
  ERREXIT(info, JERR_BUFFER_SIZE);
  return FALSE;
}
void termDestination(j_compress_ptr) {}

void initSource(j_decompress_ptr) {}
boolean fillInputBuffer(j_decompress_ptr info)
{
  ERREXIT(info, JERR_INPUT_EOF);
  return FALSE;
}
void skipInputData(j_decompress_ptr info, long count)
{
  if (count <= 0)
    return;
  jpeg_source_mgr *src = info->src;
  if (static_cast<size_t>(count) > src->bytes_in_buffer)
    ERREXIT(info, JERR_INPUT_EOF);
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}
void termSource(j_decompress_ptr) {}
} // namespace

int compressJpeg(unsigned char *output, const unsigned char *image, int width, int height,
                 int quality, int bytesPerPixel)
{
  if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
    return 0;
  return compressJpegInto(output, static_cast<size_t>(bytesPerPixel) * width * height, image, width,
                          height, quality, bytesPerPixel);
}

int compressJpegInto(unsigned char *output, size_t capacity, const unsigned char *image, int width,
                     int height, int quality, int bytesPerPixel)
{
  if (output == nullptr || capacity == 0 || image == nullptr ||
      (bytesPerPixel != 3 && bytesPerPixel != 4) || width <= 0 || height <= 0)
    return 0;
  jpeg_compress_struct info;
  ErrorManager error;
  jpeg_destination_mgr destination;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = fatalError;
  if (setjmp(error.jump))
  {
    jpeg_destroy_compress(&info);
    return 0;
  }
  jpeg_create_compress(&info);
  destination.next_output_byte = output;
  destination.free_in_buffer = capacity;
  destination.init_destination = initDestination;
  destination.empty_output_buffer = emptyOutputBuffer;
  destination.term_destination = termDestination;
  info.dest = &destination;
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  if (bytesPerPixel == 3)
  {
    while (info.next_scanline < info.image_height)
    {
      JSAMPROW row =
          const_cast<JSAMPROW>(image + static_cast<size_t>(info.next_scanline) * width * 3);
      jpeg_write_scanlines(&info, &row, 1);
    }
  }
  else
  {
    // Four bytes a pixel: the first three of each go in.
    JSAMPARRAY packed = (*info.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, static_cast<JDIMENSION>(width) * 3, 1);
    while (info.next_scanline < info.image_height)
    {
      const unsigned char *in = image + static_cast<size_t>(info.next_scanline) * width * 4;
      for (int x = 0; x < width; ++x)
        memcpy(packed[0] + x * 3, in + x * 4, 3);
      jpeg_write_scanlines(&info, packed, 1);
    }
  }
  jpeg_finish_compress(&info);
  const size_t written = capacity - destination.free_in_buffer;
  jpeg_destroy_compress(&info);
  return static_cast<int>(written);
}

bool decompressJpeg(unsigned char **output, const unsigned char *data, size_t size, int *widthOut,
                    int *heightOut, bool allocate, int columnLimit, int rowLimit)
{
  if (output == nullptr || data == nullptr || size == 0)
    return false;
  if (!allocate && (*output == nullptr || columnLimit < 1 || rowLimit < 1))
    return false;
  jpeg_decompress_struct info;
  ErrorManager error;
  jpeg_source_mgr source;
  unsigned char *volatile allocated = nullptr;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = fatalError;
  error.base.emit_message = warning;
  if (setjmp(error.jump))
  {
    jpeg_destroy_decompress(&info);
    delete[] allocated;
    return false;
  }
  jpeg_create_decompress(&info);
  source.next_input_byte = data;
  source.bytes_in_buffer = size;
  source.init_source = initSource;
  source.fill_input_buffer = fillInputBuffer;
  source.skip_input_data = skipInputData;
  source.resync_to_restart = jpeg_resync_to_restart;
  source.term_source = termSource;
  info.src = &source;
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_components != 3)
    ERREXIT(&info, JERR_BAD_J_COLORSPACE);
  const int decodedWidth = static_cast<int>(info.output_width);
  const int decodedHeight = static_cast<int>(info.output_height);
  const int columns = (columnLimit < 1) ? decodedWidth : columnLimit;
  const int rows = (rowLimit < 1) ? decodedHeight : rowLimit;
  const size_t stride = static_cast<size_t>(columns) * 3;
  unsigned char *target = *output;
  if (allocate)
  {
    allocated = new (std::nothrow) unsigned char[stride * rows];
    if (allocated == nullptr)
      ERREXIT(&info, JERR_OUT_OF_MEMORY);
    target = allocated;
  }
  JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                             info.output_width * 3, 1);
  const size_t copy = static_cast<size_t>(decodedWidth < columns ? decodedWidth : columns) * 3;
  while (static_cast<int>(info.output_scanline) < decodedHeight)
  {
    const int index = static_cast<int>(info.output_scanline);
    jpeg_read_scanlines(&info, row, 1);
    if (index >= rows)
      continue; // the rest is read only so that the stream ends cleanly
    unsigned char *out = target + index * stride;
    memcpy(out, row[0], copy);
    if (copy < stride)
      memset(out + copy, 0, stride - copy);
  }
  for (int index = decodedHeight; index < rows; ++index)
    memset(target + index * stride, 0, stride);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (allocate)
    *output = allocated;
  if (widthOut != nullptr)
    *widthOut = decodedWidth;
  if (heightOut != nullptr)
    *heightOut = decodedHeight;
  return true;
}

#include "KxZipLayout.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
const uint32_t END_SIGNATURE = 0x06054b50;
const uint32_t END64_SIGNATURE = 0x06064b50;
const uint32_t LOCATOR64_SIGNATURE = 0x07064b50;
const uint32_t ENTRY_SIGNATURE = 0x02014b50;
const uint32_t HEADER_SIGNATURE = 0x04034b50;
const uint64_t END_SIZE = 22;
const uint64_t END64_SIZE = 56;
const uint64_t LOCATOR64_SIZE = 20;
const uint64_t ENTRY_SIZE = 46;
const uint64_t HEADER_SIZE = 30;
const uint64_t MAX_COMMENT = 0xFFFF;
const uint32_t SIZE_IN_EXTRA = 0xFFFFFFFF;

uint16_t le16(const unsigned char *p)
{
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const unsigned char *p)
{
  return static_cast<uint32_t>(le16(p)) | (static_cast<uint32_t>(le16(p + 2)) << 16);
}
uint64_t le64(const unsigned char *p)
{
  return static_cast<uint64_t>(le32(p)) | (static_cast<uint64_t>(le32(p + 4)) << 32);
}

bool readAt(int fd, uint64_t offset, void *buffer, size_t length)
{
  size_t got = 0;
  while (got < length)
  {
    ssize_t n = ::pread(fd, static_cast<char *>(buffer) + got, length - got,
                        static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

// [start, start + length) lies inside [0, end).
bool fits(uint64_t start, uint64_t length, uint64_t end)
{
  return start <= end && length <= end - start;
}

std::string format(const char *text, unsigned long long value)
{
  char buffer[160];
  snprintf(buffer, sizeof(buffer), text, value);
  return buffer;
}

// The sizes and offset that an entry keeps in its zip64 extra block.
bool readZip64Extra(const std::vector<unsigned char> &extra, uint64_t *usize, uint64_t *csize,
                    uint64_t *offset)
{
  size_t at = 0;
  while (at + 4 <= extra.size())
  {
    const uint16_t id = le16(&extra[at]);
    const size_t length = le16(&extra[at + 2]);
    at += 4;
    if (length > extra.size() - at)
      return false;
    if (id == 1)
    {
      size_t field = at;
      for (uint64_t *value : {usize, csize, offset})
      {
        if (*value != SIZE_IN_EXTRA)
          continue;
        if (field + 8 > at + length)
          return false;
        *value = le64(&extra[field]);
        field += 8;
      }
      return true;
    }
    at += length;
  }
  return false;
}
} // namespace

bool KxZipLayout::check(int fd, Summary *summary, std::string *why)
{
  auto fail = [why](const std::string &text)
  {
    *why = text;
    return false;
  };
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return fail("not a regular file");
  const uint64_t size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  if (size < END_SIZE)
    return fail("too short for a zip archive");

  // The end record: the last one in the file's tail, where the library
  // looks for it too.
  const uint64_t tailLength = std::min(size, END_SIZE + MAX_COMMENT);
  std::vector<unsigned char> tail(tailLength);
  if (!readAt(fd, size - tailLength, tail.data(), tail.size()))
    return fail("cannot be read");
  size_t found = tailLength - END_SIZE + 1;
  while (found-- > 0)
    if (le32(&tail[found]) == END_SIGNATURE)
      break;
  if (found == static_cast<size_t>(-1))
    return fail("it has no end record");
  const uint64_t endAt = size - tailLength + found;
  const unsigned char *end = &tail[found];
  uint64_t members = le16(end + 10);
  uint64_t directorySize = le32(end + 12);
  uint64_t directoryOffset = le32(end + 16);
  // The directory ends where the end record starts, or its zip64 form.
  uint64_t directoryEnd = endAt;
  unsigned char locator[LOCATOR64_SIZE];
  if (endAt >= LOCATOR64_SIZE && readAt(fd, endAt - LOCATOR64_SIZE, locator, sizeof(locator)) &&
      le32(locator) == LOCATOR64_SIGNATURE)
  {
    const uint64_t end64At = le64(locator + 8);
    unsigned char end64[END64_SIZE];
    if (!fits(end64At, END64_SIZE, endAt - LOCATOR64_SIZE) ||
        !readAt(fd, end64At, end64, sizeof(end64)) || le32(end64) != END64_SIGNATURE)
      return fail("its zip64 end record lies outside the archive");
    members = le64(end64 + 32);
    directorySize = le64(end64 + 40);
    directoryOffset = le64(end64 + 48);
    directoryEnd = end64At;
  }
  if (directorySize > directoryEnd || directoryOffset > directoryEnd - directorySize)
    return fail("its directory runs past the archive");
  // Bytes before the archive proper (a program it is appended to) shift
  // every offset, as the library takes them.
  const uint64_t before = directoryEnd - directorySize - directoryOffset;
  const uint64_t directoryStart = before + directoryOffset;
  if (members > directorySize / ENTRY_SIZE)
    return fail(format("its directory cannot hold the %llu members it announces",
                       static_cast<unsigned long long>(members)));

  summary->archiveSize = size;
  summary->members = members;
  summary->declaredSize = 0;
  uint64_t at = directoryStart;
  for (uint64_t i = 0; i < members; ++i)
  {
    unsigned char entry[ENTRY_SIZE];
    if (!fits(at, ENTRY_SIZE, directoryEnd) || !readAt(fd, at, entry, sizeof(entry)) ||
        le32(entry) != ENTRY_SIGNATURE)
      return fail(format("entry %llu of its directory is damaged", i + 1ULL));
    const uint64_t nameLength = le16(entry + 28);
    const uint64_t extraLength = le16(entry + 30);
    const uint64_t commentLength = le16(entry + 32);
    const uint64_t entryLength = ENTRY_SIZE + nameLength + extraLength + commentLength;
    if (!fits(at, entryLength, directoryEnd))
      return fail(format("entry %llu of its directory runs past the directory", i + 1ULL));
    uint64_t csize = le32(entry + 20);
    uint64_t usize = le32(entry + 24);
    uint64_t offset = le32(entry + 42);
    if (csize == SIZE_IN_EXTRA || usize == SIZE_IN_EXTRA || offset == SIZE_IN_EXTRA)
    {
      std::vector<unsigned char> extra(extraLength);
      if (!readAt(fd, at + ENTRY_SIZE + nameLength, extra.data(), extra.size()) ||
          !readZip64Extra(extra, &usize, &csize, &offset))
        return fail(format("entry %llu of its directory lacks its zip64 sizes", i + 1ULL));
    }
    // Each member's header and data come before the directory.
    unsigned char header[HEADER_SIZE];
    const uint64_t headerAt = before + offset;
    if (offset > directoryStart || !fits(headerAt, HEADER_SIZE, directoryStart) ||
        !readAt(fd, headerAt, header, sizeof(header)) || le32(header) != HEADER_SIGNATURE)
      return fail(format("member %llu has no header where its entry points", i + 1ULL));
    const uint64_t headerLength = HEADER_SIZE + le16(header + 26) + le16(header + 28);
    if (!fits(headerAt, headerLength, directoryStart) ||
        !fits(headerAt + headerLength, csize, directoryStart))
      return fail(format("member %llu runs past the archive's data", i + 1ULL));
    summary->declaredSize += std::min(usize, UINT64_MAX - summary->declaredSize);
    at += entryLength;
  }
  return true;
}

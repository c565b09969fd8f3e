#include "map/KxMapId.h"

#include "base/KxLog.h"
#include "base/KxMD5Calculator.h"

#include <cstring>
#include <ctime>
#include <strings.h>

KxMapId::KxMapId()
    : myChecksum(nullptr), myChecksumLength(0), myDisplayChecksum(nullptr),
      myDisplayChecksumLength(0), mySize(0), myTimestamp(-1)
{
}

KxMapId::KxMapId(const char *sourceName, const char *fileName, const unsigned char *checksum,
                 size_t checksumLength, int32_t size, int64_t timestamp)
    : mySourceName(sourceName ? sourceName : ""), myFileName(fileName ? fileName : ""),
      myChecksum(nullptr), myChecksumLength(0), myDisplayChecksum(nullptr),
      myDisplayChecksumLength(0), mySize(size), myTimestamp(timestamp)
{
  if (checksum != nullptr)
    setChecksum(checksum, checksumLength);
}

KxMapId::KxMapId(const KxMapId &other)
    : mySourceName(other.mySourceName), myFileName(other.myFileName), myChecksum(nullptr),
      myChecksumLength(0), myDisplayChecksum(nullptr), myDisplayChecksumLength(0),
      mySize(other.mySize), myTimestamp(other.myTimestamp)
{
  if (other.myChecksum != nullptr)
    setChecksum(other.myChecksum, other.myChecksumLength);
}

KxMapId &KxMapId::operator=(const KxMapId &other)
{
  if (this == &other)
    return *this;
  mySourceName = other.mySourceName;
  myFileName = other.myFileName;
  if (other.myChecksum != nullptr)
    setChecksum(other.myChecksum, other.myChecksumLength);
  else
    setChecksum(nullptr, 0);
  mySize = other.mySize;
  myTimestamp = other.myTimestamp;
  return *this;
}

KxMapId::~KxMapId()
{
  delete[] myChecksum;
  clearDisplay();
}

void KxMapId::clearDisplay() const
{
  delete[] myDisplayChecksum;
  myDisplayChecksum = nullptr;
  myDisplayChecksumLength = 0;
}

void KxMapId::setSourceName(const char *sourceName)
{
  mySourceName = sourceName ? sourceName : "";
}

void KxMapId::setFileName(const char *fileName)
{
  myFileName = fileName ? fileName : "";
}

void KxMapId::setChecksum(const unsigned char *checksum, size_t checksumLength)
{
  if (checksum == nullptr)
    checksumLength = 0;
  if (checksumLength != myChecksumLength)
  {
    delete[] myChecksum;
    myChecksum = nullptr;
    myChecksumLength = checksumLength;
    if (checksumLength != 0)
      myChecksum = new unsigned char[checksumLength];
  }
  if (checksumLength != 0)
    memcpy(myChecksum, checksum, checksumLength);
  clearDisplay();
}

const char *KxMapId::getDisplayChecksum() const
{
  if (myDisplayChecksum == nullptr && myChecksumLength != 0)
  {
    myDisplayChecksumLength = KxMD5Calculator::DISPLAY_LENGTH;
    myDisplayChecksum = new char[myDisplayChecksumLength];
    KxMD5Calculator::toDisplay(myChecksum, myChecksumLength, myDisplayChecksum,
                               myDisplayChecksumLength);
  }
  return myDisplayChecksum;
}

bool KxMapId::isNull() const
{
  return mySourceName.empty() && myFileName.empty();
}

bool KxMapId::operator==(const KxMapId &other) const
{
  if (mySize != other.mySize)
    return false;
  bool thisSet = myTimestamp != 0 && myTimestamp != -1;
  bool otherSet = other.myTimestamp != 0 && other.myTimestamp != -1;
  if (thisSet && otherSet && myTimestamp != other.myTimestamp)
    return false;
  if (myChecksumLength != other.myChecksumLength)
    return false;
  if (strcasecmp(mySourceName.c_str(), other.mySourceName.c_str()) != 0)
    return false;
  if (strcasecmp(myFileName.c_str(), other.myFileName.c_str()) != 0)
    return false;
  if (myChecksum != nullptr && other.myChecksum != nullptr)
    return memcmp(myChecksum, other.myChecksum, myChecksumLength) == 0;
  return myChecksum == nullptr && other.myChecksum == nullptr;
}

void KxMapId::log(const char *prefix) const
{
  char timeText[500];
  strcpy(timeText, "NULL");
  if (myTimestamp != -1)
  {
    time_t t = static_cast<time_t>(myTimestamp);
    struct tm parts;
    if (localtime_r(&t, &parts) != nullptr &&
        strftime(timeText, sizeof(timeText), "%c", &parts) == 0)
      strcpy(timeText, "NULL");
  }
  const char *display = getDisplayChecksum();
  bool hasPrefix = prefix != nullptr && prefix[0] != '\0';
  KxLog::log(KxLog::Normal, "%s%smap %s %s%s checksum = \"%s\" size = %i  time = %s (%i)",
             hasPrefix ? prefix : "", hasPrefix ? " " : "", myFileName.c_str(),
             mySourceName.empty() ? "" : "source ", mySourceName.c_str(), display ? display : "",
             mySize, timeText, static_cast<int>(static_cast<uint32_t>(myTimestamp)));
}

#include "net/KxClientArg.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "net/KxNetPacket.h"
#include "KxNetSupport.h"

namespace
{
using KxNetSupport::LONG_TEXT;
using KxNetSupport::readText;
using KxNetSupport::remaining;

const char *const LIST_BEGIN = "_beginList";
const char *const LIST_END = "_endList";

/// Writes a list's begin or end marker with the list's name.
void listMarker(KxNetPacket *packet, const char *marker, const char *listName)
{
  packet->strToBuf(marker);
  packet->strToBuf(listName);
}

/// A list path may only name lists.
bool checkListArg(const KxConfigArg *listArg)
{
  if (listArg->getType() == KxConfigArg::LIST)
    return true;
  KxLog::log(KxLog::Normal, "KxClientArg::addListBeginToPacket() parent %s is not a list arg",
             listArg->getName());
  return false;
}

void copyText(char *dest, const std::string &src)
{
  std::strncpy(dest, src.c_str(), KxClientArg::BUFFER_LENGTH - 1);
  dest[KxClientArg::BUFFER_LENGTH - 1] = '\0';
}
} // namespace

KxClientArg::KxClientArg(bool isDisplayHintParsed, int lastPriority, int version,
                         bool isSingleParam)
    : myIsDisplayHintParsed(isDisplayHintParsed), myLastPriority(lastPriority), myVersion(version),
      myIsSingleParam(isSingleParam)
{
  clearBuffers();
}

KxClientArg::~KxClientArg() {}

void KxClientArg::clearBuffers()
{
  myVal[0] = '\0';
  myDisplayBuf[0] = '\0';
  myExtraBuf[0] = '\0';
  myParentPathNameBuf[0] = '\0';
}

bool KxClientArg::isSendableType(const KxConfigArg &arg, bool isIncludeSeparators)
{
  switch (arg.getType())
  {
  case KxConfigArg::INT:
  case KxConfigArg::DOUBLE:
  case KxConfigArg::STRING:
  case KxConfigArg::BOOL:
  case KxConfigArg::LIST:
  case KxConfigArg::LLONG:
    return true;
  case KxConfigArg::SEPARATOR:
    return isIncludeSeparators;
  default:
    return false;
  }
}

char KxClientArg::typeLetter(const KxConfigArg &arg) const
{
  char letter = 0;
  switch (arg.getType())
  {
  case KxConfigArg::INT:
    letter = 'I';
    break;
  case KxConfigArg::DOUBLE:
    letter = 'D';
    break;
  case KxConfigArg::STRING:
    letter = 'S';
    break;
  case KxConfigArg::BOOL:
    letter = 'B';
    break;
  case KxConfigArg::LIST:
    letter = 'L';
    break;
  case KxConfigArg::LLONG:
    return '8';
  case KxConfigArg::SEPARATOR:
    return '.';
  default:
    return 0;
  }
  return myIsDisplayHintParsed ? static_cast<char>(std::tolower(letter)) : letter;
}

// ---------------------------------------------------------------- writing

void KxClientArg::writeHead(const KxConfigArg &arg, KxNetPacket *packet)
{
  packet->strToBuf(arg.getName());
  packet->strToBuf(arg.getDescription());
  packet->uByteToBuf(static_cast<uint8_t>(
      arg.getConfigPriority() < myLastPriority ? arg.getConfigPriority() : myLastPriority));
  packet->uByteToBuf(static_cast<uint8_t>(typeLetter(arg)));
}

void KxClientArg::writeWidthAndName(const KxConfigArg &arg, KxNetPacket *packet)
{
  if (myVersion >= 6)
    packet->uByteToBuf(static_cast<uint8_t>(arg.getType() == KxConfigArg::INT ? arg.getIntType()
                                            : arg.getType() == KxConfigArg::LLONG
                                                ? arg.getLLongType()
                                                : 0));
  if (myVersion >= 7)
    packet->strToBuf(arg.getDisplayName());
}

bool KxClientArg::writeEntry(const KxConfigArg &arg, KxNetPacket *packet, const char *parentPath,
                             int depth)
{
  writeHead(arg, packet);
  if (!writeValue(arg, packet, false, depth))
    return false;
  if (myIsDisplayHintParsed)
    packet->strToBuf(arg.getDisplayHint());
  if (myVersion >= 2)
  {
    packet->strToBuf(arg.getExtraExplanation());
    packet->uByteToBuf(static_cast<uint8_t>(arg.getRestartLevel()));
  }
  if (myVersion >= 4)
  {
    packet->uByteToBuf(arg.isSerializable() ? 1 : 0);
    packet->strToBuf(parentPath);
  }
  writeWidthAndName(arg, packet);
  return true;
}

bool KxClientArg::writeValue(const KxConfigArg &arg, KxNetPacket *packet, bool byParam, int depth)
{
  switch (arg.getType())
  {
  case KxConfigArg::INT:
    packet->byte4ToBuf(arg.getInt());
    packet->byte4ToBuf(arg.getMinInt());
    packet->byte4ToBuf(arg.getMaxInt());
    return true;
  case KxConfigArg::LLONG:
    packet->byte8ToBuf(arg.getLLong());
    packet->byte8ToBuf(arg.getMinLLong());
    packet->byte8ToBuf(arg.getMaxLLong());
    return true;
  case KxConfigArg::DOUBLE:
    packet->doubleToBuf(arg.getDouble());
    packet->doubleToBuf(arg.getMinDouble());
    packet->doubleToBuf(arg.getMaxDouble());
    if (byParam || myVersion >= 2)
      packet->byte4ToBuf(arg.getDoublePrecision());
    return true;
  case KxConfigArg::STRING:
    packet->strToBuf(arg.getString());
    return true;
  case KxConfigArg::BOOL:
    packet->uByteToBuf(arg.getBool() ? 1 : 0);
    return true;
  case KxConfigArg::SEPARATOR:
    return true;
  case KxConfigArg::LIST:
  {
    std::list<KxConfigArg> children = arg.getArgs();
    int count = 0;
    for (const KxConfigArg &child : children)
      if (isSendableType(child, true))
        count++;
    packet->byte4ToBuf(count);
    if (byParam)
      return true;
    if (depth >= MAX_LIST_DEPTH)
    {
      KxLog::log(KxLog::Terse, "KxClientArg::createPacket() list %s nested too deeply",
                 arg.getName());
      return false;
    }
    for (const KxConfigArg &child : children)
      if (isSendableType(child, true) && !writeEntry(child, packet, "", depth + 1))
        return false;
    return true;
  }
  default:
    return false;
  }
}

bool KxClientArg::createPacket(const KxConfigArg &arg, KxNetPacket *packet,
                               const char *parentPathName)
{
  if (packet == nullptr)
  {
    KxLog::log(KxLog::Verbose, "KxClientArg::createPacket() cannot create NULL packet");
    return false;
  }
  if (!isSendableType(arg, true))
  {
    KxLog::log(KxLog::Terse, "KxClientArg::createPacket() unsupported param type %s",
               KxConfigArg::toString(arg.getType()));
    return false;
  }
  if (!writeEntry(arg, packet, myIsSingleParam && parentPathName != nullptr ? parentPathName : "",
                  0))
    return false;
  return packet->isValid();
}

bool KxClientArg::createPacketByParam(const KxConfigArg &arg, KxNetPacket *packet,
                                      const char *parentPathName, unsigned int *childCountOut,
                                      std::string sectionName, std::string listName,
                                      unsigned int depth)
{
  if (childCountOut != nullptr)
    *childCountOut = 0;
  if (packet == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxClientArg::createPacketByParam() cannot create NULL packet");
    return false;
  }
  if (!isSendableType(arg, true))
  {
    KxLog::log(KxLog::Terse, "KxClientArg::createPacketByParam() unsupported param type %s",
               KxConfigArg::toString(arg.getType()));
    return false;
  }
  writeHead(arg, packet);
  writeValue(arg, packet, true, 0);
  if (arg.getType() == KxConfigArg::LIST && childCountOut != nullptr)
    for (const KxConfigArg &child : arg.getArgs())
      if (isSendableType(child, true))
        (*childCountOut)++;
  if (myIsDisplayHintParsed)
    packet->strToBuf(arg.getDisplayHint());
  packet->strToBuf(arg.getExtraExplanation());
  packet->uByteToBuf(static_cast<uint8_t>(arg.getRestartLevel()));
  packet->uByteToBuf(arg.isSerializable() ? 1 : 0);
  packet->strToBuf(myIsSingleParam && parentPathName != nullptr ? parentPathName : "");
  packet->strToBuf(listName.c_str());
  packet->strToBuf(sectionName.c_str());
  packet->byte4ToBuf(static_cast<int32_t>(depth));
  writeWidthAndName(arg, packet);
  return packet->isValid();
}

// ---------------------------------------------------------------- reading

KxConfigArg KxClientArg::makeWidthArg(char letter, const char *name, const char *desc,
                                      const long long values[3], int width)
{
  if (letter == '8')
  {
    if (width == KxConfigArg::LLONG_UNSIGNED_LLONG)
      return KxConfigArg(name, static_cast<unsigned long long>(values[0]), desc,
                         static_cast<unsigned long long>(values[1]),
                         static_cast<unsigned long long>(values[2]));
    return KxConfigArg(name, values[0], desc, values[1], values[2]);
  }
  int v[3];
  for (int i = 0; i < 3; i++)
  {
    int32_t raw = static_cast<int32_t>(values[i]);
    switch (width)
    {
    case KxConfigArg::INT_SHORT:
      v[i] = static_cast<int16_t>(raw);
      break;
    case KxConfigArg::INT_UNSIGNED_SHORT:
      v[i] = static_cast<uint16_t>(raw);
      break;
    case KxConfigArg::INT_UNSIGNED_CHAR:
      v[i] = static_cast<uint8_t>(raw);
      break;
    default:
      v[i] = raw;
      break;
    }
  }
  if (width == KxConfigArg::INT_UNSIGNED_INT)
    return KxConfigArg(name, static_cast<unsigned int>(v[0]), desc, static_cast<unsigned int>(v[1]),
                       static_cast<unsigned int>(v[2]));
  return KxConfigArg(name, v[0], desc, v[1], v[2]);
}

bool KxClientArg::readValue(KxNetPacket *packet, char letter, const char *name, const char *desc,
                            bool byParam, KxConfigArg *arg, long long values[3], int *precision,
                            int *childCount)
{
  switch (letter)
  {
  case '.':
    *arg = KxConfigArg(KxConfigArg::SEPARATOR);
    return true;
  case 'I':
    for (int i = 0; i < 3; i++)
      values[i] = packet->bufToByte4();
    *arg = makeWidthArg('I', name, desc, values, KxConfigArg::INT_INT);
    return true;
  case '8':
    for (int i = 0; i < 3; i++)
      values[i] = packet->bufToByte8();
    *arg = makeWidthArg('8', name, desc, values, KxConfigArg::LLONG_LLONG);
    return true;
  case 'B':
    *arg = KxConfigArg(name, packet->bufToUByte() != 0, desc);
    return true;
  case 'D':
  {
    double v = packet->bufToDouble();
    double mn = packet->bufToDouble();
    double mx = packet->bufToDouble();
    *precision = (byParam || myVersion >= 2) ? packet->bufToByte4() : -1;
    *arg = KxConfigArg(name, v, desc, mn, mx, *precision >= 0 ? *precision : 5);
    return true;
  }
  case 'S':
  {
    // Read whole: a long text is kept, not cut at the scratch buffer.
    std::string value = readText(packet, LONG_TEXT);
    copyText(myVal, value);
    *arg = KxConfigArg(name, value.c_str(), desc);
    return true;
  }
  case 'L':
    *childCount = packet->bufToByte4();
    *arg = KxConfigArg(KxConfigArg::LIST, name, desc);
    return packet->isValid();
  default:
    return false;
  }
}

bool KxClientArg::readHead(KxNetPacket *packet, const char *caller, bool logShort,
                           std::string *name, std::string *desc, int *priority, char *letter)
{
  clearBuffers();
  *name = readText(packet, LONG_TEXT);
  *desc = readText(packet, LONG_TEXT);
  *priority = packet->bufToByte();
  *priority =
      *priority >= 0 ? (*priority < myLastPriority ? *priority : myLastPriority) : myLastPriority;
  *letter = static_cast<char>(packet->bufToUByte());
  if (!packet->isValid())
  {
    if (logShort)
      KxLog::log(KxLog::Terse, "%s packet ends inside a parameter", caller);
    return false;
  }
  if (std::islower(static_cast<unsigned char>(*letter)))
  {
    if (!myIsDisplayHintParsed)
    {
      KxLog::log(KxLog::Terse, "%s unsupported param type '%c'", caller, *letter);
      return false;
    }
    *letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*letter)));
  }
  return true;
}

bool KxClientArg::readArg(KxNetPacket *packet, KxConfigArg *arg, std::string *parentPathNameOut,
                          int depth)
{
  std::string name, desc;
  int priority = 0;
  char letter = 0;
  if (!readHead(packet, "KxClientArg::createArg()", true, &name, &desc, &priority, &letter))
    return false;
  KxConfigArg result;
  long long values[3] = {0, 0, 0};
  int precision = -1;
  int childCount = 0;
  if (!readValue(packet, letter, name.c_str(), desc.c_str(), false, &result, values, &precision,
                 &childCount))
  {
    if (std::strchr(".I8BDSL", letter) == nullptr || letter == '\0')
      KxLog::log(KxLog::Terse, "KxClientArg::createArg() unsupported param type '%c'", letter);
    return false;
  }
  bool ret = true;
  if (letter == 'L' && childCount > 0)
  {
    // Each child takes at least four bytes; a larger count cannot be true.
    if (childCount > remaining(packet) / 4)
    {
      KxLog::log(KxLog::Terse, "KxClientArg::createArg() list %s announces %d children in %d bytes",
                 name.c_str(), childCount, remaining(packet));
      return false;
    }
    if (depth >= MAX_LIST_DEPTH)
    {
      KxLog::log(KxLog::Terse, "KxClientArg::createArg() list %s nested deeper than %d",
                 name.c_str(), MAX_LIST_DEPTH);
      return false;
    }
    for (int i = 0; i < childCount; i++)
    {
      KxConfigArg child;
      if (!readArg(packet, &child, nullptr, depth + 1))
        return false;
      result.addArg(child);
    }
    clearBuffers();
  }
  std::string hint, extra;
  if (myIsDisplayHintParsed)
  {
    hint = readText(packet, LONG_TEXT);
    copyText(myDisplayBuf, hint);
  }
  int restart = 0;
  if (myVersion >= 2)
  {
    extra = readText(packet, LONG_TEXT);
    copyText(myExtraBuf, extra);
    restart = packet->bufToUByte();
    if (restart > KxConfigArg::LAST_RESTART_LEVEL)
      restart = 0;
  }
  bool serializable = true;
  if (myVersion >= 4)
  {
    serializable = packet->bufToUByte() != 0;
    std::string parentPath = readText(packet, LONG_TEXT);
    copyText(myParentPathNameBuf, parentPath);
    if (myIsSingleParam && parentPathNameOut != nullptr)
      *parentPathNameOut = parentPath;
  }
  if (myVersion >= 6)
  {
    int width = packet->bufToUByte();
    if (letter == 'I' || letter == '8')
      result = makeWidthArg(letter, name.c_str(), desc.c_str(), values, width);
  }
  if (letter != '.')
  {
    result.setConfigPriority(priority);
    if (myIsDisplayHintParsed)
      result.setDisplayHint(hint.c_str());
    result.setExtraExplanation(extra.c_str(), true);
    if (myVersion >= 2)
      result.setRestartLevel(restart);
    result.setSerializable(serializable);
  }
  if (myVersion >= 7)
  {
    std::string displayName = readText(packet, LONG_TEXT);
    if (letter != '.')
      result.setDisplayName(displayName.c_str());
  }
  if (!packet->isValid())
  {
    KxLog::log(KxLog::Terse, "KxClientArg::createArg() packet ends inside parameter %s",
               name.c_str());
    return false;
  }
  *arg = result;
  return ret;
}

bool KxClientArg::createArg(KxNetPacket *packet, KxConfigArg *arg, std::string *parentPathNameOut)
{
  if (packet == nullptr || arg == nullptr)
  {
    KxLog::log(KxLog::Verbose, "KxClientArg::createArg() cannot unpack NULL packet");
    return false;
  }
  return readArg(packet, arg, parentPathNameOut, 0);
}

bool KxClientArg::createArgByParam(KxNetPacket *packet, KxConfigArg **argOut,
                                   std::string *parentPathNameOut, int *childCountOut,
                                   std::string *sectionNameOut, std::string *listNameOut,
                                   int *depthOut)
{
  if (packet == nullptr || argOut == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxClientArg::createArgByParam() cannot unpack NULL packet or "
                              "NULL pointer config arg");
    return false;
  }
  *argOut = nullptr;
  std::string name, desc;
  int priority = 0;
  char letter = 0;
  if (!readHead(packet, "KxClientArg::createArgByParam()", false, &name, &desc, &priority, &letter))
    return false;
  KxConfigArg result;
  long long values[3] = {0, 0, 0};
  int precision = -1;
  int childCount = 0;
  if (!readValue(packet, letter, name.c_str(), desc.c_str(), true, &result, values, &precision,
                 &childCount))
  {
    KxLog::log(KxLog::Terse, "KxClientArg::createArgByParam() unsupported param type '%c'", letter);
    return false;
  }
  std::string hint, extra;
  if (myIsDisplayHintParsed)
  {
    hint = readText(packet, LONG_TEXT);
    copyText(myDisplayBuf, hint);
  }
  extra = readText(packet, LONG_TEXT);
  copyText(myExtraBuf, extra);
  int restart = packet->bufToUByte();
  if (restart > KxConfigArg::LAST_RESTART_LEVEL)
    restart = 0;
  bool serializable = packet->bufToUByte() != 0;
  std::string parentPath = readText(packet, LONG_TEXT);
  copyText(myParentPathNameBuf, parentPath);
  std::string listName = readText(packet, LONG_TEXT);
  std::string sectionName = readText(packet, LONG_TEXT);
  int depth = packet->bufToByte4();
  if (myVersion >= 6)
  {
    int width = packet->bufToUByte();
    if (letter == 'I' || letter == '8')
      result = makeWidthArg(letter, name.c_str(), desc.c_str(), values, width);
  }
  std::string displayName;
  if (myVersion >= 7)
    displayName = readText(packet, LONG_TEXT);
  if (!packet->isValid())
  {
    KxLog::log(KxLog::Terse, "KxClientArg::createArgByParam() packet ends inside parameter %s",
               name.c_str());
    return false;
  }
  if (letter == 'L' && (childCount < 0 || depth < 0 || depth > MAX_LIST_DEPTH))
  {
    KxLog::log(KxLog::Terse,
               "KxClientArg::createArgByParam() list %s has child count %d and depth %d",
               name.c_str(), childCount, depth);
    return false;
  }
  if (letter != '.')
  {
    result.setConfigPriority(priority);
    if (myIsDisplayHintParsed)
      result.setDisplayHint(hint.c_str());
    result.setExtraExplanation(extra.c_str(), true);
    result.setRestartLevel(restart);
    result.setSerializable(serializable);
    if (myVersion >= 7)
      result.setDisplayName(displayName.c_str());
  }
  *argOut = new KxConfigArg(result);
  if (parentPathNameOut != nullptr && myIsSingleParam)
    *parentPathNameOut = parentPath;
  if (childCountOut != nullptr)
    *childCountOut = letter == 'L' ? childCount : 0;
  if (sectionNameOut != nullptr)
    *sectionNameOut = sectionName;
  if (listNameOut != nullptr)
    *listNameOut = listName;
  if (depthOut != nullptr)
    *depthOut = depth;
  return true;
}

// ------------------------------------------------------------ essential form

bool KxClientArg::argTypeToBuf(int argType, KxNetPacket *packet)
{
  if (packet == nullptr)
    return false;
  char letter;
  switch (argType)
  {
  case KxConfigArg::INT:
    letter = 'i';
    break;
  case KxConfigArg::DOUBLE:
    letter = 'd';
    break;
  case KxConfigArg::STRING:
    letter = 's';
    break;
  case KxConfigArg::BOOL:
    letter = 'b';
    break;
  case KxConfigArg::LIST:
    letter = 'l';
    break;
  case KxConfigArg::LLONG:
    letter = '8';
    break;
  default:
    return false;
  }
  packet->uByteToBuf(static_cast<uint8_t>(letter));
  return true;
}

int KxClientArg::bufToArgType(KxNetPacket *packet)
{
  if (packet == nullptr)
    return 0;
  switch (std::tolower(packet->bufToUByte()))
  {
  case 'i':
    return KxConfigArg::INT;
  case 'd':
    return KxConfigArg::DOUBLE;
  case 's':
    return KxConfigArg::STRING;
  case 'b':
    return KxConfigArg::BOOL;
  case 'l':
    return KxConfigArg::LIST;
  case '8':
    return KxConfigArg::LLONG;
  default:
    return 0;
  }
}

bool KxClientArg::writeEssentialValue(const KxConfigArg &arg, KxNetPacket *packet, int depth)
{
  switch (arg.getType())
  {
  case KxConfigArg::INT:
    packet->byte4ToBuf(arg.getInt());
    return true;
  case KxConfigArg::DOUBLE:
    packet->doubleToBuf(arg.getDouble());
    return true;
  case KxConfigArg::STRING:
    packet->strToBuf(arg.getString());
    return true;
  case KxConfigArg::BOOL:
    packet->uByteToBuf(arg.getBool() ? 1 : 0);
    return true;
  case KxConfigArg::LLONG:
    packet->byte8ToBuf(arg.getLLong());
    return true;
  case KxConfigArg::SEPARATOR:
    return true;
  case KxConfigArg::LIST:
  {
    if (depth >= MAX_LIST_DEPTH)
      return false;
    std::list<KxConfigArg> children = arg.getArgs();
    int count = 0;
    for (const KxConfigArg &child : children)
      if (isSendableType(child, true))
        count++;
    packet->byte4ToBuf(count);
    for (const KxConfigArg &child : children)
      if (isSendableType(child, true) && !writeEssentialValue(child, packet, depth + 1))
        return false;
    return true;
  }
  default:
    KxLog::log(KxLog::Terse, "KxClientArg::createPacket() unsupported param type %i",
               static_cast<int>(arg.getType()));
    return false;
  }
}

bool KxClientArg::argValueToBuf(const KxConfigArg &arg, KxNetPacket *packet)
{
  if (packet == nullptr)
    return false;
  return writeEssentialValue(arg, packet, 0);
}

bool KxClientArg::readEssentialValue(KxNetPacket *packet, KxConfigArg *arg, int depth)
{
  bool ok = false;
  switch (arg->getType())
  {
  case KxConfigArg::INT:
  {
    int v = packet->bufToByte4();
    ok = packet->isValid() && arg->setInt(v);
    break;
  }
  case KxConfigArg::DOUBLE:
  {
    double v = packet->bufToDouble();
    ok = packet->isValid() && arg->setDouble(v);
    break;
  }
  case KxConfigArg::STRING:
  {
    std::string v = readText(packet, LONG_TEXT);
    ok = packet->isValid() && arg->setString(v.c_str());
    break;
  }
  case KxConfigArg::BOOL:
  {
    bool v = packet->bufToUByte() != 0;
    ok = packet->isValid() && arg->setBool(v);
    break;
  }
  case KxConfigArg::LLONG:
  {
    long long v = packet->bufToByte8();
    ok = packet->isValid() && arg->setLLong(v);
    break;
  }
  case KxConfigArg::SEPARATOR:
    return true;
  case KxConfigArg::LIST:
  {
    int count = packet->bufToByte4();
    if (!packet->isValid())
      return false;
    if (count <= 0)
      return true;
    if (depth >= MAX_LIST_DEPTH)
      return false;
    std::list<KxConfigArg> *children = arg->getArgList();
    int copied = 0;
    ok = true;
    if (children != nullptr)
      for (KxConfigArg &child : *children)
      {
        if (!isSendableType(child, true))
          continue;
        if (!readEssentialValue(packet, &child, depth + 1))
        {
          ok = false;
          break;
        }
        copied++;
      }
    if (count != copied)
      KxLog::log(KxLog::Normal, "Error reading list values, received %i children, copied %i", count,
                 copied);
    return ok;
  }
  default:
    KxLog::log(KxLog::Terse, "KxClientArg::createPacket() unsupported param type %i",
               static_cast<int>(arg->getType()));
    return false;
  }
  return ok;
}

bool KxClientArg::bufToArgValue(KxNetPacket *packet, KxConfigArg *arg)
{
  if (packet == nullptr || arg == nullptr)
    return false;
  return readEssentialValue(packet, arg, 0);
}

bool KxClientArg::bufToEssentialArg(KxNetPacket *packet, const char *argName, KxConfigArg *arg)
{
  if (packet == nullptr || arg == nullptr || argName == nullptr || argName[0] == '\0')
    return false;
  int type = bufToArgType(packet);
  if (type == 0)
  {
    KxLog::log(KxLog::Normal, "KxClientArg::bufToEssentialArg() error parsing type for %s",
               argName);
    return false;
  }
  KxConfigArg made = KxConfigArg::initForType(static_cast<KxConfigArg::Type>(type), argName, "");
  if (made.getType() != type)
  {
    KxLog::log(KxLog::Normal, "KxClientArg::bufToEssentialArg() error creating arg for %s",
               argName);
    return false;
  }
  if (!bufToArgValue(packet, &made))
  {
    KxLog::log(KxLog::Normal, "KxClientArg::bufToEssentialArg() error parsing value for %s",
               argName);
    return false;
  }
  *arg = made;
  return true;
}

// ----------------------------------------------------------------- text form

bool KxClientArg::valueText(const KxConfigArg &arg)
{
  switch (arg.getType())
  {
  case KxConfigArg::INT:
    if (arg.getIntType() == KxConfigArg::INT_UNSIGNED_INT)
      return KxUtil::printValue(myVal, sizeof(myVal), "%u",
                                static_cast<unsigned int>(arg.getInt()));
    return KxUtil::printValue(myVal, sizeof(myVal), "%d", arg.getInt());
  case KxConfigArg::DOUBLE:
    return KxUtil::printValue(myVal, sizeof(myVal), "%g", arg.getDouble());
  case KxConfigArg::STRING:
    // The scratch copy may be cut; argTextToBuf writes the text itself.
    copyText(myVal, arg.getString() != nullptr ? arg.getString() : "");
    return true;
  case KxConfigArg::BOOL:
    return KxUtil::printValue(myVal, sizeof(myVal), "%s", KxUtil::convertBool(arg.getBool()));
  case KxConfigArg::LLONG:
    if (arg.getLLongType() == KxConfigArg::LLONG_UNSIGNED_LLONG)
      return KxUtil::printValue(myVal, sizeof(myVal), "%llu",
                                static_cast<unsigned long long>(arg.getLLong()));
    return KxUtil::printValue(myVal, sizeof(myVal), "%lld", arg.getLLong());
  case KxConfigArg::LIST:
  case KxConfigArg::SEPARATOR:
    myVal[0] = '\0';
    return true;
  default:
    return false;
  }
}

bool KxClientArg::argTextToBuf(const KxConfigArg &arg, KxNetPacket *packet)
{
  if (packet == nullptr || !valueText(arg))
    return false;
  // A text goes whole; the scratch buffer would cut a long one.
  packet->strToBuf(arg.getType() == KxConfigArg::STRING ? arg.getString() : myVal);
  return true;
}

namespace
{
bool writeText(KxClientArg *self, const KxConfigArg &arg, KxNetPacket *packet, int depth)
{
  if (arg.getType() == KxConfigArg::SEPARATOR)
    return true;
  if (arg.getType() == KxConfigArg::LIST)
  {
    if (depth >= KxClientArg::MAX_LIST_DEPTH)
      return false;
    listMarker(packet, LIST_BEGIN, arg.getName());
    for (const KxConfigArg &child : arg.getArgs())
      if (KxClientArg::isSendableType(child, true) && !writeText(self, child, packet, depth + 1))
        return false;
    listMarker(packet, LIST_END, arg.getName());
    return true;
  }
  packet->strToBuf(arg.getName());
  return self->argTextToBuf(arg, packet);
}
} // namespace

bool KxClientArg::addArgTextToPacket(const KxConfigArg &arg, KxNetPacket *packet)
{
  if (packet == nullptr)
    return false;
  bool begun = true;
  if (myIsSingleParam)
    begun = addListBeginToPacket(arg.getParent(), packet);
  bool ret = writeText(this, arg, packet, 0);
  if (myIsSingleParam && begun)
    addListEndToPacket(arg.getParent(), packet);
  return ret && begun;
}

bool KxClientArg::addArgListToPacket(const std::list<KxConfigArg *> &argPath, KxNetPacket *packet)
{
  if (packet == nullptr)
    return false;
  if (myIsSingleParam)
  {
    KxLog::log(KxLog::Normal, "KxClientArg::addArgListToPacket() not valid for single param");
    return false;
  }
  std::list<const KxConfigArg *> lists;
  bool ret = true;
  for (const KxConfigArg *arg : argPath)
  {
    if (arg == nullptr)
      continue;
    if (arg->getType() == KxConfigArg::LIST)
    {
      listMarker(packet, LIST_BEGIN, arg->getName());
      lists.push_front(arg);
      continue;
    }
    ret = addArgTextToPacket(*arg, packet);
    break;
  }
  for (const KxConfigArg *list : lists)
    listMarker(packet, LIST_END, list->getName());
  return ret;
}

bool KxClientArg::addListBeginToPacket(const KxConfigArg *listArg, KxNetPacket *packet)
{
  if (listArg == nullptr)
    return true;
  if (packet == nullptr || !checkListArg(listArg) ||
      !addListBeginToPacket(listArg->getParent(), packet))
    return false;
  listMarker(packet, LIST_BEGIN, listArg->getName());
  return true;
}

bool KxClientArg::addListEndToPacket(const KxConfigArg *listArg, KxNetPacket *packet)
{
  if (listArg == nullptr)
    return true;
  if (packet == nullptr || !checkListArg(listArg))
    return false;
  listMarker(packet, LIST_END, listArg->getName());
  return addListEndToPacket(listArg->getParent(), packet);
}

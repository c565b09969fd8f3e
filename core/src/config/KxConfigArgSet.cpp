// A configuration parameter: the setters.

#include "config/KxConfigArg.h"

#include "base/KxPriority.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxCloneable.h"
#include "config/KxFileParser.h"

#include "KxConfigArgSupport.h"

using namespace KxConfigArgSupport;

// ---------------------------------------------------------------------------
// setters
// ---------------------------------------------------------------------------

bool KxConfigArg::setInt(int val, char *errorBuffer, size_t errorBufferLen, bool checkOnly)
{
  if (myType != INT)
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::setInt() cannot set %s to %d, wrong type (%s)",
               myName.c_str(), val, toString(myType));
    return false;
  }
  myValueSet = true;
  if (!myIgnoreBounds)
  {
    bool inside =
        myIntType == INT_UNSIGNED_INT
            ? inRange(myName, "setInt", static_cast<unsigned int>(val),
                      static_cast<unsigned int>(myMinInt), static_cast<unsigned int>(myMaxInt),
                      errorBuffer, errorBufferLen)
            : inRange(myName, "setInt", val, myMinInt, myMaxInt, errorBuffer, errorBufferLen);
    if (!inside)
      return false;
  }
  if (myIntType >= INT_INT && myIntType <= INT_UNSIGNED_INT && myIntPointer == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxConfigArg of %s: setInt called with NULL int pointer.",
               myName.c_str());
    errorText(errorBuffer, errorBufferLen, "%s pointer is NULL.", myName.c_str());
    return false;
  }
  if (checkOnly)
    return true;
  switch (myIntType)
  {
  case INT_SHORT:
    *static_cast<int16_t *>(myIntPointer) = static_cast<int16_t>(val);
    return true;
  case INT_UNSIGNED_SHORT:
    *static_cast<uint16_t *>(myIntPointer) = static_cast<uint16_t>(val);
    return true;
  case INT_UNSIGNED_CHAR:
    *static_cast<uint8_t *>(myIntPointer) = static_cast<uint8_t>(val);
    return true;
  case INT_INT:
  case INT_LONG:
    *static_cast<int32_t *>(myIntPointer) = val;
    return true;
  case INT_UNSIGNED_INT:
    *static_cast<uint32_t *>(myIntPointer) = static_cast<uint32_t>(val);
    return true;
  default:
    KxLog::log(KxLog::Normal, "KxConfigArg of %s: int is bad type.", myName.c_str());
    errorText(errorBuffer, errorBufferLen, "%s int is bad type (%d).", myName.c_str(),
              static_cast<int>(myIntType));
    return false;
  }
}

bool KxConfigArg::setLLong(long long val, char *errorBuffer, size_t errorBufferLen, bool checkOnly)
{
  if (myType != LLONG)
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::setLLong() cannot set %s to %lld, wrong type (%s)",
               myName.c_str(), val, toString(myType));
    return false;
  }
  myValueSet = true;
  if (!myIgnoreBounds)
  {
    using ULL = unsigned long long;
    bool inside =
        myLLongType == LLONG_UNSIGNED_LLONG
            ? inRange(myName, "setLLong", static_cast<ULL>(val), static_cast<ULL>(myMinLLong),
                      static_cast<ULL>(myMaxLLong), errorBuffer, errorBufferLen)
            : inRange(myName, "setLLong", val, myMinLLong, myMaxLLong, errorBuffer, errorBufferLen);
    if (!inside)
      return false;
  }
  if ((myLLongType == LLONG_LLONG || myLLongType == LLONG_UNSIGNED_LLONG) &&
      myLLongPointer == nullptr)
    return nullTarget(myName, "setLLong", errorBuffer, errorBufferLen);
  if (checkOnly)
    return true;
  if (myLLongType != LLONG_LLONG && myLLongType != LLONG_UNSIGNED_LLONG)
  {
    KxLog::log(KxLog::Normal, "KxConfigArg of %s: long long is bad type.", myName.c_str());
    errorText(errorBuffer, errorBufferLen, "%s long long  is bad type (%d).", myName.c_str(),
              static_cast<int>(myLLongType));
    return false;
  }
  *myLLongPointer = val;
  return true;
}

bool KxConfigArg::setDouble(double val, char *errorBuffer, size_t errorBufferLen, bool checkOnly)
{
  if (myType != DOUBLE)
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::setDouble() cannot set %s to %g, wrong type (%s)",
               myName.c_str(), val, toString(myType));
    return false;
  }
  myValueSet = true;
  if (!myIgnoreBounds)
  {
    if (std::isnan(val) && (hasMinBound() || hasMaxBound()))
    {
      // a bounded value must be a number
      KxLog::log(KxLog::Normal,
                 "KxConfigArg of %s: setDouble value %g is not a number, range [%g, %g]",
                 myName.c_str(), val, myMinDouble, myMaxDouble);
      errorText(errorBuffer, errorBufferLen, "%s value of %g is not a number.", myName.c_str(),
                val);
      return false;
    }
    if (!inRange(myName, "setDouble", val, myMinDouble, myMaxDouble, errorBuffer, errorBufferLen))
      return false;
  }
  if (myDoublePointer == nullptr)
    return nullTarget(myName, "setDouble", errorBuffer, errorBufferLen);
  if (checkOnly)
    return true;
  *myDoublePointer = val;
  return true;
}

bool KxConfigArg::setBool(bool val, char *errorBuffer, size_t errorBufferLen, bool checkOnly)
{
  if (myType != BOOL)
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::setBool() cannot set %s to %i, wrong type (%s)",
               myName.c_str(), val ? 1 : 0, toString(myType));
    return false;
  }
  myValueSet = true;
  if (myBoolPointer == nullptr)
    return nullTarget(myName, "setBool", errorBuffer, errorBufferLen);
  if (checkOnly)
    return true;
  *myBoolPointer = val;
  return true;
}

bool KxConfigArg::setString(const char *str, char *errorBuffer, size_t errorBufferLen,
                            bool checkOnly)
{
  if (myType != STRING && myType != STRING_HOLDER)
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::setString() cannot set %s to %s, wrong type (%s)",
               myName.c_str(), str ? str : "NULL", toString(myType));
    return false;
  }
  myValueSet = true;
  if (str == nullptr)
    return nullTarget(myName, "setString", errorBuffer, errorBufferLen);
  if (myStringPointer == nullptr)
  {
    // owned text, no length limit
    if (checkOnly)
      return true;
    if (myOwnedString == nullptr)
      myOwnedString = new std::string(str);
    else
      *myOwnedString = str;
    myOwnsValue = true;
    return true;
  }
  size_t len = strlen(str);
  if (len >= myMaxStrLen)
  {
    KxLog::log(KxLog::Normal,
               "KxConfigArg of %s: setString called with argument %d long, when max "
               "length is %d.",
               myName.c_str(), static_cast<int>(len), static_cast<int>(myMaxStrLen));
    errorText(errorBuffer, errorBufferLen, "%s string is %d long when max length is %d.",
              myName.c_str(), static_cast<int>(len), static_cast<int>(myMaxStrLen));
    return false;
  }
  if (checkOnly)
    return true;
  memcpy(myStringPointer, str, len + 1);
  return true;
}

bool KxConfigArg::setCppString(const char *str, char *errorBuffer, size_t errorBufferLen,
                               bool checkOnly)
{
  if (myType != CPPSTRING)
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::setCppString() cannot set %s to %s, wrong type (%s)",
               myName.c_str(), str ? str : "NULL", toString(myType));
    return false;
  }
  if (myOwnsValue && !checkOnly)
  {
    delete myCppStringPointer;
    myCppStringPointer = new std::string(str ? str : "");
    myValueSet = true;
    return true;
  }
  if (myCppStringPointer == nullptr)
  {
    KxLog::log(KxLog::Normal,
               "KxConfigArg of %s: setCppString called but std::string target pointer "
               "is NULL.",
               myName.c_str());
    errorText(errorBuffer, errorBufferLen, "%s pointer is NULL.", myName.c_str());
    return false;
  }
  if (checkOnly)
    return true;
  *myCppStringPointer = str ? str : "";
  myValueSet = true;
  return true;
}

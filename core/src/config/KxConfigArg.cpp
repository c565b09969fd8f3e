// A configuration parameter: construction, copying and clearing,
// attributes and getters.

#include "config/KxConfigArg.h"

#include "base/KxPriority.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxCloneable.h"
#include "config/KxFileParser.h"

#include "KxConfigArgSupport.h"

using namespace KxConfigArgSupport;

// ---------------------------------------------------------------------------
// construction, copying, clearing
// ---------------------------------------------------------------------------

KxConfigArg::KxConfigArg()
{
  reset(INVALID);
}

KxConfigArg::KxConfigArg(const KxConfigArg &other)
{
  copy(other, false);
}

KxConfigArg &KxConfigArg::operator=(const KxConfigArg &other)
{
  if (this != &other)
    copy(other, false);
  return *this;
}

KxConfigArg::~KxConfigArg()
{
  clear();
}

void KxConfigArg::copyAndDetach(const KxConfigArg &other)
{
  if (this != &other)
    copy(other, true);
}

void KxConfigArg::copyValuesAndDetach(const KxConfigArg &other)
{
  if (this != &other)
    copy(other, true, false);
}

KxConfigArg::KxConfigArg(const char *name, const char *str, const char *description)
{
  reset(STRING);
  setName(name);
  setDescription(description);
  myOwnedString = new std::string(str ? str : "");
  myOwnsValue = true;
  myValueSet = true;
}

KxConfigArg::KxConfigArg(const char *name, const char *str)
{
  reset(STRING_HOLDER);
  setName(name);
  myOwnedString = new std::string(str ? str : "");
  myOwnsValue = true;
}

KxConfigArg::KxConfigArg(const char *name, int val, const char *description, int minInt, int maxInt)
{
  reset(INT);
  setName(name);
  setDescription(description);
  myIntType = INT_INT;
  myIntPointer = allocInt(INT_INT, val);
  myMinInt = minInt;
  myMaxInt = maxInt;
  myOwnsValue = true;
  myValueSet = true;
}

KxConfigArg::KxConfigArg(const char *name, unsigned int val, const char *description,
                         unsigned int minInt, unsigned int maxInt)
{
  reset(INT);
  setName(name);
  setDescription(description);
  myIntType = INT_UNSIGNED_INT;
  myIntPointer = allocInt(INT_UNSIGNED_INT, static_cast<int>(val));
  myMinInt = static_cast<int>(minInt);
  myMaxInt = static_cast<int>(maxInt);
  myOwnsValue = true;
  myValueSet = true;
}

KxConfigArg::KxConfigArg(const char *name, double val, const char *description, double minDouble,
                         double maxDouble, int precision)
{
  reset(DOUBLE);
  setName(name);
  setDescription(description);
  myDoublePointer = new double(val);
  myMinDouble = minDouble;
  myMaxDouble = maxDouble;
  myPrecision = precision;
  myOwnsValue = true;
  myValueSet = true;
}

KxConfigArg::KxConfigArg(const char *name, char *str, const char *description, size_t maxStrLen)
{
  reset(STRING);
  setName(name);
  setDescription(description);
  if (maxStrLen == 0)
  {
    myOwnedString = new std::string(str ? str : "");
    myOwnsValue = true;
    myValueSet = true;
  }
  else
  {
    myStringPointer = str;
    myMaxStrLen = maxStrLen;
  }
}

KxConfigArg::KxConfigArg(const char *name, int *pointer, const char *description, int minInt,
                         int maxInt)
{
  reset(INT);
  setName(name);
  setDescription(description);
  myIntType = INT_INT;
  myIntPointer = pointer;
  myMinInt = minInt;
  myMaxInt = maxInt;
}

KxConfigArg::KxConfigArg(const char *name, double *pointer, const char *description,
                         double minDouble, double maxDouble, int precision)
{
  reset(DOUBLE);
  setName(name);
  setDescription(description);
  myDoublePointer = pointer;
  myMinDouble = minDouble;
  myMaxDouble = maxDouble;
  myPrecision = precision;
}

KxConfigArg::KxConfigArg(const char *name, bool *pointer, const char *description)
{
  reset(BOOL);
  setName(name);
  setDescription(description);
  myBoolPointer = pointer;
}

KxConfigArg::KxConfigArg(const char *description, Type type)
{
  reset(type);
  if (type == DESCRIPTION_HOLDER)
  {
    myDescription = description ? description : "";
    myEnglishDescription = myDescription;
  }
  else
    KxLog::log(KxLog::Terse, "KxConfigArg: Bad type %d for '%s'", static_cast<int>(type),
               description ? description : "");
}

KxConfigArg::KxConfigArg(const char *name, long long val, const char *description,
                         long long minLLong, long long maxLLong)
{
  reset(LLONG);
  setName(name);
  setDescription(description);
  myLLongType = LLONG_LLONG;
  myLLongPointer = new long long(val);
  myMinLLong = minLLong;
  myMaxLLong = maxLLong;
  myOwnsValue = true;
  myValueSet = true;
}

KxConfigArg::KxConfigArg(const char *name, unsigned long long val, const char *description,
                         unsigned long long minLLong, unsigned long long maxLLong)
{
  reset(LLONG);
  setName(name);
  setDescription(description);
  myLLongType = LLONG_UNSIGNED_LLONG;
  myLLongPointer = new long long(static_cast<long long>(val));
  myMinLLong = static_cast<long long>(minLLong);
  myMaxLLong = static_cast<long long>(maxLLong);
  myOwnsValue = true;
  myValueSet = true;
}

KxConfigArg::KxConfigArg(const char *name, bool val, const char *description)
{
  reset(BOOL);
  setName(name);
  setDescription(description);
  myBoolPointer = new bool(val);
  myOwnsValue = true;
  myValueSet = true;
}

KxConfigArg::KxConfigArg(Type type)
{
  reset(type);
}

KxConfigArg::KxConfigArg(Type type, const char *name, const char *description)
{
  reset(type);
  setName(name);
  setDescription(description);
  if (type == LIST || type == LIST_HOLDER || type == STRING_HOLDER)
    myOwnsValue = true;
}

KxConfigArg::KxConfigArg(const char *name, SetFunctor *setFunctor, GetFunctor *getFunctor,
                         const char *description)
{
  reset(FUNCTOR);
  setName(name);
  setDescription(description);
  mySetFunctor = setFunctor;
  myGetFunctor = getFunctor;
}

KxConfigArg KxConfigArg::initForType(Type type, const char *name, const char *description)
{
  switch (type)
  {
  case INT:
    return KxConfigArg(name, 0, description, INT_MIN, INT_MAX);
  case DOUBLE:
    return KxConfigArg(name, 0.0, description, -HUGE_VAL, HUGE_VAL, 5);
  case STRING:
    return KxConfigArg(name, "", description);
  case BOOL:
    return KxConfigArg(name, false, description);
  case LLONG:
    return KxConfigArg(name, 0LL, description, LLONG_MIN, LLONG_MAX);
  case FUNCTOR:
  case DESCRIPTION_HOLDER:
  case STRING_HOLDER:
  case SEPARATOR:
  case CPPSTRING:
  case LIST:
  case LIST_HOLDER:
    return KxConfigArg(type, name, description);
  default:
    return KxConfigArg();
  }
}

void KxConfigArg::clear()
{
  if (myOwnsValue)
  {
    if (myIntPointer != nullptr)
      freeInt(myIntType, myIntPointer);
    delete myDoublePointer;
    delete myBoolPointer;
    delete myLLongPointer;
    delete myCppStringPointer;
  }
  delete myOwnedString;
  delete myArgList;
  delete myUserData;
  myIntPointer = nullptr;
  myDoublePointer = nullptr;
  myBoolPointer = nullptr;
  myLLongPointer = nullptr;
  myCppStringPointer = nullptr;
  myOwnedString = nullptr;
  myStringPointer = nullptr;
  myArgList = nullptr;
  myUserData = nullptr;
  mySetFunctor = nullptr;
  myGetFunctor = nullptr;
  myOwnsValue = false;
}

void KxConfigArg::reset(Type type)
{
  clear();
  myType = type;
  myName.clear();
  myDescription.clear();
  myEnglishDescription.clear();
  myExtraExplanation.clear();
  myEnglishExtraExplanation.clear();
  myDisplayName.clear();
  myDisplayHint.clear();
  myIntType = INT_NOT;
  myMinInt = INT_MIN;
  myMaxInt = INT_MAX;
  myMinDouble = -HUGE_VAL;
  myMaxDouble = HUGE_VAL;
  myPrecision = 5;
  myMaxStrLen = 0;
  myLLongType = LLONG_NOT;
  myMinLLong = LLONG_MIN;
  myMaxLLong = LLONG_MAX;
  myConfigPriority = 1;
  myRestartLevel = 0;
  myValueSet = false;
  myIgnoreBounds = false;
  mySerializable = true;
  myModified = false;
}

void KxConfigArg::copy(const KxConfigArg &other, bool detach, bool isUserDataCopied)
{
  // other may live inside this parameter's own tree: copy it out first
  for (const KxConfigArg *p = other.myParent; p != nullptr; p = p->myParent)
  {
    if (p == this)
    {
      KxConfigArg tmp(other);
      copy(tmp, detach, isUserDataCopied);
      return;
    }
  }

  reset(other.myType);
  myName = other.myName;
  myDescription = trimTrailingBlanks(other.myDescription.c_str());
  myEnglishDescription = other.myEnglishDescription;
  myExtraExplanation = other.myExtraExplanation;
  myEnglishExtraExplanation = other.myEnglishExtraExplanation;
  myDisplayName = other.myDisplayName;
  myConfigPriority = other.myConfigPriority;
  myDisplayHint = other.myDisplayHint;
  myRestartLevel = other.myRestartLevel;
  myValueSet = other.myValueSet;
  myIgnoreBounds = other.myIgnoreBounds;
  mySerializable = other.mySerializable;
  myModified = other.myModified;

  bool deep = other.myOwnsValue || detach;
  myOwnsValue = deep;

  switch (myType)
  {
  case INT:
    myIntType = other.myIntType;
    myMinInt = other.myMinInt;
    myMaxInt = other.myMaxInt;
    if (myIntType == INT_NOT)
      KxLog::log(KxLog::Normal,
                 "KxConfigArg: Internal warning: KxConfigArg has INT type, but integer "
                 "subtype is INT_NOT!  Can't copy pointer.");
    else if (deep)
    {
      if (other.myIntPointer != nullptr)
        myIntPointer = allocInt(myIntType, readInt(myIntType, other.myIntPointer));
    }
    else
      myIntPointer = other.myIntPointer;
    break;
  case LLONG:
    myLLongType = other.myLLongType;
    myMinLLong = other.myMinLLong;
    myMaxLLong = other.myMaxLLong;
    if (myLLongType == LLONG_NOT)
      KxLog::log(KxLog::Normal,
                 "KxConfigArg: Internal warning: KxConfigArg has LLONG type, but integer "
                 "subtype is LLONG_NOT!  Can't copy pointer.");
    else
      myLLongPointer = copyValue(other.myLLongPointer, deep);
    break;
  case DOUBLE:
    myMinDouble = other.myMinDouble;
    myMaxDouble = other.myMaxDouble;
    myPrecision = other.myPrecision;
    myDoublePointer = copyValue(other.myDoublePointer, deep);
    break;
  case BOOL:
    myBoolPointer = copyValue(other.myBoolPointer, deep);
    break;
  case STRING:
  case STRING_HOLDER:
    myMaxStrLen = other.myMaxStrLen;
    if (deep)
    {
      if (other.myStringPointer != nullptr)
        myOwnedString = new std::string(other.myStringPointer);
      else if (other.myOwnedString != nullptr)
        myOwnedString = new std::string(*other.myOwnedString);
    }
    else
    {
      myStringPointer = other.myStringPointer;
      if (other.myOwnedString != nullptr)
        myOwnedString = new std::string(*other.myOwnedString);
    }
    break;
  case CPPSTRING:
    myCppStringPointer = copyValue(other.myCppStringPointer, deep);
    break;
  case FUNCTOR:
    mySetFunctor = other.mySetFunctor;
    myGetFunctor = other.myGetFunctor;
    break;
  case LIST:
  case LIST_HOLDER:
    myOwnsValue = true;
    if (other.myArgList != nullptr && !other.myArgList->empty())
    {
      myArgList = new std::list<KxConfigArg>;
      for (const KxConfigArg &child : *other.myArgList)
      {
        if (isUserDataCopied)
          myArgList->emplace_back(child);
        else
        {
          myArgList->emplace_back();
          myArgList->back().copy(child, false, false);
        }
        myArgList->back().myParent = this;
      }
    }
    break;
  default:
    break;
  }
  if (other.myUserData != nullptr && isUserDataCopied)
    myUserData = other.myUserData->clone();
}

// ---------------------------------------------------------------------------
// attributes
// ---------------------------------------------------------------------------

void KxConfigArg::setName(const char *name)
{
  myName = name ? name : "";
  myDisplayName = myName;
}

void KxConfigArg::setDescription(const char *description)
{
  myDescription = trimTrailingBlanks(description);
  myEnglishDescription = myDescription;
}

const char *KxConfigArg::getDisplayName() const
{
  return myDisplayName.empty() ? myName.c_str() : myDisplayName.c_str();
}

const char *KxConfigArg::getDisplayHint() const
{
  return myDisplayHint.empty() ? nullptr : myDisplayHint.c_str();
}

void KxConfigArg::setDisplayName(const char *displayName)
{
  myDisplayName = displayName ? displayName : myName;
}

void KxConfigArg::setDisplayHint(const char *hint)
{
  myDisplayHint = hint ? hint : "";
}

void KxConfigArg::setExtraExplanation(const char *text, bool alsoEnglish)
{
  myExtraExplanation = text ? text : "";
  if (alsoEnglish)
    myEnglishExtraExplanation = myExtraExplanation;
}

void KxConfigArg::setEnglishExtraExplanation(const char *text)
{
  myEnglishExtraExplanation = text ? text : "";
}

void KxConfigArg::setUserData(KxCloneable *data)
{
  if (data != myUserData)
    delete myUserData;
  myUserData = data;
}

void KxConfigArg::replaceSpacesInName()
{
  for (char &c : myName)
    if (isspace(static_cast<unsigned char>(c)))
      c = '_';
}

// ---------------------------------------------------------------------------
// getters
// ---------------------------------------------------------------------------

int KxConfigArg::getInt(bool *ok) const
{
  if (ok)
    *ok = (myType == INT);
  if (myType != INT)
    return 0;
  return readInt(myIntType, myIntPointer);
}

long long KxConfigArg::getLLong(bool *ok) const
{
  if (ok)
    *ok = (myType == LLONG);
  if (myType != LLONG || myLLongPointer == nullptr)
    return 0;
  return *myLLongPointer;
}

double KxConfigArg::getDouble(bool *ok) const
{
  if (ok)
    *ok = (myType == DOUBLE);
  if (myType != DOUBLE || myDoublePointer == nullptr)
    return 0.0;
  return *myDoublePointer;
}

bool KxConfigArg::getBool(bool *ok) const
{
  if (ok)
    *ok = (myType == BOOL);
  if (myType != BOOL || myBoolPointer == nullptr)
    return false;
  return *myBoolPointer;
}

const char *KxConfigArg::getString(bool *ok) const
{
  bool good = (myType == STRING || myType == STRING_HOLDER);
  if (ok)
    *ok = good;
  if (!good)
    return "";
  if (myStringPointer != nullptr)
    return myStringPointer;
  if (myOwnedString != nullptr)
    return myOwnedString->c_str();
  return "";
}

std::string KxConfigArg::getCppString(bool *ok) const
{
  if (ok)
    *ok = (myType == CPPSTRING);
  if (myType != CPPSTRING)
    return std::string();
  if (myCppStringPointer == nullptr)
  {
    KxLog::log(KxLog::Verbose,
               "KxConfigArg::getCppString: internal std::string pointer for argument "
               "%s is NULL!",
               myName.c_str());
    if (ok)
      *ok = false;
    return std::string();
  }
  return *myCppStringPointer;
}

int KxConfigArg::getMinInt(bool *ok) const
{
  if (ok)
    *ok = (myType == INT);
  return myType == INT ? myMinInt : INT_MIN;
}

int KxConfigArg::getMaxInt(bool *ok) const
{
  if (ok)
    *ok = (myType == INT);
  return myType == INT ? myMaxInt : INT_MAX;
}

long long KxConfigArg::getMinLLong(bool *ok) const
{
  if (ok)
    *ok = (myType == LLONG);
  return myType == LLONG ? myMinLLong : LLONG_MIN;
}

long long KxConfigArg::getMaxLLong(bool *ok) const
{
  if (ok)
    *ok = (myType == LLONG);
  return myType == LLONG ? myMaxLLong : LLONG_MAX;
}

double KxConfigArg::getMinDouble(bool *ok) const
{
  if (ok)
    *ok = (myType == DOUBLE);
  return myType == DOUBLE ? myMinDouble : -HUGE_VAL;
}

double KxConfigArg::getMaxDouble(bool *ok) const
{
  if (ok)
    *ok = (myType == DOUBLE);
  return myType == DOUBLE ? myMaxDouble : HUGE_VAL;
}

int KxConfigArg::getDoublePrecision(bool *ok) const
{
  if (ok)
    *ok = (myType == DOUBLE);
  return myType == DOUBLE ? myPrecision : 0;
}

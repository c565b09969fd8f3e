#include "config/KxConfigArg.h"

#include "base/KxLog.h"
#include "base/KxPriority.h"
#include "base/KxUtil.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxCloneable.h"
#include "config/KxFileParser.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <strings.h>
#include <vector>

namespace
{
// printf into a std::string in the "C" locale, whatever the process locale is;
// the text is kept whole.
std::string cFormat(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

locale_t cLocale()
{
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

std::string cFormatV(const char *format, va_list ap)
{
  locale_t old = static_cast<locale_t>(0);
  if (cLocale() != static_cast<locale_t>(0))
    old = uselocale(cLocale());
  va_list ap2;
  va_copy(ap2, ap);
  char small[256];
  int n = vsnprintf(small, sizeof(small), format, ap);
  std::string out;
  if (n >= 0 && static_cast<size_t>(n) < sizeof(small))
    out.assign(small, static_cast<size_t>(n));
  else if (n >= 0)
  {
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    vsnprintf(buf.data(), buf.size(), format, ap2);
    out.assign(buf.data(), static_cast<size_t>(n));
  }
  va_end(ap2);
  if (old != static_cast<locale_t>(0))
    uselocale(old);
  return out;
}

std::string cFormat(const char *format, ...)
{
  va_list ap;
  va_start(ap, format);
  std::string s = cFormatV(format, ap);
  va_end(ap);
  return s;
}

void errorText(char *buf, size_t len, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
void errorText(char *buf, size_t len, const char *format, ...)
{
  if (buf == nullptr || len == 0)
    return;
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, len, format, ap);
  va_end(ap);
}

std::string trimTrailingBlanks(const char *text)
{
  std::string s = text ? text : "";
  size_t end = s.find_last_not_of(" \t");
  if (end == std::string::npos)
    return s; // only blanks and tabs: unchanged
  s.erase(end + 1);
  return s;
}

bool sameNoCase(const std::string &a, const char *b)
{
  return b != nullptr && strcasecmp(a.c_str(), b) == 0;
}

bool hasBlank(const std::string &s)
{
  return s.find_first_of(" \t") != std::string::npos;
}

void *allocInt(KxConfigArg::IntType type, int val)
{
  switch (type)
  {
  case KxConfigArg::INT_SHORT:
    return new int16_t(static_cast<int16_t>(val));
  case KxConfigArg::INT_UNSIGNED_SHORT:
    return new uint16_t(static_cast<uint16_t>(val));
  case KxConfigArg::INT_UNSIGNED_CHAR:
    return new uint8_t(static_cast<uint8_t>(val));
  case KxConfigArg::INT_UNSIGNED_INT:
    return new uint32_t(static_cast<uint32_t>(val));
  case KxConfigArg::INT_INT:
  case KxConfigArg::INT_LONG:
    return new int32_t(val);
  default:
    return nullptr;
  }
}

void freeInt(KxConfigArg::IntType type, void *p)
{
  switch (type)
  {
  case KxConfigArg::INT_SHORT:
    delete static_cast<int16_t *>(p);
    break;
  case KxConfigArg::INT_UNSIGNED_SHORT:
    delete static_cast<uint16_t *>(p);
    break;
  case KxConfigArg::INT_UNSIGNED_CHAR:
    delete static_cast<uint8_t *>(p);
    break;
  case KxConfigArg::INT_UNSIGNED_INT:
    delete static_cast<uint32_t *>(p);
    break;
  case KxConfigArg::INT_INT:
  case KxConfigArg::INT_LONG:
    delete static_cast<int32_t *>(p);
    break;
  default:
    break;
  }
}

int readInt(KxConfigArg::IntType type, const void *p)
{
  if (p == nullptr)
    return 0;
  switch (type)
  {
  case KxConfigArg::INT_SHORT:
    return *static_cast<const int16_t *>(p);
  case KxConfigArg::INT_UNSIGNED_SHORT:
    return *static_cast<const uint16_t *>(p);
  case KxConfigArg::INT_UNSIGNED_CHAR:
    return *static_cast<const uint8_t *>(p);
  case KxConfigArg::INT_UNSIGNED_INT:
    return static_cast<int>(*static_cast<const uint32_t *>(p));
  case KxConfigArg::INT_INT:
  case KxConfigArg::INT_LONG:
    return *static_cast<const int32_t *>(p);
  default:
    return 0;
  }
}

const char *intTypeLabel(KxConfigArg::IntType t)
{
  switch (t)
  {
  case KxConfigArg::INT_NOT:
    return "Not";
  case KxConfigArg::INT_INT:
    return "Int";
  case KxConfigArg::INT_SHORT:
    return "Short";
  case KxConfigArg::INT_UNSIGNED_SHORT:
    return "Unsigned Short";
  case KxConfigArg::INT_UNSIGNED_CHAR:
    return "Unsigned Char";
  case KxConfigArg::INT_LONG:
    return "Long Int";
  case KxConfigArg::INT_UNSIGNED_INT:
    return "Unsigned Long Int";
  }
  return "Unknown";
}

const char *llongTypeLabel(KxConfigArg::LLongType t)
{
  switch (t)
  {
  case KxConfigArg::LLONG_NOT:
    return "Not";
  case KxConfigArg::LLONG_LLONG:
    return "Long long";
  case KxConfigArg::LLONG_UNSIGNED_LLONG:
    return "Unsigned Long long";
  }
  return "Unknown";
}

// Unsigned 64-bit reading with the builder's base rules (decimal, or hex
// after "0x" on a text of three or more characters).
unsigned long long readULLong(const char *text, bool *ok)
{
  *ok = false;
  if (text == nullptr)
    return 0;
  int base = 10;
  const char *start = text;
  if (strlen(text) > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
  {
    base = 16;
    start = text + 2;
  }
  char *end = nullptr;
  errno = 0;
  unsigned long long v = strtoull(start, &end, base);
  if (end == start || *end != '\0')
    return 0;
  *ok = true;
  return v;
}

// A value as the setters print it in their messages.
std::string numberText(int v) { return std::to_string(v); }
std::string numberText(unsigned int v) { return std::to_string(v); }
std::string numberText(long long v) { return std::to_string(v); }
std::string numberText(unsigned long long v) { return std::to_string(v); }
std::string numberText(double v)
{
  char buf[64];
  snprintf(buf, sizeof(buf), "%g", v);
  return buf;
}

// Whether val lies in [lo, hi]; when not, logs it and fills the error text.
template <typename T>
bool inRange(const std::string &name, const char *setter, T val, T lo, T hi,
             char *errorBuffer, size_t errorBufferLen)
{
  bool below = val < lo;
  if (!below && !(val > hi))
    return true;
  std::string v = numberText(val);
  std::string l = numberText(lo);
  std::string h = numberText(hi);
  KxLog::log(KxLog::Normal, "KxConfigArg of %s: %s value %s %s range [%s, %s]", name.c_str(),
             setter, v.c_str(), below ? "below" : "above", l.c_str(), h.c_str());
  errorText(errorBuffer, errorBufferLen, "%s value of %s is %s of %s.", name.c_str(), v.c_str(),
            below ? "below minimum" : "above maximum", below ? l.c_str() : h.c_str());
  return false;
}

// Logs and reports a setter called without a place to store the value.
bool nullTarget(const std::string &name, const char *setter, char *errorBuffer,
                size_t errorBufferLen)
{
  KxLog::log(KxLog::Normal, "KxConfigArg of %s: %s called with NULL pointer.", name.c_str(),
             setter);
  errorText(errorBuffer, errorBufferLen, "%s pointer is NULL.", name.c_str());
  return false;
}

// The value a copy holds: its own copy of source when deep, else the same.
template <typename T> T *copyValue(T *source, bool deep)
{
  if (!deep)
    return source;
  return source != nullptr ? new T(*source) : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------
// construction, copying, clearing
// ---------------------------------------------------------------------------

KxConfigArg::KxConfigArg() { reset(INVALID); }

KxConfigArg::KxConfigArg(const KxConfigArg &other) { copy(other, false); }

KxConfigArg &KxConfigArg::operator=(const KxConfigArg &other)
{
  if (this != &other)
    copy(other, false);
  return *this;
}

KxConfigArg::~KxConfigArg() { clear(); }

void KxConfigArg::copyAndDetach(const KxConfigArg &other)
{
  if (this != &other)
    copy(other, true);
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

KxConfigArg::KxConfigArg(const char *name, int val, const char *description,
                         int minInt, int maxInt)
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

KxConfigArg::KxConfigArg(const char *name, double val, const char *description,
                         double minDouble, double maxDouble, int precision)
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

KxConfigArg::KxConfigArg(const char *name, char *str, const char *description,
                         size_t maxStrLen)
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

KxConfigArg::KxConfigArg(const char *name, int *pointer, const char *description,
                         int minInt, int maxInt)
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

KxConfigArg::KxConfigArg(const char *name, unsigned long long val,
                         const char *description, unsigned long long minLLong,
                         unsigned long long maxLLong)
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

KxConfigArg::KxConfigArg(Type type) { reset(type); }

KxConfigArg::KxConfigArg(Type type, const char *name, const char *description)
{
  reset(type);
  setName(name);
  setDescription(description);
  if (type == LIST || type == LIST_HOLDER || type == STRING_HOLDER)
    myOwnsValue = true;
}

KxConfigArg::KxConfigArg(const char *name, SetFunctor *setFunctor,
                         GetFunctor *getFunctor, const char *description)
{
  reset(FUNCTOR);
  setName(name);
  setDescription(description);
  mySetFunctor = setFunctor;
  myGetFunctor = getFunctor;
}

KxConfigArg KxConfigArg::initForType(Type type, const char *name,
                                     const char *description)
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

void KxConfigArg::copy(const KxConfigArg &other, bool detach)
{
  // other may live inside this parameter's own tree: copy it out first
  for (const KxConfigArg *p = other.myParent; p != nullptr; p = p->myParent)
  {
    if (p == this)
    {
      KxConfigArg tmp(other);
      copy(tmp, detach);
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
        myArgList->emplace_back(child);
        myArgList->back().myParent = this;
      }
    }
    break;
  default:
    break;
  }
  if (other.myUserData != nullptr)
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

void KxConfigArg::setDisplayHint(const char *hint) { myDisplayHint = hint ? hint : ""; }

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

// ---------------------------------------------------------------------------
// setters
// ---------------------------------------------------------------------------

bool KxConfigArg::setInt(int val, char *errorBuffer, size_t errorBufferLen,
                         bool checkOnly)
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

bool KxConfigArg::setLLong(long long val, char *errorBuffer, size_t errorBufferLen,
                           bool checkOnly)
{
  if (myType != LLONG)
  {
    KxLog::log(KxLog::Normal,
               "KxConfigArg::setLLong() cannot set %s to %lld, wrong type (%s)",
               myName.c_str(), val, toString(myType));
    return false;
  }
  myValueSet = true;
  if (!myIgnoreBounds)
  {
    using ULL = unsigned long long;
    bool inside = myLLongType == LLONG_UNSIGNED_LLONG
                      ? inRange(myName, "setLLong", static_cast<ULL>(val),
                                static_cast<ULL>(myMinLLong), static_cast<ULL>(myMaxLLong),
                                errorBuffer, errorBufferLen)
                      : inRange(myName, "setLLong", val, myMinLLong, myMaxLLong, errorBuffer,
                                errorBufferLen);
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
    errorText(errorBuffer, errorBufferLen, "%s long long  is bad type (%d).",
              myName.c_str(), static_cast<int>(myLLongType));
    return false;
  }
  *myLLongPointer = val;
  return true;
}

bool KxConfigArg::setDouble(double val, char *errorBuffer, size_t errorBufferLen,
                            bool checkOnly)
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
      errorText(errorBuffer, errorBufferLen, "%s value of %g is not a number.",
                myName.c_str(), val);
      return false;
    }
    if (!inRange(myName, "setDouble", val, myMinDouble, myMaxDouble, errorBuffer,
                 errorBufferLen))
      return false;
  }
  if (myDoublePointer == nullptr)
    return nullTarget(myName, "setDouble", errorBuffer, errorBufferLen);
  if (checkOnly)
    return true;
  *myDoublePointer = val;
  return true;
}

bool KxConfigArg::setBool(bool val, char *errorBuffer, size_t errorBufferLen,
                          bool checkOnly)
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
    KxLog::log(KxLog::Normal,
               "KxConfigArg::setCppString() cannot set %s to %s, wrong type (%s)",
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

// ---------------------------------------------------------------------------
// texts
// ---------------------------------------------------------------------------

const char *KxConfigArg::toString(Type type)
{
  switch (type)
  {
  case INVALID:
    return "INVALID";
  case INT:
    return "INT";
  case DOUBLE:
    return "DOUBLE";
  case STRING:
    return "STRING";
  case BOOL:
    return "BOOL";
  case FUNCTOR:
    return "FUNCTOR";
  case DESCRIPTION_HOLDER:
    return "DESCRIPTION_HOLDER";
  case STRING_HOLDER:
    return "STRING_HOLDER";
  case SEPARATOR:
    return "SEPARATOR";
  case CPPSTRING:
    return "CPPSTRING";
  case LIST:
    return "LIST";
  case LIST_HOLDER:
    return "LIST_HOLDER";
  case LLONG:
    return "LLONG";
  }
  return "Unknown";
}

const char *KxConfigArg::restartLevelToString(int level)
{
  switch (level)
  {
  case NO_RESTART:
    return "NO_RESTART";
  case RESTART_CLIENT:
    return "RESTART_CLIENT";
  case RESTART_IO:
    return "RESTART_IO";
  case RESTART_SOFTWARE:
    return "RESTART_SOFTWARE";
  case RESTART_HARDWARE:
    return "RESTART_HARDWARE";
  default:
    return "Unknown";
  }
}

bool KxConfigArg::isNone(const char *str)
{
  return str == nullptr || str[0] == '\0' || strcasecmp(str, "None") == 0;
}

std::string KxConfigArg::toString() const
{
  switch (myType)
  {
  case INT:
    if (myIntType == INT_UNSIGNED_INT)
      return cFormat("%u", static_cast<unsigned int>(getInt()));
    return cFormat("%d", getInt());
  case DOUBLE:
    return cFormat("%g", getDouble());
  case STRING:
  case STRING_HOLDER:
    return getString();
  case BOOL:
    return KxUtil::convertBool(getBool());
  case CPPSTRING:
    return myCppStringPointer ? *myCppStringPointer : std::string();
  case LLONG:
    if (myLLongType == LLONG_UNSIGNED_LLONG)
      return cFormat("%llu", static_cast<unsigned long long>(getLLong()));
    return cFormat("%lld", getLLong());
  default:
    return "None";
  }
}

std::string KxConfigArg::minToString() const
{
  switch (myType)
  {
  case INT:
    if (myIntType == INT_UNSIGNED_INT)
      return cFormat("%u", static_cast<unsigned int>(myMinInt));
    return cFormat("%d", myMinInt);
  case DOUBLE:
    return cFormat("%g", myMinDouble);
  case LLONG:
    if (myLLongType == LLONG_UNSIGNED_LLONG)
      return cFormat("%llu", static_cast<unsigned long long>(myMinLLong));
    return cFormat("%lld", myMinLLong);
  default:
    return "None";
  }
}

std::string KxConfigArg::maxToString() const
{
  switch (myType)
  {
  case INT:
    if (myIntType == INT_UNSIGNED_INT)
      return cFormat("%u", static_cast<unsigned int>(myMaxInt));
    return cFormat("%d", myMaxInt);
  case DOUBLE:
    return cFormat("%g", myMaxDouble);
  case LLONG:
    if (myLLongType == LLONG_UNSIGNED_LLONG)
      return cFormat("%llu", static_cast<unsigned long long>(myMaxLLong));
    return cFormat("%lld", myMaxLLong);
  default:
    return "None";
  }
}

bool KxConfigArg::hasMinBound() const
{
  switch (myType)
  {
  case INT:
    return myMinInt != INT_MIN;
  case DOUBLE:
    return !(std::isinf(myMinDouble) && myMinDouble < 0) &&
           std::fabs(myMinDouble - (-HUGE_VAL)) > KxUtil::epsilon();
  case LLONG:
    return myMinLLong != LLONG_MIN;
  default:
    return false;
  }
}

bool KxConfigArg::hasMaxBound() const
{
  switch (myType)
  {
  case INT:
    return myMaxInt != INT_MAX;
  case DOUBLE:
    return !(std::isinf(myMaxDouble) && myMaxDouble > 0) &&
           std::fabs(myMaxDouble - HUGE_VAL) > KxUtil::epsilon();
  case LLONG:
    return myMaxLLong != LLONG_MAX;
  default:
    return false;
  }
}

void KxConfigArg::log(bool verbose, int depth, const char *prefix,
                      KxLog::LogLevel level) const
{
  if (depth < 0)
    depth = 0;
  std::string t(static_cast<size_t>(depth > 11 ? 11 : depth), '\t');
  const char *T = t.c_str();
  const char *p = prefix ? prefix : "";
  KxLog::log(level, "%s%s%s", p, T, myName.c_str());
  KxLog::log(level, "%s\tDescription: %s", T, myDescription.c_str());
  KxLog::log(level, "%s\tEngliishDescription: %s", T, myEnglishDescription.c_str());
  KxLog::log(level, "%s\tExtra: %s", T, myExtraExplanation.c_str());
  KxLog::log(level, "%s\tEnglishExtra: %s", T, myEnglishExtraExplanation.c_str());
  bool pointerLine = false;
  const void *pointer = nullptr;
  switch (myType)
  {
  case INVALID:
    KxLog::log(level, "\tType: %10s.  This argument was not created properly.", "invalid");
    break;
  case INT:
    if (myIntType == INT_UNSIGNED_INT)
    {
      KxLog::log(level, "%s\tValue: %u \tType: %s intType: %s", T,
                 static_cast<unsigned int>(getInt()), "int", intTypeLabel(myIntType));
      if (verbose)
        KxLog::log(level, "%s\tMin: %10u     Max: %10u", T,
                   static_cast<unsigned int>(myMinInt), static_cast<unsigned int>(myMaxInt));
    }
    else
    {
      KxLog::log(level, "%s\tValue: %d \tType: %s intType: %s", T, getInt(), "int",
                 intTypeLabel(myIntType));
      if (verbose)
        KxLog::log(level, "%s\tMin: %10d     Max: %10d", T, myMinInt, myMaxInt);
    }
    pointerLine = true;
    pointer = myIntPointer;
    break;
  case LLONG:
    if (myLLongType == LLONG_UNSIGNED_LLONG)
    {
      KxLog::log(level, "%s\tValue: %llu \tType: %s intType: %s", T,
                 static_cast<unsigned long long>(getLLong()), "long long",
                 llongTypeLabel(myLLongType));
      if (verbose)
        KxLog::log(level, "%s\tMin: %10llu     Max: %10llu", T,
                   static_cast<unsigned long long>(myMinLLong),
                   static_cast<unsigned long long>(myMaxLLong));
    }
    else
    {
      KxLog::log(level, "%s\tValue: %lld \tType: %s intType: %s", T, getLLong(),
                 "long long", llongTypeLabel(myLLongType));
      if (verbose)
        KxLog::log(level, "%s\tMin: %10lld     Max: %10lld", T, myMinLLong, myMaxLLong);
    }
    pointerLine = true;
    pointer = myLLongPointer;
    break;
  case DOUBLE:
    KxLog::log(level, "%s\tValue: %f \tType: %s", T, getDouble(), "double");
    if (verbose)
      KxLog::log(level, "%s\tMin: %10g     Max: %10g", T, myMinDouble, myMaxDouble);
    pointerLine = true;
    pointer = myDoublePointer;
    break;
  case STRING:
  case STRING_HOLDER:
    KxLog::log(level, "%s\tValue: %s \tType: %s", T, getString(),
               myType == STRING ? "string" : "(string)");
    if (verbose)
      KxLog::log(level, "%s\tLength: %d", T, static_cast<int>(myMaxStrLen));
    pointerLine = true;
    pointer = myStringPointer;
    break;
  case BOOL:
    KxLog::log(level, "%s\tValue: %s \tType: %s", T, getBool() ? "true" : "false", "bool");
    pointerLine = true;
    pointer = myBoolPointer;
    break;
  case CPPSTRING:
    KxLog::log(level, "%s\tValue: %s \tType: %s", T,
               myCppStringPointer ? myCppStringPointer->c_str() : "", "cppstring");
    pointerLine = true;
    pointer = myCppStringPointer;
    break;
  case FUNCTOR:
  {
    KxLog::log(level, "%sType: %s", T, "functor");
    KxLog::log(level, "%s\t\t\tValues:", T);
    if (myGetFunctor != nullptr)
    {
      const std::list<KxArgumentBuilder *> *lines = myGetFunctor->invokeWithResult();
      if (lines != nullptr)
        for (const KxArgumentBuilder *b : *lines)
          if (b != nullptr)
            KxLog::log(level, "%s\t\t%s", T, b->getFullString());
    }
    break;
  }
  case DESCRIPTION_HOLDER:
    KxLog::log(level, "%sType: %20s Description: %s", T, "description_holder",
               myDescription.c_str());
    break;
  case LIST:
  case LIST_HOLDER:
    KxLog::log(level, "%sChildren: %d type: %10s", T, static_cast<int>(getArgCount()),
               myType == LIST ? "list" : "(list)");
    break;
  default:
    KxLog::log(level, "\tType: %10s.  This type doesn't have a case in KxConfigArg::log.",
               toString(myType));
    break;
  }
  if (pointerLine && !myOwnsValue)
    KxLog::log(level, "%s\tPointer: %p", T, pointer);
  if (verbose)
  {
    KxLog::log(level, "%s\tPriority: %s", T, KxPriority::getPriorityName(myConfigPriority));
    if (!myDescription.empty())
      KxLog::log(level, "%s\tDescription: %s", T, myDescription.c_str());
  }
  if (isListType() && myArgList != nullptr)
  {
    int i = 1;
    for (const KxConfigArg &child : *myArgList)
    {
      KxLog::log(level, "%sChild Arg #%i:", T, i++);
      child.log(verbose, depth + 1, prefix, level);
    }
  }
}

// ---------------------------------------------------------------------------
// text form
// ---------------------------------------------------------------------------

std::string KxConfigArg::escapeCommentChars(const std::string &text)
{
  if (text.find_first_of(";#") == std::string::npos)
    return text;
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text)
  {
    if (c == ';' || c == '#')
      out += '\\';
    out += c;
  }
  return out;
}

bool KxConfigArg::parseArgument(KxArgumentBuilder *arg, char *errorBuffer,
                                size_t errorBufferLen, const char *logPrefix,
                                bool isQuiet, bool *changed)
{
  if (arg == nullptr || logPrefix == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::parseArgument() invalid input");
    return false;
  }
  if (arg->getArgc() == 0 && myType != STRING && myType != FUNCTOR)
  {
    if (!isQuiet)
      KxLog::log(KxLog::Verbose, "%sparameter '%s' has no argument.", logPrefix,
                 myName.c_str());
    return true;
  }
  const char *arg0 = arg->getArg(0);
  switch (myType)
  {
  case INT:
  {
    bool ok = false;
    // unsigned values are read back the way the writer prints them
    int val = arg->getArgInt(0, &ok, false, myIntType != INT_UNSIGNED_INT);
    if (!ok)
    {
      errorText(errorBuffer, errorBufferLen,
                "%s is an integer parameter but was given non-integer argument of '%s'",
                myName.c_str(), arg0);
      return false;
    }
    int before = getInt();
    bool ret = setInt(val, errorBuffer, errorBufferLen);
    if (changed && getInt() != before)
      *changed = true;
    if (!ret)
      KxLog::log(KxLog::Verbose, "%sCould not set parameter '%s' to '%d'", logPrefix,
                 myName.c_str(), val);
    return ret;
  }
  case LLONG:
  {
    bool ok = false;
    long long val;
    if (myLLongType == LLONG_UNSIGNED_LLONG)
      val = static_cast<long long>(readULLong(arg0, &ok));
    else
      val = arg->getArgLongLong(0, &ok);
    if (!ok)
    {
      errorText(errorBuffer, errorBufferLen,
                "%s is an integer parameter but was given non-integer argument of '%s'",
                myName.c_str(), arg0);
      return false;
    }
    long long before = getLLong();
    bool ret = setLLong(val, errorBuffer, errorBufferLen);
    if (changed && getLLong() != before)
      *changed = true;
    if (!ret)
      KxLog::log(KxLog::Verbose, "%sCould not set parameter '%s' to '%lld'", logPrefix,
                 myName.c_str(), val);
    return ret;
  }
  case DOUBLE:
  {
    bool ok = false;
    double val = arg->getArgDouble(0, &ok);
    if (!ok)
    {
      KxLog::log(KxLog::Terse,
                 "%sparameter '%s' is a double parameter but was given non-double "
                 "argument of '%s'",
                 logPrefix, myName.c_str(), arg0);
      errorText(errorBuffer, errorBufferLen,
                "%s is a double parameter but was given non-double argument of '%s'",
                myName.c_str(), arg0);
      return false;
    }
    double before = getDouble();
    bool ret = setDouble(val, errorBuffer, errorBufferLen);
    double after = getDouble();
    if (changed && (std::fabs(after - before) > KxUtil::epsilon() ||
                    std::isnan(after) != std::isnan(before)))
      *changed = true;
    if (!ret)
      KxLog::log(KxLog::Verbose, "%sCould not set parameter '%s' to '%.10f'", logPrefix,
                 myName.c_str(), val);
    return ret;
  }
  case BOOL:
  {
    bool ok = false;
    bool val = arg->getArgBool(0, &ok);
    if (!ok)
    {
      KxLog::log(KxLog::Terse,
                 "%sparameter '%s' is a bool parameter but was given non-bool argument "
                 "of '%s'",
                 logPrefix, myName.c_str(), arg0);
      errorText(errorBuffer, errorBufferLen,
                "%s is a bool parameter but was given non-bool argument of '%s'",
                myName.c_str(), arg0);
      return false;
    }
    bool before = getBool();
    bool ret = setBool(val, errorBuffer, errorBufferLen);
    if (changed && getBool() != before)
      *changed = true;
    if (!ret)
      KxLog::log(KxLog::Verbose, "%sCould not set parameter '%s' to %s", logPrefix,
                 myName.c_str(), val ? "true" : "false");
    return ret;
  }
  case STRING:
  case STRING_HOLDER:
  {
    std::string before = getString();
    const char *full = arg->getFullString();
    bool ret = setString(full);
    if (changed && before != getString())
      *changed = true;
    if (!ret)
    {
      KxLog::log(KxLog::Verbose, "%sCould not set string parameter '%s' to '%s'", logPrefix,
                 myName.c_str(), getString());
      if (errorBuffer != nullptr && errorBufferLen > 0 && errorBuffer[0] == '\0')
        errorText(errorBuffer, errorBufferLen, "%s could not be set to '%s'.",
                  myName.c_str(), full);
    }
    return ret;
  }
  case FUNCTOR:
  {
    myValueSet = true;
    bool ret;
    if (mySetFunctor == nullptr)
    {
      KxLog::log(KxLog::Normal,
                 "KxConfigArg of %s: setArgWithFunctor called with NULL pointer.",
                 myName.c_str());
      ret = false;
    }
    else
      ret = mySetFunctor->invokeWithResult(arg);
    if (changed)
    {
      *changed = true;
      KxLog::log(KxLog::Verbose,
                 "%sAssuming arg '%s' changed because it's a functor KxConfigArg",
                 logPrefix, myName.c_str());
    }
    if (!ret)
    {
      KxLog::log(KxLog::Verbose, "KxConfig: Could not set parameter '%s' to '%s'",
                 myName.c_str(), arg->getFullString());
      if (errorBuffer != nullptr && errorBufferLen > 0 && errorBuffer[0] == '\0')
        errorText(errorBuffer, errorBufferLen, "%s could not be set to '%s'.",
                  myName.c_str(), arg->getFullString());
    }
    return ret;
  }
  case LIST:
  case LIST_HOLDER:
    KxLog::log(KxLog::Normal, "%sReceived LIST arg '%s' with '%s'", logPrefix,
               myName.c_str(), arg->getFullString());
    if (!arg->isArgInt(0))
    {
      errorText(errorBuffer, errorBufferLen,
                "%s is an list parameter but was given non-integer child count argument "
                "of '%s'",
                myName.c_str(), arg0);
      return false;
    }
    return true;
  case DESCRIPTION_HOLDER:
  case SEPARATOR:
    return true;
  default:
    KxLog::log(KxLog::Terse, "%sHave no argument type for config '%s' in section, got string '%s'",
               logPrefix, arg->getExtraString(), arg->getFullString());
    return true;
  }
}

std::string KxConfigArg::nameText(int depth) const
{
  std::string s(static_cast<size_t>(3 * (depth < 0 ? 0 : depth)), ' ');
  if (myType != STRING_HOLDER && hasBlank(myName))
    s += "\"" + myName + "\"";
  else
    s += myName;
  return s;
}

bool KxConfigArg::writeName(char *buf, size_t size, int depth) const
{
  if (buf == nullptr || size < 1)
    return false;
  snprintf(buf, size, "%s", nameText(depth).c_str());
  return true;
}

std::string KxConfigArg::boundsText() const
{
  bool lo = hasMinBound();
  bool hi = hasMaxBound();
  if (!lo && !hi)
    return std::string();
  std::string l = minToString();
  std::string h = maxToString();
  if (myType != INT && myType != DOUBLE && myType != LLONG)
    return std::string();
  if (lo && hi)
    return " range [" + l + ", " + h + "], ";
  if (lo)
    return " minimum " + l + ", ";
  return " maximum " + h + ", ";
}

bool KxConfigArg::writeBounds(char *line, size_t lineLen, const char *logPrefix) const
{
  if (line == nullptr || lineLen == 0 || logPrefix == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::writeBounds() invalid input");
    return false;
  }
  std::string s = line;
  s += boundsText();
  snprintf(line, lineLen, "%s", s.c_str());
  return true;
}

std::string KxConfigArg::applyCommentFormat(const std::string &text, int column,
                                            bool descriptionHolder)
{
  if (descriptionHolder)
    return "; " + text;
  std::string s = text;
  if (column > 0 && s.size() < static_cast<size_t>(column))
    s.append(static_cast<size_t>(column) - s.size(), ' ');
  s += ';';
  return s;
}

void KxConfigArg::writeMultiLine(const char *comment, FILE *file, std::string line,
                                 const std::string &continuation)
{
  KxArgumentBuilder words(512, '\0', false, false);
  words.setQuiet(true);
  words.addPlain(comment);
  for (size_t i = 0; i < words.getArgc(); ++i)
  {
    const char *w = words.getArg(i);
    size_t wl = strlen(w);
    if (line.size() + wl <= 78)
    {
      line += ' ';
      line += w;
    }
    else
    {
      line += '\n';
      fputs(line.c_str(), file);
      line = continuation + " " + w;
    }
  }
  line += '\n';
  fputs(line.c_str(), file);
}

bool KxConfigArg::writeMultiLineComment(const char *comment, FILE *file, char *line,
                                        size_t lineLen, const char *format)
{
  if (comment == nullptr || file == nullptr || line == nullptr || format == nullptr ||
      lineLen == 0)
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::writeMultiLineComment() invalid input");
    return false;
  }
  std::string continuation = cFormat(format, "");
  writeMultiLine(comment, file, line, continuation);
  return true;
}

std::string KxConfigArg::valueLine(const std::string &name, int depth) const
{
  switch (myType)
  {
  case INT:
    if (myIntType == INT_UNSIGNED_INT)
      return name + cFormat(" %u", static_cast<unsigned int>(getInt()));
    return name + cFormat(" %d", getInt());
  case DOUBLE:
    if (myPrecision >= 0)
      return name + cFormat(" %.*f", myPrecision, getDouble());
    return name + cFormat(" %g", getDouble());
  case STRING:
  case STRING_HOLDER:
    return name + " " + getString();
  case BOOL:
    return name + (getBool() ? " true" : " false");
  case CPPSTRING:
    return name + " " + (myCppStringPointer ? *myCppStringPointer : std::string());
  case LLONG:
    if (myLLongType == LLONG_UNSIGNED_LLONG)
      return name + cFormat(" %llu", static_cast<unsigned long long>(getLLong()));
    return name + cFormat(" %lld", getLLong());
  case LIST:
  case LIST_HOLDER:
    return std::string(static_cast<size_t>(3 * depth), ' ') + "_beginList " + name;
  default:
    return std::string();
  }
}

bool KxConfigArg::writeArguments(FILE *file, char *line, size_t lineLen,
                                 int commentColumn, bool writeExtras,
                                 const char *logPrefix, int depth) const
{
  if (file == nullptr || line == nullptr || lineLen < 1 || logPrefix == nullptr ||
      depth < 0)
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::writeArguments() invalid input");
    return false;
  }
  line[0] = '\0';
  return writeArgumentsInternal(file, commentColumn, writeExtras, logPrefix, depth);
}

bool KxConfigArg::writeArgumentsInternal(FILE *file, int commentColumn,
                                         bool writeExtras, const char *logPrefix,
                                         int depth) const
{
  if (!mySerializable)
  {
    KxLog::log(KxLog::Normal,
               "KxConfigArg::writeArguments() skipping non-serializable parameter %s",
               myName.c_str());
    return true;
  }
  std::string indent(static_cast<size_t>(3 * depth), ' ');

  if (myType == FUNCTOR)
  {
    if (!myDescription.empty())
      writeMultiLine(myDescription.c_str(), file, "; ", "; ");
    if (myGetFunctor != nullptr)
    {
      const std::list<KxArgumentBuilder *> *lines = myGetFunctor->invokeWithResult();
      if (lines != nullptr)
      {
        std::string name = hasBlank(myName) ? "\"" + myName + "\"" : myName;
        for (const KxArgumentBuilder *b : *lines)
        {
          if (b == nullptr)
            continue;
          std::string l = escapeCommentChars(name + " " + b->getFullString()) + "\n";
          fputs(l.c_str(), file);
        }
      }
    }
    return true;
  }

  bool isList = isListType();
  std::string line;
  if (myType == SEPARATOR || myType == INVALID || myType > LAST_TYPE)
    KxLog::log(KxLog::Terse, "%s in writeArguments(): unhandled argument type %s for config arg %s",
               logPrefix, toString(myType), myName.c_str());
  else if (myType != DESCRIPTION_HOLDER)
    // a list's name stays unquoted: the reader takes the whole rest of the line
    line = escapeCommentChars(valueLine(isList ? myName : nameText(depth), depth));

  if (myType == STRING_HOLDER)
  {
    // a kept line without a value is written back as it was read
    if (getString()[0] == '\0')
      line = escapeCommentChars(nameText(depth));
    line += '\n';
    fputs(line.c_str(), file);
    return true;
  }

  bool descHolder = (myType == DESCRIPTION_HOLDER);
  if (!descHolder && commentColumn >= 0 && line.size() >= static_cast<size_t>(commentColumn))
    line += " ;";
  else
    line = applyCommentFormat(line, commentColumn, descHolder);
  line += boundsText();

  if (myDescription.empty())
  {
    line += '\n';
    fputs(line.c_str(), file);
  }
  else
    writeMultiLine(myDescription.c_str(), file, line,
                   applyCommentFormat("", commentColumn, descHolder));

  if (isList)
  {
    if (myArgList != nullptr)
      for (const KxConfigArg &child : *myArgList)
        child.writeArgumentsInternal(file, commentColumn, writeExtras, logPrefix, depth + 1);
    std::string end = indent + "_endList " + escapeCommentChars(myName) + "\n";
    fputs(end.c_str(), file);
  }

  if (writeExtras)
  {
    std::string pre = applyCommentFormat("", commentColumn, descHolder);
    std::string l = pre + " Priority: " + KxPriority::getPriorityName(myConfigPriority) + "\n";
    fputs(l.c_str(), file);
    l = pre + " DisplayHint: " + myDisplayHint + "\n";
    fputs(l.c_str(), file);
    l = pre + cFormat(" RestartLevel: %d", myRestartLevel) + "\n";
    fputs(l.c_str(), file);
  }
  return true;
}

// ---------------------------------------------------------------------------
// lists and value transfer
// ---------------------------------------------------------------------------

bool KxConfigArg::addArg(const KxConfigArg &arg)
{
  if (!isListType())
  {
    KxLog::log(KxLog::Normal,
               "KxConfigArg::addArg() child %s not added to %s (type %s), type must be %s or %s",
               arg.getName(), myName.c_str(), toString(myType), "LIST", "LIST_HOLDER");
    return false;
  }
  Type ct = arg.getType();
  if ((ct == INT || ct == DOUBLE || ct == STRING || ct == BOOL || ct == STRING_HOLDER ||
       ct == CPPSTRING) &&
      !arg.getOwnsValue())
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::addArg() child %s not added to %s, child must own data",
               arg.getName(), myName.c_str());
    return false;
  }
  KxConfigArg toStore(arg);

  KxConfigArg *existing = (arg.myName.empty() || myArgList == nullptr)
                              ? nullptr
                              : findArg(arg.getName());
  if (existing != nullptr)
  {
    if (existing->isSerializable() && !existing->isPlaceholder())
    {
      KxLog::log(KxLog::Normal, "KxConfigArg::addArg() child %s not added to %s, duplicate exists",
                 arg.getName(), myName.c_str());
      return false;
    }
    if (existing->getType() == LIST_HOLDER)
    {
      if (!arg.isListType() || !arg.hasArgs())
      {
        existing->promoteList(arg);
        toStore = *existing;
        if (!removeArg(*existing))
          KxLog::log(KxLog::Normal, "KxConfigArg::addArg() error removing existing list %s from %s",
                     toStore.getName(), myName.c_str());
      }
    }
    else if (existing->getType() == STRING_HOLDER)
    {
      std::string text = existing->getString();
      KxArgumentBuilder builder(512, '\0', false, false);
      builder.setQuiet(true);
      builder.addPlain(text.c_str());
      if (!toStore.parseArgument(&builder, nullptr, 0, "", false, nullptr))
      {
        KxLog::log(KxLog::Normal, "KxConfigArg::addArg() child %s not added to %s, error parsing '%s'",
                   arg.getName(), myName.c_str(), text.c_str());
        return false;
      }
      if (!removeArg(*existing))
        KxLog::log(KxLog::Normal, "KxConfigArg::addArg() error removing child %s from %s",
                   arg.getName(), myName.c_str());
    }
    else if (!existing->isSerializable())
    {
      bool ret = existing->setValue(toStore, false, false);
      KxLog::log(KxLog::Normal, "KxConfigArg::addArg() child %s not serializable, setValue returns %i",
                 existing->getName(), ret ? 1 : 0);
      return ret;
    }
  }
  if (myArgList == nullptr)
    myArgList = new std::list<KxConfigArg>;
  myArgList->push_back(toStore);
  myArgList->back().myParent = this;
  myOwnsValue = true;
  return true;
}

KxConfigArg *KxConfigArg::findArg(const char *name)
{
  return const_cast<KxConfigArg *>(static_cast<const KxConfigArg *>(this)->findArg(name));
}

const KxConfigArg *KxConfigArg::findArg(const char *name) const
{
  if (name == nullptr || name[0] == '\0')
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::findArg() cannot find child with empty name in arg %s",
               myName.c_str());
    return nullptr;
  }
  if (!isListType())
  {
    KxLog::log(KxLog::Normal,
               "KxConfigArg::findArg() cannot find child %s in arg %s (type %s), type must be %s or %s",
               name, myName.c_str(), toString(myType), "LIST", "LIST_HOLDER");
    return nullptr;
  }
  if (myArgList == nullptr)
    return nullptr;
  for (const KxConfigArg &child : *myArgList)
    if (!child.myName.empty() && sameNoCase(child.myName, name))
      return &child;
  return nullptr;
}

int KxConfigArg::findIndex(const char *name) const
{
  if (name == nullptr || name[0] == '\0')
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::findIndex() child name must be non-empty");
    return -1;
  }
  if (!isListType())
  {
    KxLog::log(KxLog::Normal,
               "KxConfigArg::findIndex() cannot find child %s in arg %s (type %s), type must be %s or %s",
               name, myName.c_str(), toString(myType), "LIST", "LIST_HOLDER");
    return -1;
  }
  if (myArgList == nullptr || myArgList->empty())
    return -1;
  int i = 0;
  for (const KxConfigArg &child : *myArgList)
  {
    if (!child.myName.empty() && sameNoCase(child.myName, name))
      return i;
    ++i;
  }
  return i;
}

KxConfigArg *KxConfigArg::getArg(size_t index)
{
  return const_cast<KxConfigArg *>(static_cast<const KxConfigArg *>(this)->getArg(index));
}

const KxConfigArg *KxConfigArg::getArg(size_t index) const
{
  if (!isListType() || myArgList == nullptr || index >= myArgList->size())
    return nullptr;
  auto it = myArgList->begin();
  std::advance(it, static_cast<std::ptrdiff_t>(index));
  return &*it;
}

size_t KxConfigArg::getArgCount() const
{
  if (!isListType() || myArgList == nullptr)
    return 0;
  return myArgList->size();
}

bool KxConfigArg::hasArgs() const { return getArgCount() > 0; }

std::list<KxConfigArg> KxConfigArg::getArgs(bool *ok) const
{
  if (ok)
    *ok = isListType();
  if (!isListType() || myArgList == nullptr)
    return std::list<KxConfigArg>();
  return *myArgList;
}

bool KxConfigArg::removeArg(const KxConfigArg &arg)
{
  // the name is taken first: arg may be the child that is removed
  std::string name = arg.myName;
  if (!isListType())
  {
    KxLog::log(KxLog::Normal,
               "KxConfigArg::removeArg() child %s not removed from %s (type %s), type must be %s or %s",
               name.c_str(), myName.c_str(), toString(myType), "LIST", "LIST_HOLDER");
    return false;
  }
  if (name.empty())
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::removeArg() child not removed from %s, empty name",
               myName.c_str());
    return false;
  }
  if (myArgList == nullptr)
    return false;
  for (auto it = myArgList->begin(); it != myArgList->end(); ++it)
  {
    if (!it->myName.empty() && sameNoCase(it->myName, name.c_str()))
    {
      myArgList->erase(it);
      if (myArgList->empty())
      {
        delete myArgList;
        myArgList = nullptr;
      }
      return true;
    }
  }
  return false;
}

bool KxConfigArg::replaceArg(const KxConfigArg &arg)
{
  if (!isListType())
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::replaceArg() cannot replace child %s in %s (type %s)",
               arg.getName(), myName.c_str(), toString(myType));
    return false;
  }
  if (arg.myName.empty())
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::replaceArg() cannot replace child with empty name in %s",
               myName.c_str());
    return false;
  }
  if (myArgList == nullptr)
    return false;
  for (KxConfigArg &child : *myArgList)
  {
    if (!child.myName.empty() && sameNoCase(child.myName, arg.getName()))
    {
      child = arg;
      child.myParent = this;
      return true;
    }
  }
  return false;
}

bool KxConfigArg::promoteList(const KxConfigArg &arg)
{
  if (myType != LIST_HOLDER || arg.getType() != LIST)
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::promoteList() incorrect type for %s", arg.getName());
    return false;
  }
  myType = LIST;
  myName = arg.myName;
  myDescription = arg.myDescription;
  myExtraExplanation = arg.myExtraExplanation;
  myEnglishDescription = arg.myEnglishDescription;
  myEnglishExtraExplanation = arg.myEnglishExtraExplanation;
  myDisplayName = arg.myDisplayName;
  myConfigPriority = arg.myConfigPriority;
  myDisplayHint = arg.myDisplayHint;
  myRestartLevel = arg.myRestartLevel;
  myOwnsValue = true;
  myValueSet = arg.myValueSet;
  myIgnoreBounds = arg.myIgnoreBounds;
  mySerializable = arg.mySerializable;
  myModified = arg.myModified;
  return true;
}

std::string KxConfigArg::getParentPathName(char separator) const
{
  std::string path;
  for (const KxConfigArg *p = myParent; p != nullptr; p = p->myParent)
  {
    if (!path.empty())
      path.insert(0, 1, separator);
    path.insert(0, p->myName);
  }
  return path;
}

bool KxConfigArg::setValue(const KxConfigArg &source, bool checkName, bool logChange)
{
  if (myType == source.getType())
  {
    if (checkName && myName != source.myName)
      return false;
    switch (myType)
    {
    case INT:
    case DOUBLE:
    case STRING:
    case BOOL:
    case CPPSTRING:
    case LLONG:
      if (logChange && !isValueEqual(source))
      {
        std::string text = "KxConfigArg::setValue for '" + myName + "' changing from " +
                           toString() + " to " + source.toString();
        KxLog::log(KxLog::Normal, "%s", text.c_str());
      }
      switch (myType)
      {
      case INT:
        return setInt(source.getInt());
      case DOUBLE:
        return setDouble(source.getDouble());
      case STRING:
        return setString(source.getString());
      case BOOL:
        return setBool(source.getBool());
      case CPPSTRING:
        return setCppString(source.getCppString().c_str());
      default:
        return setLLong(source.getLLong());
      }
    case LIST:
    {
      if (!hasArgs() || !source.hasArgs())
        return false;
      bool ret = true;
      for (const KxConfigArg &sc : *source.myArgList)
        for (KxConfigArg &child : *myArgList)
          if (child.myName == sc.myName)
            if (!child.setValue(sc, checkName, logChange))
              ret = false;
      return ret;
    }
    case INVALID:
    case SEPARATOR:
      return true;
    default:
      return false;
    }
  }
  if (myType == STRING_HOLDER)
  {
    setString(source.toString().c_str());
    return true;
  }
  if (source.getType() == STRING_HOLDER)
  {
    KxArgumentBuilder builder(512, '\0', false, false);
    builder.setQuiet(true);
    builder.addPlain(source.getString());
    // the parse decides: a text this parameter refuses is not taken
    return parseArgument(&builder, nullptr, 0, "", false, nullptr);
  }
  return false;
}

bool KxConfigArg::isValueEqual(const KxConfigArg &other) const
{
  if (myName != other.myName || myType != other.myType)
    return false;
  switch (myType)
  {
  case INT:
    return getInt() == other.getInt();
  case LLONG:
    return getLLong() == other.getLLong();
  case DOUBLE:
    return std::fabs(getDouble() - other.getDouble()) < KxUtil::epsilon();
  case STRING:
  case STRING_HOLDER:
    return strcmp(getString(), other.getString()) == 0;
  case BOOL:
    return getBool() == other.getBool();
  case CPPSTRING:
    return getCppString() == other.getCppString();
  case FUNCTOR:
    return mySetFunctor == other.mySetFunctor && myGetFunctor == other.myGetFunctor;
  case DESCRIPTION_HOLDER:
    return myDescription == other.myDescription;
  case LIST:
  case LIST_HOLDER:
  {
    size_t a = getArgCount();
    size_t b = other.getArgCount();
    if (a == 0 && b == 0)
      return true;
    if (a != b)
      return false;
    auto it = other.myArgList->begin();
    for (const KxConfigArg &child : *myArgList)
      if (!child.isValueEqual(*it++))
        return false;
    return true;
  }
  case INVALID:
  case SEPARATOR:
    return true;
  default:
    return false;
  }
}

bool KxConfigArg::copyTranslation(const KxConfigArg *source, bool otherName,
                                  const char *newText, const char *oldText,
                                  bool setDisplayName)
{
  if (source == nullptr)
    return false;
  if (!otherName && strcasecmp(myName.c_str(), source->getName()) != 0)
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::copyTranslation() names do not match this = %s arg = %s",
               myName.c_str(), source->getName());
    return false;
  }
  myDescription = source->myDescription;
  if (myEnglishDescription.empty())
    myEnglishDescription = myDescription;
  if (!source->myEnglishDescription.empty())
    myEnglishDescription = source->myEnglishDescription;
  if (otherName && newText != nullptr && oldText != nullptr && newText[0] != '\0' &&
      oldText[0] != '\0')
  {
    size_t pos = myDescription.find(oldText);
    if (pos != std::string::npos)
      myDescription.replace(pos, strlen(oldText), newText);
    pos = myEnglishDescription.find(oldText);
    if (pos != std::string::npos)
      myEnglishDescription.replace(pos, strlen(oldText), newText);
  }
  myExtraExplanation = source->myExtraExplanation;
  if (myEnglishExtraExplanation.empty())
    myEnglishExtraExplanation = myExtraExplanation;
  if (!source->myEnglishExtraExplanation.empty())
    myEnglishExtraExplanation = source->myEnglishExtraExplanation;
  if (!otherName || setDisplayName)
    myDisplayName = source->myDisplayName.empty() ? source->myName : source->myDisplayName;
  if (isListType() && source->isListType() && myArgList != nullptr)
  {
    for (KxConfigArg &child : *myArgList)
    {
      const KxConfigArg *sc =
          (source->myArgList != nullptr && !child.myName.empty()) ? source->findArg(child.getName())
                                                                  : nullptr;
      if (sc == nullptr)
        KxLog::log(KxLog::Normal, "KxConfigArg::copyTranslation() did not find translation for %s child %s",
                   myName.c_str(), child.getName());
      else
        child.copyTranslation(sc, otherName, newText, oldText, true);
    }
  }
  return true;
}

bool KxConfigArg::addToFileParser(
    KxFileParser *parser, KxRetFunctor3<bool, KxArgumentBuilder *, char *, size_t> *functor,
    const char *logPrefix, bool isQuiet) const
{
  if (parser == nullptr || logPrefix == nullptr)
    return false;
  if (isListType())
  {
    bool ret = true;
    if (myArgList != nullptr)
      for (const KxConfigArg &child : *myArgList)
        if (!child.addToFileParser(parser, functor, logPrefix, isQuiet))
          ret = false;
    return ret;
  }
  if (!parser->addErrorReportingHandler(myName.c_str(), functor) && !isQuiet)
    KxLog::log(KxLog::Verbose, "%sCould not add keyword %s (probably unimportant)", logPrefix,
               myName.c_str());
  return true;
}

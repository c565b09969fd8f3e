// A configuration parameter: its texts, and its text form (reading a line
// of a file, writing one).

#include "config/KxConfigArg.h"

#include "base/KxPriority.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxCloneable.h"
#include "config/KxFileParser.h"

#include "KxConfigArgSupport.h"

using namespace KxConfigArgSupport;

namespace
{
/// The typed step of parseArgument: a value of the parameter's type read
/// from the line, set, a change noted, a failure said.
struct ParseStep
{
  const std::string &name;
  const char *arg0;
  const char *logPrefix;
  char *errorBuffer;
  size_t errorBufferLen;
  bool *changed;

  /// readOk: the argument was of the right kind (typed "a double", kind
  /// "double"; logBadValue: say so in the log too). shown: the value as the
  /// failure message gives it. get reads the value before and after set;
  /// same tells whether the two are one value.
  template <class Get, class Set, class Same = std::equal_to<>>
  bool apply(bool readOk, const char *typed, const char *kind, bool logBadValue,
             const std::string &shown, Get get, Set set, Same same = Same())
  {
    if (!readOk)
    {
      if (logBadValue)
        KxLog::log(KxLog::Terse,
                   "%sparameter '%s' is %s parameter but was given non-%s argument of '%s'",
                   logPrefix, name.c_str(), typed, kind, arg0);
      errorText(errorBuffer, errorBufferLen,
                "%s is %s parameter but was given non-%s argument of '%s'", name.c_str(), typed,
                kind, arg0);
      return false;
    }
    auto before = get();
    bool ret = set();
    if (changed != nullptr && !same(get(), before))
      *changed = true;
    if (!ret)
      KxLog::log(KxLog::Verbose, "%sCould not set parameter '%s' to %s", logPrefix, name.c_str(),
                 shown.c_str());
    return ret;
  }
};
} // namespace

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

void KxConfigArg::log(bool verbose, int depth, const char *prefix, KxLog::LogLevel level) const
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
        KxLog::log(level, "%s\tMin: %10u     Max: %10u", T, static_cast<unsigned int>(myMinInt),
                   static_cast<unsigned int>(myMaxInt));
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
      KxLog::log(level, "%s\tValue: %lld \tType: %s intType: %s", T, getLLong(), "long long",
                 llongTypeLabel(myLLongType));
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

bool KxConfigArg::parseArgument(KxArgumentBuilder *arg, char *errorBuffer, size_t errorBufferLen,
                                const char *logPrefix, bool isQuiet, bool *changed)
{
  if (arg == nullptr || logPrefix == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::parseArgument() invalid input");
    return false;
  }
  if (arg->getArgc() == 0 && myType != STRING && myType != FUNCTOR)
  {
    if (!isQuiet)
      KxLog::log(KxLog::Verbose, "%sparameter '%s' has no argument.", logPrefix, myName.c_str());
    return true;
  }
  const char *arg0 = arg->getArg(0);
  ParseStep step{myName, arg0, logPrefix, errorBuffer, errorBufferLen, changed};
  switch (myType)
  {
  case INT:
  {
    bool ok = false;
    // unsigned values are read back the way the writer prints them
    int val = arg->getArgInt(0, &ok, false, myIntType != INT_UNSIGNED_INT);
    return step.apply(
        ok, "an integer", "integer", false, cFormat("'%d'", val), [&] { return getInt(); },
        [&] { return setInt(val, errorBuffer, errorBufferLen); });
  }
  case LLONG:
  {
    bool ok = false;
    long long val = myLLongType == LLONG_UNSIGNED_LLONG
                        ? static_cast<long long>(readULLong(arg0, &ok))
                        : arg->getArgLongLong(0, &ok);
    return step.apply(
        ok, "an integer", "integer", false, cFormat("'%lld'", val), [&] { return getLLong(); },
        [&] { return setLLong(val, errorBuffer, errorBufferLen); });
  }
  case DOUBLE:
  {
    bool ok = false;
    double val = arg->getArgDouble(0, &ok);
    // Within epsilon is no change; to or from NaN is one.
    auto same = [](double a, double b)
    { return std::isnan(a) == std::isnan(b) && !(std::fabs(a - b) > KxUtil::epsilon()); };
    return step.apply(
        ok, "a double", "double", true, cFormat("'%.10f'", val), [&] { return getDouble(); },
        [&] { return setDouble(val, errorBuffer, errorBufferLen); }, same);
  }
  case BOOL:
  {
    bool ok = false;
    bool val = arg->getArgBool(0, &ok);
    return step.apply(
        ok, "a bool", "bool", true, val ? "true" : "false", [&] { return getBool(); },
        [&] { return setBool(val, errorBuffer, errorBufferLen); });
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
        errorText(errorBuffer, errorBufferLen, "%s could not be set to '%s'.", myName.c_str(),
                  full);
    }
    return ret;
  }
  case FUNCTOR:
  {
    myValueSet = true;
    bool ret;
    if (mySetFunctor == nullptr)
    {
      KxLog::log(KxLog::Normal, "KxConfigArg of %s: setArgWithFunctor called with NULL pointer.",
                 myName.c_str());
      ret = false;
    }
    else
      ret = mySetFunctor->invokeWithResult(arg);
    if (changed)
    {
      *changed = true;
      KxLog::log(KxLog::Verbose, "%sAssuming arg '%s' changed because it's a functor KxConfigArg",
                 logPrefix, myName.c_str());
    }
    if (!ret)
    {
      KxLog::log(KxLog::Verbose, "KxConfig: Could not set parameter '%s' to '%s'", myName.c_str(),
                 arg->getFullString());
      if (errorBuffer != nullptr && errorBufferLen > 0 && errorBuffer[0] == '\0')
        errorText(errorBuffer, errorBufferLen, "%s could not be set to '%s'.", myName.c_str(),
                  arg->getFullString());
    }
    return ret;
  }
  case LIST:
  case LIST_HOLDER:
    KxLog::log(KxLog::Normal, "%sReceived LIST arg '%s' with '%s'", logPrefix, myName.c_str(),
               arg->getFullString());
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

bool KxConfigArg::writeMultiLineComment(const char *comment, FILE *file, char *line, size_t lineLen,
                                        const char *format)
{
  if (comment == nullptr || file == nullptr || line == nullptr || format == nullptr || lineLen == 0)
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

bool KxConfigArg::writeArguments(FILE *file, char *line, size_t lineLen, int commentColumn,
                                 bool writeExtras, const char *logPrefix, int depth) const
{
  if (file == nullptr || line == nullptr || lineLen < 1 || logPrefix == nullptr || depth < 0)
  {
    KxLog::log(KxLog::Normal, "KxConfigArg::writeArguments() invalid input");
    return false;
  }
  line[0] = '\0';
  return writeArgumentsInternal(file, commentColumn, writeExtras, logPrefix, depth);
}

bool KxConfigArg::writeArgumentsInternal(FILE *file, int commentColumn, bool writeExtras,
                                         const char *logPrefix, int depth) const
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

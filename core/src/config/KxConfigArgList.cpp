// A configuration parameter: lists and value transfer.

#include "config/KxConfigArg.h"

#include "base/KxPriority.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxCloneable.h"
#include "config/KxFileParser.h"

#include "KxConfigArgSupport.h"

using namespace KxConfigArgSupport;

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

  KxConfigArg *existing =
      (arg.myName.empty() || myArgList == nullptr) ? nullptr : findArg(arg.getName());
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
        KxLog::log(KxLog::Normal,
                   "KxConfigArg::addArg() child %s not added to %s, error parsing '%s'",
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
      KxLog::log(KxLog::Normal,
                 "KxConfigArg::addArg() child %s not serializable, setValue returns %i",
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
    KxLog::log(
        KxLog::Normal,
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
    KxLog::log(
        KxLog::Normal,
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

bool KxConfigArg::hasArgs() const
{
  return getArgCount() > 0;
}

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
    KxLog::log(
        KxLog::Normal,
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
    KxLog::log(KxLog::Normal,
               "KxConfigArg::replaceArg() cannot replace child with empty name in %s",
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

bool KxConfigArg::copyTranslation(const KxConfigArg *source, bool otherName, const char *newText,
                                  const char *oldText, bool setDisplayName)
{
  if (source == nullptr)
    return false;
  if (!otherName && strcasecmp(myName.c_str(), source->getName()) != 0)
  {
    KxLog::log(KxLog::Normal,
               "KxConfigArg::copyTranslation() names do not match this = %s arg = %s",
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
      const KxConfigArg *sc = (source->myArgList != nullptr && !child.myName.empty())
                                  ? source->findArg(child.getName())
                                  : nullptr;
      if (sc == nullptr)
        KxLog::log(KxLog::Normal,
                   "KxConfigArg::copyTranslation() did not find translation for %s child %s",
                   myName.c_str(), child.getName());
      else
        child.copyTranslation(sc, otherName, newText, oldText, true);
    }
  }
  return true;
}

bool KxConfigArg::addToFileParser(KxFileParser *parser,
                                  KxRetFunctor3<bool, KxArgumentBuilder *, char *, size_t> *functor,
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

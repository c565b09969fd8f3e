#include "config/KxConfigSection.h"

#include "config/KxArgumentBuilder.h"

#include <cstring>
#include <strings.h>

KxConfigSection::KxConfigSection(const char *name, const char *comment, bool isQuiet,
                                 const char *categoryName)
    : myName(name ? name : ""), myComment(comment ? comment : ""), myEnglishComment(myComment),
      myCategoryName(categoryName ? categoryName : ""), myDisplayName(myName),
      myFlags(new KxArgumentBuilder(512, '|')), myIsQuiet(isQuiet)
{
  myFlags->setQuiet(isQuiet);
}

KxConfigSection::~KxConfigSection()
{
  delete myFlags;
  myParams.clear();
}

void KxConfigSection::copy(const KxConfigSection *other)
{
  if (other == nullptr || other == this)
    return;
  myName = other->myName;
  myComment = other->myComment;
  myCategoryName = other->myCategoryName;
  myDisplayName = other->myDisplayName;
  myEnglishComment = other->myEnglishComment;
  myIsTranslationLookedUp = other->myIsTranslationLookedUp;
  myIsTranslated = other->myIsTranslated;
  delete myFlags;
  myFlags = new KxArgumentBuilder(512, '|');
  myFlags->setQuiet(myIsQuiet);
  myFlags->addPlain(other->myFlags->getFullString());
  myParams.clear();
  for (const KxConfigArg &p : other->myParams)
  {
    myParams.emplace_back();
    myParams.back().copyAndDetach(p);
  }
  myIsQuiet = other->myIsQuiet;
}

const char *KxConfigSection::getFlags() const
{
  return myFlags->getFullString();
}

void KxConfigSection::setCategoryName(const char *categoryName)
{
  myCategoryName = categoryName ? categoryName : "";
}

void KxConfigSection::setComment(const char *comment, bool alsoEnglish)
{
  myComment = comment ? comment : "";
  if (alsoEnglish)
    myEnglishComment = myComment;
}

void KxConfigSection::setEnglishComment(const char *comment)
{
  myEnglishComment = comment ? comment : "";
}

void KxConfigSection::setDisplayName(const char *displayName)
{
  myDisplayName = displayName ? displayName : myName;
}

bool KxConfigSection::addFlags(const char *flags, bool isQuiet)
{
  myFlags->setQuiet(isQuiet);
  KxArgumentBuilder split(512, '|');
  split.setQuiet(true);
  split.addPlain(flags);
  for (size_t i = 0; i < split.getArgc(); ++i)
  {
    const char *f = split.getArg(i);
    bool found = false;
    for (size_t j = 0; j < myFlags->getArgc() && !found; ++j)
      found = strcmp(myFlags->getArg(j), f) == 0;
    if (!found)
      myFlags->addPlain(f);
  }
  return true;
}

KxConfigArg *KxConfigSection::findParam(const char *paramName, bool isIncludePlaceholders)
{
  if (paramName == nullptr)
    return nullptr;
  for (auto it = myParams.rbegin(); it != myParams.rend(); ++it)
  {
    KxConfigArg::Type t = it->getType();
    if (!isIncludePlaceholders &&
        (t == KxConfigArg::STRING_HOLDER || t == KxConfigArg::LIST_HOLDER))
      continue;
    if (strcasecmp(it->getName(), paramName) == 0)
      return &*it;
  }
  return nullptr;
}

KxConfigArg *KxConfigSection::findListParam(const std::list<std::string> &paramNamePath,
                                            bool isIncludePlaceholders)
{
  if (paramNamePath.empty())
    return nullptr;
  auto it = paramNamePath.begin();
  KxConfigArg *p = findParam(it->c_str(), isIncludePlaceholders);
  for (++it; p != nullptr && it != paramNamePath.end(); ++it)
    p = p->isListType() ? p->findArg(it->c_str()) : nullptr;
  return p;
}

bool KxConfigSection::removeHolders(const char *paramName)
{
  if (paramName == nullptr || paramName[0] == '\0')
    return false;
  bool removed = false;
  for (auto it = myParams.begin(); it != myParams.end();)
  {
    KxConfigArg::Type t = it->getType();
    if ((t == KxConfigArg::STRING_HOLDER || t == KxConfigArg::LIST_HOLDER) &&
        strcasecmp(it->getName(), paramName) == 0)
    {
      it = myParams.erase(it);
      removed = true;
    }
    else
      ++it;
  }
  return removed;
}

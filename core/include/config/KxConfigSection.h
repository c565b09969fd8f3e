#ifndef KXCONFIGSECTION_H
#define KXCONFIGSECTION_H

#include "config/KxConfigArg.h"

#include <list>
#include <string>

class KxArgumentBuilder;

/// One named section of a configuration: an ordered list of parameters, a
/// comment, a category and a list of flags.
class KxConfigSection
{
public:
  KxConfigSection(const char *name = nullptr, const char *comment = nullptr, bool isQuiet = false,
                  const char *categoryName = nullptr);
  virtual ~KxConfigSection();
  KxConfigSection(const KxConfigSection &) = delete;
  KxConfigSection &operator=(const KxConfigSection &) = delete;

  virtual void copy(const KxConfigSection *other);

  const char *getName() const { return myName.c_str(); }
  const char *getComment() const { return myComment.c_str(); }
  const char *getEnglishComment() const { return myEnglishComment.c_str(); }
  const char *getCategoryName() const { return myCategoryName.c_str(); }
  const char *getDisplayName() const { return myDisplayName.c_str(); }
  const char *getFlags() const;
  std::list<KxConfigArg> *getParams() { return &myParams; }
  const std::list<KxConfigArg> *getParams() const { return &myParams; }

  void setCategoryName(const char *categoryName);
  void setComment(const char *comment, bool alsoEnglish = true);
  void setEnglishComment(const char *comment);
  void setDisplayName(const char *displayName);
  bool addFlags(const char *flags, bool isQuiet);

  /// Last parameter of that name (ignoring case); string and list
  /// placeholders only when asked for.
  KxConfigArg *findParam(const char *paramName, bool isIncludePlaceholders = false);
  KxConfigArg *findListParam(const std::list<std::string> &paramNamePath,
                             bool isIncludePlaceholders = false);
  bool removeHolders(const char *paramName);

  bool isTranslationLookedUp() const { return myIsTranslationLookedUp; }
  bool isTranslated() const { return myIsTranslated; }
  void setTranslationLookedUp(bool b) { myIsTranslationLookedUp = b; }
  void setTranslated(bool b) { myIsTranslated = b; }
  bool isQuiet() const { return myIsQuiet; }

protected:
  std::string myName;
  std::string myComment;
  std::string myEnglishComment;
  std::string myCategoryName;
  std::string myDisplayName;
  KxArgumentBuilder *myFlags;
  std::list<KxConfigArg> myParams;
  bool myIsQuiet;
  bool myIsTranslationLookedUp = false;
  bool myIsTranslated = false;
};

#endif

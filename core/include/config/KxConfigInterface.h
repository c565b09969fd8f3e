#ifndef KXCONFIGINTERFACE_H
#define KXCONFIGINTERFACE_H

#include "base/KxPriority.h"
#include "config/KxConfigArg.h"

#include <cstddef>
#include <list>
#include <string>

class KxArgumentBuilder;
class KxConfigSection;

/// Abstract configuration of sections and typed parameters.
class KxConfigInterface
{
public:
  virtual KxConfigInterface &operator=(const KxConfigInterface &) { return *this; }
  virtual ~KxConfigInterface() {}

  virtual bool addSection(const char *categoryName, const char *sectionName, const char *comment,
                          const char *displayName = nullptr) = 0;
  virtual bool addParam(const KxConfigArg &arg, const char *sectionName = "",
                        KxPriority::Priority priority = KxPriority::INTERMEDIATE,
                        const char *displayHint = nullptr,
                        KxConfigArg::RestartLevel restart = KxConfigArg::NO_RESTART) = 0;
  virtual bool addParamAsIs(const KxConfigArg &arg, const char *sectionName = "") = 0;
  virtual void clearSections() = 0;
  virtual void setSectionComment(const char *sectionName, const char *comment) = 0;
  virtual bool addSectionFlags(const char *sectionName, const char *flags) = 0;
  virtual void log(bool isSummary = true, std::list<std::string> *sectionNameList = nullptr,
                   const char *logPrefix = "") = 0;
  virtual void setConfigName(const char *configName, const char *robotName = nullptr) = 0;
  virtual void setQuiet(bool isQuiet) = 0;
  virtual std::list<KxConfigSection *> *getSections() = 0;
  virtual KxConfigSection *findSection(const char *sectionName) const = 0;
  virtual bool parseArgument(KxArgumentBuilder *arg, char *errorBuffer, size_t errorBufferLen) = 0;
  virtual bool parseSection(KxArgumentBuilder *arg, char *errorBuffer, size_t errorBufferLen) = 0;
  virtual void clearAllValueSet() = 0;
  virtual void removeAllUnsetValues() = 0;
};

#endif

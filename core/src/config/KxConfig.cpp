#include "config/KxConfig.h"

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "config/KxArgumentBuilder.h"
#include "platform/KxAtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

const char *KxConfig::CONFIG_VERSION_TAG = "ConfigVersion";
const char *KxConfig::CURRENT_CONFIG_VERSION = "2.0";
const char *KxConfig::LIST_BEGIN_TAG = "_beginList";
const char *KxConfig::LIST_END_TAG = "_endList";
const char *KxConfig::CATEGORY_ROBOT_INTERFACE = "Robot Interface";
const char *KxConfig::CATEGORY_ROBOT_OPERATION = "Robot Operation";
const char *KxConfig::CATEGORY_ROBOT_PHYSICAL = "Robot Physical";
const char *KxConfig::CATEGORY_DOMINOR = "Dominor";
const char *KxConfig::CATEGORY_SECURITY = "Security";
const char *KxConfig::CATEGORY_DEBUG = "Debug";

namespace
{
std::string lowerCopy(const char *s)
{
  std::string out = s ? s : "";
  for (char &c : out)
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return out;
}

void clearBuffer(char *buf, size_t len)
{
  if (buf != nullptr && len > 0)
    buf[0] = '\0';
}

bool bufferHasText(const char *buf, size_t len)
{
  return buf != nullptr && len > 0 && buf[0] != '\0';
}
} // namespace

KxConfig::KxConfig(const char *baseDirectory, bool noBlanksBetweenParams, bool ignoreBounds,
                   bool failOnBadSection, bool saveUnknown)
    : myLogPrefix("KxConfig: "), myNoBlanksBetweenParams(noBlanksBetweenParams), myParser(nullptr),
      myIgnoreBounds(ignoreBounds), myFailOnBadSection(failOnBadSection),
      mySaveUnknown(saveUnknown), myPermissionSaveUnknown(saveUnknown),
      myArgumentParserCB(this, &KxConfig::parseArgument),
      myVersionParserCB(this, &KxConfig::parseVersion),
      mySectionParserCB(this, &KxConfig::parseSection),
      myListBeginCB(this, &KxConfig::parseListBegin), myListEndCB(this, &KxConfig::parseListEnd),
      myUnknownCB(this, &KxConfig::parseUnknown)
{
  setBaseDirectory(baseDirectory);
  myArgumentParserCB.setName("KxConfig::parseArgument");
  myVersionParserCB.setName("KxConfig::parseVersion");
  mySectionParserCB.setName("KxConfig::parseSection");
  myListBeginCB.setName("KxConfig::parseListBegin");
  myListEndCB.setName("KxConfig::parseListEnd");
  myUnknownCB.setName("KxConfig::parseUnknown");
  addParsers();
}

KxConfig::~KxConfig()
{
  removeParsers();
  clearSections();
  for (auto &kv : myProcessFileCBList)
    delete kv.second;
  myProcessFileCBList.clear();
}

void KxConfig::addParsers()
{
  if (!myParser.addErrorReportingHandler(CONFIG_VERSION_TAG, &myVersionParserCB) && !myIsQuiet)
    KxLog::log(KxLog::Verbose, "%sCould not add ConfigVersion parser (probably unimportant)",
               myLogPrefix.c_str());
  if (!myParser.addErrorReportingHandler("section", &mySectionParserCB) && !myIsQuiet)
    KxLog::log(KxLog::Verbose, "%sCould not add section parser (probably unimportant)",
               myLogPrefix.c_str());
  if (!myParser.addErrorReportingHandler(LIST_BEGIN_TAG, &myListBeginCB) && !myIsQuiet)
    KxLog::log(KxLog::Verbose, "%sCould not add _listBegin parser", myLogPrefix.c_str());
  if (!myParser.addErrorReportingHandler(LIST_END_TAG, &myListEndCB) && !myIsQuiet)
    KxLog::log(KxLog::Verbose, "%sCould not add _listEnd parser", myLogPrefix.c_str());
  for (KxConfigSection *section : mySections)
    for (const KxConfigArg &param : *section->getParams())
      param.addToFileParser(&myParser, &myArgumentParserCB, myLogPrefix.c_str(), myIsQuiet);
  if (!myParser.addErrorReportingHandler(nullptr, &myUnknownCB) && !myIsQuiet)
    KxLog::log(KxLog::Verbose, "%sCould not add unknown param parser (probably unimportant)",
               myLogPrefix.c_str());
}

void KxConfig::removeParsers()
{
  myParser.remHandler(&myArgumentParserCB);
  myParser.remHandler(&myVersionParserCB);
  myParser.remHandler(&mySectionParserCB);
  myParser.remHandler(&myListBeginCB);
  myParser.remHandler(&myListEndCB);
  myParser.remHandler(&myUnknownCB);
}

void KxConfig::setConfigName(const char *configName, const char *robotName)
{
  myConfigName = configName ? configName : "";
  myRobotName = robotName ? robotName : "";
  myLogPrefix.clear();
  if (!myRobotName.empty())
    myLogPrefix = myRobotName + ": ";
  myLogPrefix += "KxConfig";
  if (!myConfigName.empty())
    myLogPrefix += " (" + myConfigName + ")";
  myLogPrefix += ": ";
}

void KxConfig::setQuiet(bool isQuiet)
{
  myIsQuiet = isQuiet;
  myParser.setQuiet(isQuiet);
}

void KxConfig::setBaseDirectory(const char *baseDirectory)
{
  myBaseDirectory = (baseDirectory != nullptr) ? baseDirectory : "";
  myParser.setBaseDirectory(baseDirectory);
}

KxConfigSection *KxConfig::findSection(const char *sectionName) const
{
  if (sectionName == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxConfig::findSection() cannot find NULL section name");
    return nullptr;
  }
  for (KxConfigSection *section : mySections)
  {
    if (section == nullptr)
    {
      KxLog::log(KxLog::Normal, "KxConfig::findSection(%s) unexpected null section in config",
                 sectionName);
      continue;
    }
    if (strcasecmp(section->getName(), sectionName) == 0)
      return section;
  }
  return nullptr;
}

bool KxConfig::addSection(const char *categoryName, const char *sectionName, const char *comment,
                          const char *displayName)
{
  if (categoryName == nullptr || sectionName == nullptr || sectionName[0] == '\0')
  {
    KxLog::log(KxLog::Normal, "%sFailed to add section '%s' to category '%s'", myLogPrefix.c_str(),
               sectionName ? sectionName : "NULL", categoryName ? categoryName : "NULL");
    return false;
  }
  KxConfigSection *section = findSection(sectionName);
  if (section != nullptr && section->getCategoryName()[0] != '\0')
  {
    translateSection(section);
    KxLog::log(KxLog::Normal,
               "%sFailed to add section '%s' to category '%s', already defined in category '%s'",
               myLogPrefix.c_str(), sectionName, categoryName, section->getCategoryName());
    return false;
  }
  if (section != nullptr)
  {
    KxLog::log(KxLog::Verbose, "%sAssigning existing section '%s' to category '%s'",
               myLogPrefix.c_str(), sectionName, categoryName);
    section->setCategoryName(categoryName);
    section->setComment(comment, true);
    if (displayName != nullptr)
      section->setDisplayName(displayName);
  }
  else
  {
    KxLog::log(KxLog::Verbose, "%sMaking new section '%s' in category '%s'", myLogPrefix.c_str(),
               sectionName, categoryName);
    section = new KxConfigSection(sectionName, comment, myIsQuiet, categoryName);
    if (displayName != nullptr)
      section->setDisplayName(displayName);
    mySections.push_back(section);
  }
  translateSection(section);
  std::list<std::string> &names = myCategories[categoryName];
  if (std::find(names.begin(), names.end(), std::string(sectionName)) == names.end())
    names.push_back(sectionName);
  return true;
}

void KxConfig::indexParam(KxConfigSection *section, const KxConfigArg &arg)
{
  KxConfigArg::Type t = arg.getType();
  if (arg.getName()[0] == '\0' || t == KxConfigArg::STRING_HOLDER || t == KxConfigArg::LIST_HOLDER)
    return;
  std::vector<KxConfigSection *> &v = myParamIndex[lowerCopy(arg.getName())];
  if (std::find(v.begin(), v.end(), section) == v.end())
    v.push_back(section);
}

void KxConfig::addListChildHandlers(const KxConfigArg &arg)
{
  const std::list<KxConfigArg> *children = arg.getArgList();
  if (children == nullptr)
    return;
  for (const KxConfigArg &child : *children)
  {
    if (child.getName()[0] != '\0' &&
        !myParser.addErrorReportingHandler(child.getName(), &myArgumentParserCB) && !myIsQuiet)
      KxLog::log(KxLog::Verbose,
                 "%sCould not add parameter '%s' to file parser, probably already there.",
                 myLogPrefix.c_str(), child.getName());
    if (child.isListType())
      addListChildHandlers(child);
  }
}

bool KxConfig::addParam(const KxConfigArg &arg, const char *sectionName,
                        KxPriority::Priority priority, const char *displayHint,
                        KxConfigArg::RestartLevel restart)
{
  KxConfigSection *section = findSection(sectionName);
  KxConfigArg param(arg);
  param.replaceSpacesInName();

  if (section == nullptr)
  {
    KxLog::log(KxLog::Verbose, "KxConfigArg %s: Making new section '%s' (for param)",
               myLogPrefix.c_str(), sectionName ? sectionName : "");
    section = new KxConfigSection(sectionName, nullptr, myIsQuiet, nullptr);
    translateSection(section);
    mySections.push_back(section);
  }
  std::list<KxConfigArg> *params = section->getParams();
  if (param.getType() == KxConfigArg::SEPARATOR && !params->empty() &&
      params->back().getType() == KxConfigArg::SEPARATOR)
    return true;

  const char *name = param.getName();
  if (name[0] != '\0')
  {
    auto hit = myParamIndex.find(lowerCopy(name));
    if (hit != myParamIndex.end() && !hit->second.empty())
    {
      const std::vector<KxConfigSection *> &candidates = hit->second;
      for (KxConfigSection *other : mySections)
      {
        if (std::find(candidates.begin(), candidates.end(), other) == candidates.end())
          continue;
        KxConfigArg *match = other->findParam(name, false);
        if (match == nullptr)
          continue;
        if (strcasecmp(other->getName(), section->getName()) != 0)
        {
          KxLog::log(KxLog::Verbose,
                     "%sParameter %s (type %s) name duplicated in section %s and %s",
                     myLogPrefix.c_str(), name, KxConfigArg::toString(param.getType()),
                     other->getName(), section->getName());
          myDuplicateParams = true;
        }
        else
          KxLog::log(match->isPlaceholder() ? KxLog::Verbose : KxLog::Normal,
                     "%sParameter %s (type %s) already exists in section %s (placeholder = %i)",
                     myLogPrefix.c_str(), name, KxConfigArg::toString(param.getType()),
                     other->getName(), match->isPlaceholder() ? 1 : 0);
      }
    }
    if (!myParser.addErrorReportingHandler(name, &myArgumentParserCB) && !myIsQuiet)
      KxLog::log(KxLog::Verbose,
                 "%sCould not add parameter '%s' to file parser, probably already there.",
                 myLogPrefix.c_str(), name);
  }
  if (param.getType() == KxConfigArg::LIST)
    addListChildHandlers(param);

  section->removeHolders(name);
  params->push_back(param);
  KxConfigArg &stored = params->back();
  stored.replaceSpacesInName();

  if (myTranslator != nullptr && stored.getType() != KxConfigArg::SEPARATOR)
  {
    KxConfigSection *trSection = myTranslator->findSection(section->getName());
    if (trSection != nullptr)
    {
      KxConfigArg *trParam = trSection->findParam(stored.getName(), true);
      if (trParam != nullptr)
        stored.copyTranslation(trParam, false, stored.getName(), trParam->getName(), false);
    }
  }
  stored.setConfigPriority(priority);
  stored.setDisplayHint(displayHint);
  stored.setRestartLevel(restart);
  stored.setIgnoreBounds(myIgnoreBounds);
  indexParam(section, stored);
  return true;
}

bool KxConfig::addParamAsIs(const KxConfigArg &arg, const char *sectionName)
{
  return addParam(arg, sectionName, static_cast<KxPriority::Priority>(arg.getConfigPriority()),
                  arg.getDisplayHint(),
                  static_cast<KxConfigArg::RestartLevel>(arg.getRestartLevel()));
}

bool KxConfig::addSectionFlags(const char *sectionName, const char *flags)
{
  KxConfigSection *section = findSection(sectionName);
  if (section != nullptr)
  {
    section->addFlags(flags, myIsQuiet);
    return true;
  }
  KxLog::log(KxLog::Verbose, "%sMaking new section '%s' (flags)", myLogPrefix.c_str(),
             sectionName ? sectionName : "");
  section = new KxConfigSection(sectionName, nullptr, myIsQuiet, nullptr);
  section->addFlags(flags, myIsQuiet);
  translateSection(section);
  mySections.push_back(section);
  return true;
}

void KxConfig::setSectionComment(const char *sectionName, const char *comment)
{
  KxConfigSection *section = findSection(sectionName);
  if (section != nullptr)
    section->setComment(comment, true);
  else
  {
    KxLog::log(KxLog::Verbose, "%sMaking new section '%s' (for comment)", myLogPrefix.c_str(),
               sectionName ? sectionName : "");
    section = new KxConfigSection(sectionName, comment, myIsQuiet, nullptr);
    mySections.push_back(section);
  }
  translateSection(section);
}

void KxConfig::translateSection(KxConfigSection *section)
{
  if (section == nullptr || section->getName()[0] == '\0' || myTranslator == nullptr)
    return;
  KxConfigSection *trSection = myTranslator->findSection(section->getName());
  if (trSection == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxConfig::addSection() did not find translator section for %s",
               section->getName());
    return;
  }
  if (trSection->getComment()[0] == '\0')
  {
    section->setTranslationLookedUp(true);
    return;
  }
  section->setComment(trSection->getComment(), true);
  if (trSection->getEnglishComment()[0] != '\0')
    section->setEnglishComment(trSection->getEnglishComment());
  section->setDisplayName(trSection->getDisplayName());
  section->setTranslationLookedUp(true);
  section->setTranslated(true);
}

void KxConfig::setTranslator(KxConfig *translator)
{
  myTranslator = translator;
  if (translator != nullptr && !mySections.empty())
  {
    KxLog::log(KxLog::Normal, "%sKxConfig::setTranslator() sections already created",
               myLogPrefix.c_str());
    for (KxConfigSection *section : mySections)
      translateSection(section);
  }
}

void KxConfig::clearSections()
{
  for (KxConfigSection *section : mySections)
    delete section;
  mySections.clear();
  myParamIndex.clear();
  delete mySectionsToParse;
  mySectionsToParse = nullptr;
}

void KxConfig::clearAll()
{
  clearSections();
  for (auto &kv : myProcessFileCBList)
    delete kv.second;
  myProcessFileCBList.clear();
}

std::list<std::string> KxConfig::getCategoryNames() const
{
  std::list<std::string> names;
  for (const auto &kv : myCategories)
    names.push_back(kv.first);
  return names;
}

void KxConfig::log(bool isSummary, std::list<std::string> *sectionNameList, const char *logPrefix)
{
  std::string saved = myLogPrefix;
  if (logPrefix != nullptr && logPrefix[0] != '\0')
    myLogPrefix = logPrefix;
  KxLog::log(KxLog::Normal, "%slog", myLogPrefix.c_str());
  for (KxConfigSection *section : mySections)
  {
    if (sectionNameList != nullptr &&
        !KxUtil::listContains(section->getName(), *sectionNameList, false))
      continue;
    if (isSummary)
      KxLog::log(KxLog::Normal, "    Section %s has %i params", section->getName(),
                 static_cast<int>(section->getParams()->size()));
    else
    {
      KxLog::log(KxLog::Normal, "    Section %s:", section->getName());
      for (const KxConfigArg &param : *section->getParams())
        param.log(false, 1, myLogPrefix.c_str(), KxLog::Terse);
    }
  }
  KxLog::log(KxLog::Normal, "%send", myLogPrefix.c_str());
  myLogPrefix = saved;
}

void KxConfig::clearAllValueSet()
{
  for (KxConfigSection *section : mySections)
    for (KxConfigArg &param : *section->getParams())
      param.setValueSet(false);
}

void KxConfig::removeAllUnsetValues()
{
  for (KxConfigSection *section : mySections)
  {
    std::list<KxConfigArg> *params = section->getParams();
    for (auto it = params->begin(); it != params->end();)
    {
      KxConfigArg::Type t = it->getType();
      if (t != KxConfigArg::SEPARATOR && t != KxConfigArg::STRING_HOLDER &&
          t != KxConfigArg::LIST_HOLDER && t != KxConfigArg::DESCRIPTION_HOLDER &&
          !it->isValueSet())
      {
        KxLog::log(KxLog::Verbose, "%s:removeAllUnsetValues: Removing %s:%s", myLogPrefix.c_str(),
                   section->getName(), it->getName());
        it = params->erase(it);
      }
      else
        ++it;
    }
  }
}

void KxConfig::copy(const KxConfig *other)
{
  if (other == nullptr || other == this)
    return;
  setBaseDirectory(other->myBaseDirectory.c_str());
  myNoBlanksBetweenParams = other->myNoBlanksBetweenParams;
  myFileVersion = other->myFileVersion;
  myIgnoreBounds = other->myIgnoreBounds;
  myFailOnBadSection = other->myFailOnBadSection;
  mySection = other->mySection;
  mySectionBroken = other->mySectionBroken;
  mySectionIgnored = other->mySectionIgnored;
  myUsingSections = other->myUsingSections;
  myDuplicateParams = other->myDuplicateParams;
  myPermissionSaveUnknown = other->myPermissionSaveUnknown;
  myCategories = other->myCategories;
  clearSections();
  for (KxConfigSection *otherSection : other->mySections)
  {
    KxConfigSection *section = new KxConfigSection(nullptr, nullptr, myIsQuiet, nullptr);
    section->copy(otherSection);
    mySections.push_back(section);
    for (const KxConfigArg &param : *section->getParams())
      indexParam(section, param);
  }
  setSectionsToParse(other->mySectionsToParse);
  myParsingLowestPriority = other->myParsingLowestPriority;
  myParsingHighestPriority = other->myParsingHighestPriority;
  myRestartLevelNeeded = other->myRestartLevelNeeded;
  myCheckingForRestartLevel = other->myCheckingForRestartLevel;
  removeParsers();
  addParsers();
}

void KxConfig::addProcessFileCB(ProcessFileCB *functor, int priority)
{
  ProcessFileCBEntry *entry = new ProcessFileCBEntry;
  entry->myFunctor = functor;
  myProcessFileCBList.insert(std::make_pair(-priority, entry));
}

void KxConfig::addProcessFileCB(ProcessFileWithErrorCB *functor, int priority)
{
  ProcessFileCBEntry *entry = new ProcessFileCBEntry;
  entry->myErrorFunctor = functor;
  myProcessFileCBList.insert(std::make_pair(-priority, entry));
}

void KxConfig::remProcessFileCB(KxFunctor *functor)
{
  for (auto it = myProcessFileCBList.begin(); it != myProcessFileCBList.end();)
  {
    ProcessFileCBEntry *e = it->second;
    if (functor != nullptr && (static_cast<KxFunctor *>(e->myFunctor) == functor ||
                               static_cast<KxFunctor *>(e->myErrorFunctor) == functor))
    {
      delete e;
      it = myProcessFileCBList.erase(it);
    }
    else
      ++it;
  }
}

const char *KxConfig::processFileCBName(ProcessFileCBEntry *entry)
{
  if (entry->myFunctor != nullptr)
    return entry->myFunctor->getName();
  if (entry->myErrorFunctor != nullptr)
    return entry->myErrorFunctor->getName();
  KxLog::log(KxLog::Terse, "KxConfig: Horrible problem with process callback names");
  return "";
}

bool KxConfig::callProcessFileCallbacks(bool continueOnErrors, char *errorBuffer,
                                        size_t errorBufferLen)
{
  mySection.clear();
  clearBuffer(errorBuffer, errorBufferLen);
  KxLog::log(KxLog::Verbose, "%sProcessing file", myLogPrefix.c_str());
  bool ret = true;
  for (auto &kv : myProcessFileCBList)
  {
    ProcessFileCBEntry *entry = kv.second;
    int priority = -kv.first;
    const char *name = processFileCBName(entry);
    if (name != nullptr && name[0] != '\0')
      KxLog::log(KxLog::Verbose, "%sProcessing functor '%s' (%d)", myLogPrefix.c_str(), name,
                 priority);
    else
      KxLog::log(KxLog::Verbose, "%sProcessing unnamed functor (%d)", myLogPrefix.c_str(),
                 priority);
    bool ok;
    if (entry->myErrorFunctor != nullptr)
    {
      // once an error text is there, later callbacks get no buffer
      bool pass = !bufferHasText(errorBuffer, errorBufferLen);
      ok = entry->myErrorFunctor->invokeWithResult(pass ? errorBuffer : nullptr,
                                                   pass ? errorBufferLen : 0);
    }
    else if (entry->myFunctor != nullptr)
      ok = entry->myFunctor->invokeWithResult();
    else
    {
      KxLog::log(KxLog::Terse, "KxConfig: Horrible problem with process callbacks");
      ok = false;
    }
    if (ok)
      continue;
    ret = false;
    bool named = name != nullptr && name[0] != '\0';
    if (!continueOnErrors)
    {
      if (named)
        KxLog::log(KxLog::Normal,
                   "KxConfig: Failed, stopping because the '%s' process file callback failed",
                   name);
      else
        KxLog::log(KxLog::Normal,
                   "KxConfig: Failed, stopping because unnamed process file callback failed");
      break;
    }
    if (named)
      KxLog::log(KxLog::Normal,
                 "KxConfig: Failed but continuing, the '%s' process file callback failed", name);
    else
      KxLog::log(KxLog::Normal,
                 "KxConfig: Failed but continuing, an unnamed process file callback failed");
  }
  if (ret || continueOnErrors)
  {
    KxLog::log(KxLog::Verbose, "%sProcessing with own processFile", myLogPrefix.c_str());
    if (!processFile())
      ret = false;
  }
  KxLog::log(KxLog::Verbose, "%sDone processing file, ret is %s", myLogPrefix.c_str(),
             ret ? "true" : "false");
  return ret;
}

// ---------------------------------------------------------------------------
// reading
// ---------------------------------------------------------------------------

void KxConfig::setSectionsToParse(std::list<std::string> *sectionsToParse)
{
  std::list<std::string> *copyOfList =
      sectionsToParse ? new std::list<std::string>(*sectionsToParse) : nullptr;
  delete mySectionsToParse;
  mySectionsToParse = copyOfList;
  if (mySectionsToParse != nullptr)
  {
    std::string names;
    for (const std::string &s : *mySectionsToParse)
      names += "'" + s + "' ";
    KxLog::log(KxLog::Verbose, "Will parse section(s) %s", names.c_str());
  }
  else
    KxLog::log(KxLog::Verbose, "Will parse all sections");
}

bool KxConfig::parseFile(const char *fileName, bool continueOnErrors, bool noFileNotFoundMessage,
                         char *errorBuffer, size_t errorBufferLen,
                         std::list<std::string> *sectionsToParse, int lowestPriority,
                         int highestPriority, int *restartLevelNeeded)
{
  myFileName = fileName ? fileName : "";
  KxLog::log(KxLog::Verbose, "Starting parsing file %s (%s)", myFileName.c_str(),
             fileName ? fileName : "");
  clearBuffer(errorBuffer, errorBufferLen);
  setSectionsToParse(sectionsToParse);
  myParsingLowestPriority = lowestPriority;
  myParsingHighestPriority = highestPriority;
  myRestartLevelNeeded = KxConfigArg::NO_RESTART;
  myCheckingForRestartLevel = (restartLevelNeeded != nullptr);

  bool ret = myParser.parseFile(fileName, continueOnErrors, noFileNotFoundMessage, errorBuffer,
                                errorBufferLen);
  if (ret || continueOnErrors)
  {
    bool pass = !bufferHasText(errorBuffer, errorBufferLen);
    char scratch[1] = {'\0'};
    if (!callProcessFileCallbacks(continueOnErrors, pass ? errorBuffer : scratch,
                                  pass ? errorBufferLen : 0))
      ret = false;
  }
  if (restartLevelNeeded != nullptr)
    *restartLevelNeeded = myRestartLevelNeeded;
  delete mySectionsToParse;
  mySectionsToParse = nullptr;
  myParsingLowestPriority = KxPriority::BASIC;
  myParsingHighestPriority = KxPriority::CALIBRATION;
  myCheckingForRestartLevel = true;
  KxLog::log(KxLog::Verbose, "Done parsing file %s (ret %s)", fileName ? fileName : "",
             ret ? "true" : "false");
  return ret;
}

bool KxConfig::parseVersion(KxArgumentBuilder *arg, char *errorBuffer, size_t errorBufferLen)
{
  clearBuffer(errorBuffer, errorBufferLen);
  if (arg == nullptr || arg->getArgc() < 1)
  {
    if (errorBuffer != nullptr && errorBufferLen > 0)
      snprintf(errorBuffer, errorBufferLen, "Configuration version error (blank");
    return false;
  }
  myFileVersion = arg->getArg(0);
  KxLog::log(KxLog::Normal, "%sConfig version: %s", myLogPrefix.c_str(), myFileVersion.c_str());
  return true;
}

bool KxConfig::parseSection(KxArgumentBuilder *arg, char *errorBuffer, size_t errorBufferLen)
{
  if (myFailOnBadSection)
    clearBuffer(errorBuffer, errorBufferLen);
  std::string name = arg ? arg->getFullString() : "";
  KxConfigSection *section = findSection(name.c_str());
  if (section != nullptr)
  {
    mySection = name;
    myUsingSections = true;
    mySectionBroken = false;
    if (mySectionsToParse == nullptr ||
        KxUtil::listContains(section->getName(), *mySectionsToParse, true))
    {
      KxLog::log(KxLog::Verbose, "%sConfig switching to section '%s'", myLogPrefix.c_str(),
                 name.c_str());
      mySectionIgnored = false;
    }
    else
    {
      KxLog::log(KxLog::Verbose, "%signoring section '%s'", myLogPrefix.c_str(), name.c_str());
      mySectionIgnored = true;
    }
    return true;
  }
  if (myFailOnBadSection)
  {
    mySection.clear();
    mySectionBroken = true;
    mySectionIgnored = false;
    if (errorBuffer != nullptr && errorBufferLen > 0)
      snprintf(errorBuffer, errorBufferLen, "KxConfig: Could not find section '%s'", name.c_str());
    KxLog::log(KxLog::Terse, "%sCould not find section '%s', failing", myLogPrefix.c_str(),
               name.c_str());
    return false;
  }
  if (!mySaveUnknown || mySectionsToParse != nullptr || !myPermissionSaveUnknown)
  {
    mySection.clear();
    mySectionBroken = false;
    mySectionIgnored = true;
    KxLog::log(KxLog::Normal, "%sIgnoring unknown section '%s'", myLogPrefix.c_str(), name.c_str());
    return true;
  }
  KxLog::log(KxLog::Verbose, "%smaking new section '%s' to save unknown", myLogPrefix.c_str(),
             name.c_str());
  mySection = name;
  mySectionBroken = false;
  mySectionIgnored = false;
  section = new KxConfigSection(name.c_str(), nullptr, myIsQuiet, nullptr);
  translateSection(section);
  mySections.push_back(section);
  return true;
}

KxConfigArg *KxConfig::findListPathParam(KxConfigSection *section,
                                         const std::list<std::string> &path)
{
  if (section == nullptr || path.empty())
    return nullptr;
  return section->findListParam(path, true);
}

bool KxConfig::parseArgument(KxArgumentBuilder *arg, char *errorBuffer, size_t errorBufferLen)
{
  if (arg == nullptr)
    return false;
  const char *keyword = arg->getExtraString();
  if (mySectionBroken)
  {
    KxLog::log(KxLog::Verbose, "%sSkipping parameter %s because section broken",
               myLogPrefix.c_str(), keyword);
    if (myFailOnBadSection)
    {
      if (errorBuffer != nullptr && errorBufferLen > 0)
        snprintf(errorBuffer, errorBufferLen, "Failed because broken config section");
      return false;
    }
    return true;
  }
  if (mySectionIgnored)
    return true;
  if (myDuplicateParams && myUsingSections && mySection.empty())
  {
    if (errorBuffer != nullptr && errorBufferLen > 0)
      snprintf(errorBuffer, errorBufferLen, "%s not in section, client needs an upgrade", keyword);
    KxLog::log(KxLog::Normal, "%s%s not in a section, client needs an upgrade", myLogPrefix.c_str(),
               keyword);
    return false;
  }
  clearBuffer(errorBuffer, errorBufferLen);

  KxConfigSection *section = findSection(mySection.c_str());
  std::vector<KxConfigArg *> matches;
  if (section != nullptr)
  {
    if (myParsingListNames.empty())
    {
      for (KxConfigArg &p : *section->getParams())
        if (strcasecmp(p.getName(), keyword) == 0)
          matches.push_back(&p);
    }
    else
    {
      std::vector<KxConfigArg *> level;
      auto it = myParsingListNames.begin();
      for (KxConfigArg &p : *section->getParams())
        if (strcasecmp(p.getName(), it->c_str()) == 0)
          level.push_back(&p);
      for (++it; it != myParsingListNames.end(); ++it)
      {
        std::vector<KxConfigArg *> next;
        for (KxConfigArg *p : level)
          if (p->getArgList() != nullptr)
            for (KxConfigArg &c : *p->getArgList())
              if (strcasecmp(c.getName(), it->c_str()) == 0)
                next.push_back(&c);
        level.swap(next);
      }
      for (KxConfigArg *p : level)
        if (p->getArgList() != nullptr)
          for (KxConfigArg &c : *p->getArgList())
            if (strcasecmp(c.getName(), keyword) == 0)
              matches.push_back(&c);
    }
  }

  if (!matches.empty())
  {
    bool ret = true;
    for (KxConfigArg *p : matches)
    {
      int priority = p->getConfigPriority();
      if (priority < myParsingLowestPriority || priority > myParsingHighestPriority)
        return ret;
      bool changed = false;
      bool pass = !bufferHasText(errorBuffer, errorBufferLen);
      if (!p->parseArgument(arg, pass ? errorBuffer : nullptr, pass ? errorBufferLen : 0,
                            myLogPrefix.c_str(), myIsQuiet, &changed))
      {
        KxLog::log(KxLog::Normal, "KxConfig::parseArgument() error parsing %s",
                   arg->getFullString());
        ret = false;
      }
      if (changed && p->getRestartLevel() > myRestartLevelNeeded)
      {
        myRestartLevelNeeded = p->getRestartLevel();
        if (myCheckingForRestartLevel)
          KxLog::log(KxLog::Normal,
                     "%sParameter '%s' in section '%s' changed, bumping restart level "
                     "needed to %s (%d)",
                     myLogPrefix.c_str(), p->getName(), mySection.c_str(),
                     KxConfigArg::restartLevelToString(myRestartLevelNeeded), myRestartLevelNeeded);
      }
    }
    return ret;
  }

  KxArgumentBuilder unknown(512, '\0', false, false);
  unknown.setQuiet(myIsQuiet);
  unknown.addPlain(keyword);
  if (arg->getArgc() > 0)
    unknown.addPlain(arg->getFullString());
  return parseUnknown(&unknown, errorBuffer, errorBufferLen);
}

bool KxConfig::parseUnknown(KxArgumentBuilder *arg, char *, size_t)
{
  if (arg == nullptr || arg->getArgc() == 0)
  {
    if (!myIsQuiet)
      KxLog::log(KxLog::Verbose, "%sEmpty arg in section '%s', ignoring it", myLogPrefix.c_str(),
                 mySection.c_str());
    return true;
  }
  if (!(mySaveUnknown && mySectionsToParse == nullptr && myPermissionSaveUnknown))
  {
    KxLog::log(KxLog::Verbose, "%sUnknown '%s' in section '%s', ignoring it", myLogPrefix.c_str(),
               arg->getFullString(), mySection.c_str());
    return true;
  }
  const char *keyword = arg->getArg(0);
  std::string value;
  for (size_t i = 1; i < arg->getArgc(); ++i)
  {
    if (i > 1)
      value += ' ';
    value += arg->getArg(i);
  }
  if (arg->getArgc() < 2)
  {
    if (!myIsQuiet)
      KxLog::log(KxLog::Verbose, "%sNo arg for param '%s' in section '%s', saving it anyways",
                 myLogPrefix.c_str(), keyword, mySection.c_str());
  }
  else if (!myIsQuiet)
    KxLog::log(KxLog::Verbose, "%sUnknown '%s %s' in section '%s', saving it", myLogPrefix.c_str(),
               keyword, value.c_str(), mySection.c_str());

  KxConfigArg holder(keyword, value.c_str());
  if (!myParsingListNames.empty())
  {
    KxConfigSection *section = findSection(mySection.c_str());
    if (section == nullptr)
    {
      KxLog::log(KxLog::Normal, "%sKxConfigArg::parseUnknown() cannot find section %s",
                 myLogPrefix.c_str(), mySection.c_str());
      return false;
    }
    KxConfigArg *parent = findListPathParam(section, myParsingListNames);
    if (parent == nullptr)
    {
      if (arg->getArgc() >= 2)
        KxLog::log(KxLog::Normal,
                   "%sKxConfigArg::parseUnknown() cannot find parent param '%s' for %s",
                   myLogPrefix.c_str(), myParsingListNames.front().c_str(), keyword);
      else
        KxLog::log(KxLog::Normal,
                   "%sKxConfigArg::parseUnknown() cannot find parent param %s for %s",
                   myLogPrefix.c_str(), myParsingListNames.front().c_str(), keyword);
      return false;
    }
    parent->addArg(holder);
    return true;
  }
  addParam(holder, mySection.c_str(), KxPriority::INTERMEDIATE, nullptr, KxConfigArg::NO_RESTART);
  return true;
}

bool KxConfig::parseListBegin(KxArgumentBuilder *arg, char *errorBuffer, size_t errorBufferLen)
{
  if (arg == nullptr || arg->getArgc() == 0)
  {
    KxLog::log(KxLog::Normal, "KxConfig::parseListBegin() invalid arg input");
    return false;
  }
  if (mySectionIgnored)
    return true;
  if (mySectionBroken)
    return false;
  clearBuffer(errorBuffer, errorBufferLen);
  std::string listName = arg->getFullString();
  KxConfigSection *section = findSection(mySection.c_str());
  if (section == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxConfig::parseListBegin() cannot find section %s for list %s",
               mySection.c_str(), listName.c_str());
    return true;
  }
  KxConfigArg *parent = findListPathParam(section, myParsingListNames);
  myParsingListNames.push_back(listName);
  if (findListPathParam(section, myParsingListNames) != nullptr)
    return true;
  KxLog::log(KxLog::Verbose,
             "KxConfig::parseListBegin() cannot find param for list %s, creating LIST_HOLDER",
             listName.c_str());
  KxConfigArg holder(KxConfigArg::LIST_HOLDER, listName.c_str(), "");
  if (parent != nullptr)
    parent->addArg(holder);
  else
    addParam(holder, mySection.c_str(), KxPriority::INTERMEDIATE, nullptr, KxConfigArg::NO_RESTART);
  return true;
}

bool KxConfig::parseListEnd(KxArgumentBuilder *arg, char *, size_t)
{
  if (arg == nullptr || arg->getArgc() == 0)
  {
    KxLog::log(KxLog::Normal, "KxConfig::parseListBegin() invalid arg input");
    return false;
  }
  if (mySectionIgnored)
    return true;
  if (mySectionBroken)
    return false;
  std::string listName = arg->getFullString();
  if (myParsingListNames.empty() ||
      strcasecmp(myParsingListNames.back().c_str(), listName.c_str()) != 0)
  {
    KxLog::log(KxLog::Normal, "KxConfig::parseListEnd() found end of different list %s",
               listName.c_str());
    return false;
  }
  KxConfigSection *section = findSection(mySection.c_str());
  KxConfigArg *param = findListPathParam(section, myParsingListNames);
  if (param != nullptr)
  {
    param->setValueSet(true);
    KxLog::log(KxLog::Verbose, "KxConfig::parseListEnd() trying to remove param %s",
               listName.c_str());
    if (param->getType() == KxConfigArg::LIST_HOLDER && !param->hasArgs())
    {
      std::string name = param->getName();
      if (!section->removeHolders(name.c_str()))
      {
        myParsingListNames.pop_back();
        KxConfigArg *parent = findListPathParam(section, myParsingListNames);
        if (parent != nullptr)
        {
          KxLog::log(KxLog::Verbose,
                     "KxConfig::parseListEnd() trying to remove %s from parent param %s",
                     name.c_str(), parent->getName());
          parent->removeArg(*param);
        }
        return true;
      }
    }
  }
  myParsingListNames.pop_back();
  return true;
}

// ---------------------------------------------------------------------------
// writing
// ---------------------------------------------------------------------------

void KxConfig::writeSection(KxConfigSection *section, FILE *file,
                            std::set<std::string> *alreadyWritten, bool writeExtras,
                            int lowestPriority, int highestPriority)
{
  alreadyWritten->clear();
  if (section->getName()[0] != '\0')
  {
    std::string line =
        std::string("Section ") + KxConfigArg::escapeCommentChars(section->getName()) + "\n";
    fputs(line.c_str(), file);
  }
  char line[1024];
  line[0] = '\0';
  if (writeExtras)
  {
    if (section->getComment()[0] != '\0')
    {
      snprintf(line, sizeof(line), ";");
      KxConfigArg::writeMultiLineComment(section->getComment(), file, line, sizeof(line), ";%s");
    }
    std::string flags =
        std::string(";SectionFlags for ") + section->getName() + ": " + section->getFlags() + "\n";
    fputs(flags.c_str(), file);
  }
  for (const KxConfigArg &param : *section->getParams())
  {
    if (param.getType() == KxConfigArg::SEPARATOR)
      continue;
    if (param.getType() != KxConfigArg::DESCRIPTION_HOLDER)
    {
      if (alreadyWritten->count(param.getName()) > 0)
        continue;
      alreadyWritten->insert(param.getName());
    }
    if (param.getConfigPriority() < lowestPriority || param.getConfigPriority() > highestPriority)
      continue;
    param.writeArguments(file, line, sizeof(line), 25, writeExtras, myLogPrefix.c_str(), 0);
    if (!myNoBlanksBetweenParams)
      fputs("\n", file);
  }
}

bool KxConfig::writeContents(FILE *file, std::set<std::string> *alreadyWritten, bool writeExtras,
                             std::list<std::string> *sectionsToWrite, int lowestPriority,
                             int highestPriority, bool writeEmptySections)
{
  std::set<std::string> ownSet;
  if (alreadyWritten == nullptr)
    alreadyWritten = &ownSet;
  fprintf(file, "%s %s\n", CONFIG_VERSION_TAG, CURRENT_CONFIG_VERSION);
  if (sectionsToWrite == nullptr)
  {
    KxConfigSection *unnamed = findSection("");
    if (unnamed != nullptr)
      writeSection(unnamed, file, alreadyWritten, writeExtras, lowestPriority, highestPriority);
  }
  bool first = true;
  for (KxConfigSection *section : mySections)
  {
    if (section->getName()[0] == '\0')
      continue;
    if (sectionsToWrite != nullptr &&
        !KxUtil::listContains(section->getName(), *sectionsToWrite, true))
      continue;
    if (!writeEmptySections && section->getParams()->empty())
      continue;
    if (!first)
      fputs("\n", file);
    first = false;
    writeSection(section, file, alreadyWritten, writeExtras, lowestPriority, highestPriority);
  }
  return true;
}

bool KxConfig::writeFile(const char *fileName, bool append, std::set<std::string> *alreadyWritten,
                         bool writeExtras, std::list<std::string> *sectionsToWrite,
                         int lowestPriority, int highestPriority, bool writeEmptySections)
{
  const char *name = fileName ? fileName : "";
  std::string path =
      (name[0] == '/' || name[0] == '\\') ? std::string(name) : myBaseDirectory + name;
  if (path.empty())
  {
    KxLog::log(KxLog::Terse, "%sCannot open file '%s' for writing", myLogPrefix.c_str(),
               path.c_str());
    return false;
  }

  KxAtomicFile file(path);
  file.setAppend(append);
  myWriteReason.clear();
  if (!file.open())
  {
    KxLog::log(KxLog::Terse, "%sCannot open file '%s' for writing", myLogPrefix.c_str(),
               path.c_str());
    myWriteReason = file.getReason();
    return false;
  }
  KxLog::log(KxLog::Normal, "%sOpened file '%s' for writing", myLogPrefix.c_str(), path.c_str());
  writeContents(file.getFile(), alreadyWritten, writeExtras, sectionsToWrite, lowestPriority,
                highestPriority, writeEmptySections);
  if (!file.commit())
  {
    KxLog::log(KxLog::Terse, "%sError closing file '%s' after writing", myLogPrefix.c_str(),
               path.c_str());
    myWriteReason = file.getReason();
    return false;
  }
  KxLog::log(KxLog::Normal, "%sClosed file '%s' after writing", myLogPrefix.c_str(), path.c_str());
  return true;
}

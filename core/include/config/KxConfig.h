#ifndef KXCONFIG_H
#define KXCONFIG_H

#include "base/KxFunctor.h"
#include "base/KxPriority.h"
#include "config/KxConfigArg.h"
#include "config/KxConfigInterface.h"
#include "config/KxConfigSection.h"
#include "config/KxFileParser.h"
#include "config/KxHasFileName.h"

#include <cstddef>
#include <cstdio>
#include <list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class KxArgumentBuilder;

/// A named configuration: ordered sections of typed parameters, their
/// categories, the state for reading and writing the configuration text file
/// and callbacks run after every read. Not locked: one thread at a time.
class KxConfig : public KxHasFileName, public KxConfigInterface
{
public:
  static const char *CONFIG_VERSION_TAG;     ///< "ConfigVersion"
  static const char *CURRENT_CONFIG_VERSION; ///< "2.0"
  static const char *LIST_BEGIN_TAG;         ///< "_beginList"
  static const char *LIST_END_TAG;           ///< "_endList"
  static const char *CATEGORY_ROBOT_INTERFACE;
  static const char *CATEGORY_ROBOT_OPERATION;
  static const char *CATEGORY_ROBOT_PHYSICAL;
  static const char *CATEGORY_DOMINOR;
  static const char *CATEGORY_SECURITY;
  static const char *CATEGORY_DEBUG;

  typedef KxRetFunctor<bool> ProcessFileCB;
  typedef KxRetFunctor2<bool, char *, size_t> ProcessFileWithErrorCB;

  KxConfig(const char *baseDirectory = nullptr, bool noBlanksBetweenParams = false,
           bool ignoreBounds = false, bool failOnBadSection = false, bool saveUnknown = false);
  ~KxConfig() override;
  KxConfig(const KxConfig &) = delete;
  KxConfig &operator=(const KxConfig &) = delete;

  // KxHasFileName
  const char *getFileName() const override { return myFileName.c_str(); }

  // further virtual operations
  virtual void copy(const KxConfig *other);
  virtual void setTranslator(KxConfig *translator);
  virtual KxConfig *getTranslator() const { return myTranslator; }
  virtual bool processFile() { return true; }

  // KxConfigInterface
  bool addSection(const char *categoryName, const char *sectionName, const char *comment,
                  const char *displayName = nullptr) override;
  bool addParam(const KxConfigArg &arg, const char *sectionName = "",
                KxPriority::Priority priority = KxPriority::INTERMEDIATE,
                const char *displayHint = nullptr,
                KxConfigArg::RestartLevel restart = KxConfigArg::NO_RESTART) override;
  bool addParamAsIs(const KxConfigArg &arg, const char *sectionName = "") override;
  void clearSections() override;
  void setSectionComment(const char *sectionName, const char *comment) override;
  bool addSectionFlags(const char *sectionName, const char *flags) override;
  void log(bool isSummary = true, std::list<std::string> *sectionNameList = nullptr,
           const char *logPrefix = "") override;
  void setConfigName(const char *configName, const char *robotName = nullptr) override;
  void setQuiet(bool isQuiet) override;
  std::list<KxConfigSection *> *getSections() override { return &mySections; }
  KxConfigSection *findSection(const char *sectionName) const override;
  bool parseArgument(KxArgumentBuilder *arg, char *errorBuffer, size_t errorBufferLen) override;
  bool parseSection(KxArgumentBuilder *arg, char *errorBuffer, size_t errorBufferLen) override;
  void clearAllValueSet() override;
  void removeAllUnsetValues() override;

  void setBaseDirectory(const char *baseDirectory);
  const char *getBaseDirectory() const { return myBaseDirectory.c_str(); }
  void setSaveUnknown(bool saveUnknown) { mySaveUnknown = saveUnknown; }
  void clearAll();
  std::list<std::string> getCategoryNames() const;
  const std::map<std::string, std::list<std::string>> &getCategories() const
  {
    return myCategories;
  }

  void addProcessFileCB(ProcessFileCB *functor, int priority = 0);
  void addProcessFileCB(ProcessFileWithErrorCB *functor, int priority = 0);
  void remProcessFileCB(KxFunctor *functor);
  bool callProcessFileCallbacks(bool continueOnErrors, char *errorBuffer = nullptr,
                                size_t errorBufferLen = 0);

  bool parseFile(const char *fileName, bool continueOnErrors = false,
                 bool noFileNotFoundMessage = false, char *errorBuffer = nullptr,
                 size_t errorBufferLen = 0, std::list<std::string> *sectionsToParse = nullptr,
                 int lowestPriority = KxPriority::BASIC,
                 int highestPriority = KxPriority::CALIBRATION, int *restartLevelNeeded = nullptr);
  /// Writes a temporary file beside the target and renames it over the target;
  /// a failed write leaves the old file as it was.
  bool writeFile(const char *fileName, bool append = false,
                 std::set<std::string> *alreadyWritten = nullptr, bool writeExtras = false,
                 std::list<std::string> *sectionsToWrite = nullptr,
                 int lowestPriority = KxPriority::BASIC,
                 int highestPriority = KxPriority::CALIBRATION, bool writeEmptySections = false);
  /// Why the last writeFile failed, in the system's words ("No space left
  /// on device"); empty after a write that succeeded or gave no reason.
  const std::string &getWriteReason() const { return myWriteReason; }
  void setSectionsToParse(std::list<std::string> *sectionsToParse);

  bool parseVersion(KxArgumentBuilder *arg, char *errorBuffer, size_t errorBufferLen);
  bool parseListBegin(KxArgumentBuilder *arg, char *errorBuffer, size_t errorBufferLen);
  bool parseListEnd(KxArgumentBuilder *arg, char *errorBuffer, size_t errorBufferLen);
  bool parseUnknown(KxArgumentBuilder *arg, char *errorBuffer, size_t errorBufferLen);

  const char *getFileVersion() const { return myFileVersion.c_str(); }
  const char *getLogPrefix() const { return myLogPrefix.c_str(); }
  const char *getConfigName() const { return myConfigName.c_str(); }
  const char *getRobotName() const { return myRobotName.c_str(); }
  bool isQuiet() const { return myIsQuiet; }
  bool getSaveUnknown() const { return mySaveUnknown; }
  bool hasDuplicateNames() const { return myDuplicateParams; }
  const char *getCurrentSection() const { return mySection.c_str(); }
  KxFileParser *getFileParser() { return &myParser; }

protected:
  struct ProcessFileCBEntry
  {
    ProcessFileCB *myFunctor = nullptr;
    ProcessFileWithErrorCB *myErrorFunctor = nullptr;
  };

  void addParsers();
  void removeParsers();
  void addListChildHandlers(const KxConfigArg &arg);
  void translateSection(KxConfigSection *section);
  void writeSection(KxConfigSection *section, FILE *file, std::set<std::string> *alreadyWritten,
                    bool writeExtras, int lowestPriority, int highestPriority);
  bool writeContents(FILE *file, std::set<std::string> *alreadyWritten, bool writeExtras,
                     std::list<std::string> *sectionsToWrite, int lowestPriority,
                     int highestPriority, bool writeEmptySections);
  KxConfigArg *findListPathParam(KxConfigSection *section, const std::list<std::string> &path);
  void indexParam(KxConfigSection *section, const KxConfigArg &arg);
  const char *processFileCBName(ProcessFileCBEntry *entry);

  std::string myWriteReason;
  std::string myRobotName;
  std::string myConfigName;
  std::string myLogPrefix;
  std::multimap<int, ProcessFileCBEntry *> myProcessFileCBList;
  bool myNoBlanksBetweenParams;
  std::string myFileVersion;
  KxConfig *myTranslator = nullptr;
  std::string mySection;
  std::list<std::string> *mySectionsToParse = nullptr;
  int myParsingLowestPriority = KxPriority::BASIC;
  int myParsingHighestPriority = KxPriority::CALIBRATION;
  int myRestartLevelNeeded = KxConfigArg::NO_RESTART;
  bool myCheckingForRestartLevel = true;
  bool mySectionBroken = false;
  bool mySectionIgnored = false;
  bool myUsingSections = false;
  std::list<std::string> myParsingListNames;
  std::string myFileName;
  std::string myBaseDirectory;
  KxFileParser myParser;
  bool myIgnoreBounds;
  bool myFailOnBadSection;
  bool myDuplicateParams = false;
  bool mySaveUnknown;
  bool myIsQuiet = false;
  bool myPermissionSaveUnknown;
  std::map<std::string, std::list<std::string>> myCategories;
  std::list<KxConfigSection *> mySections;
  /// Lower-case parameter name -> sections that may hold a declared parameter
  /// of that name; each hit is checked against the section, so stale entries
  /// only cost a lookup.
  std::unordered_map<std::string, std::vector<KxConfigSection *>> myParamIndex;

  KxRetFunctor3C<bool, KxConfig, KxArgumentBuilder *, char *, size_t> myArgumentParserCB;
  KxRetFunctor3C<bool, KxConfig, KxArgumentBuilder *, char *, size_t> myVersionParserCB;
  KxRetFunctor3C<bool, KxConfig, KxArgumentBuilder *, char *, size_t> mySectionParserCB;
  KxRetFunctor3C<bool, KxConfig, KxArgumentBuilder *, char *, size_t> myListBeginCB;
  KxRetFunctor3C<bool, KxConfig, KxArgumentBuilder *, char *, size_t> myListEndCB;
  KxRetFunctor3C<bool, KxConfig, KxArgumentBuilder *, char *, size_t> myUnknownCB;
};

#endif

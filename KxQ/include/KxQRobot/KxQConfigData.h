#ifndef KXQCONFIGDATA_H
#define KXQCONFIGDATA_H

#include "KxQRobot/KxQAbstractConfigArgData.h"

#include "config/KxConfigInterface.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <string>

class KxConfig;
class KxQConfigFileReaderThread;
class KxQConfigFileWriterThread;

/// The configuration of one robot or of one configuration file as the
/// editors see it: categories, sections and parameters with the operations
/// of the configuration windows (save, save to and load from a file, reset)
/// and the core configuration interface, so core code can fill or read it.
/// Files are read and written on worker threads of its own, on a snapshot;
/// the outcome comes back as a signal. Saving to its own target, resetting
/// and the first filling are the subclasses' work.
class KxQConfigData : public KxQAbstractConfigArgData, public KxConfigInterface
{
  Q_OBJECT

public:
  enum Action
  {
    ACTION_SAVE = 0,
    ACTION_RESET_TO_DEFAULT = 1,
    ACTION_COUNT = 2
  };

  /// The kind of object a parameter refers to (the parameter model's special
  /// argument types); only map items and macros are asked about.
  enum ReferenceArgType
  {
    REFERENCE_NONE = 0,
    REFERENCE_CHILD_OBJECT = 1,
    REFERENCE_MAP_ITEM = 2,
    REFERENCE_MACRO = 3,
    REFERENCE_ROUTE = 5
  };

  enum SignalCode
  {
    SAVE_TO_FILE_COMPLETE_CODE = 78459,
    LOAD_FROM_FILE_COMPLETE_CODE = 78460,
    SECTION_FLAGS_CODE = 84325
  };

  explicit KxQConfigData(int robotId);
  ~KxQConfigData() override;

  // Data subject
  void setInitialized(bool value) override;
  void destroyLater() override;
  /// A lock of its own: a file action holds it throughout, which must not
  /// stall every other data subject.
  QMutex *mutex() override;

  virtual KxQConfigData *clone();
  virtual void startInit();
  virtual bool isActionAvailable(int action);
  virtual bool isModelEmpty();
  virtual bool isSaveInProgress(bool isAlreadyLocked = false);
  virtual bool save();
  virtual bool saveToFile(const QString &fileName, const QStringList *sections, int firstPriority,
                          int lastPriority);
  virtual bool saveToFile(const QString &fileName);
  virtual bool loadFromFile(const QString &fileName, const QStringList *sections, int firstPriority,
                            int lastPriority);
  virtual bool loadFromFile(const QString &fileName);
  /// Posts the configuration's content into this data (any thread); false
  /// when it has no section.
  virtual bool copyFromConfig(KxConfig *config, bool clearFirst);
  /// Adds this data's sections and parameters to the configuration; the
  /// number of categories.
  virtual int copyToConfig(KxConfig *config, bool clearFirst);
  virtual bool resetToDefault(const QString &sectionName);
  virtual bool resetToCurrent();
  virtual bool isSectionEditable(const QString &sectionName);
  /// isSectionEditable of each name, answered with one walk of the model
  /// in place of one search per name.
  virtual QHash<QString, bool> areSectionsEditable(const QStringList &sectionNames);
  virtual bool hasEditableSection();
  /// The value index of parameter "Map" of section "Files".
  virtual QModelIndex mapFileIndex();
  virtual void setCanRequestDefaults(bool isCanRequest);
  virtual bool canRequestDefaults();
  virtual QString categoryNameForIndex(const QModelIndex &index);
  virtual QString sectionNameForIndex(const QModelIndex &index);
  virtual QStringList categoryNames();
  virtual QModelIndexList sectionIndexes(const QString &categoryName);
  /// The section names of a category; of every category for an empty name.
  virtual QStringList sectionNames(const QString &categoryName);
  virtual bool hasParamInPriorityRange(const QString &sectionName, int firstPriority,
                                       int lastPriority);
  virtual bool isObjectReferenced(const QString &targetName, int referenceType);
  virtual void setEditable(bool isEditable);
  virtual void postSectionFlags(const QString &sectionName, const QString &flags);

  bool setSectionFlags(const QString &sectionName, const QString &flags);
  /// "<Unknown>" for an empty name; the display name, else the name.
  QString sectionDisplayNameOf(const QString &sectionName);
  /// The name of the section shown as displayName; null for an empty name
  /// or "<Unknown>", empty when there is none.
  QString sectionNameOf(const QString &displayName);

  // KxConfigInterface
  using KxQAbstractConfigArgData::addSection;
  using KxQAbstractConfigArgData::log;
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
  std::list<KxConfigSection *> *getSections() override;
  /// A new section built from the model; the caller owns it.
  KxConfigSection *findSection(const char *sectionName) const override;
  bool parseArgument(KxArgumentBuilder *arg, char *errorBuffer, size_t errorBufferLen) override;
  bool parseSection(KxArgumentBuilder *arg, char *errorBuffer, size_t errorBufferLen) override;
  void clearAllValueSet() override;
  void removeAllUnsetValues() override;

  /// The prefix of this data's log lines.
  QString logPrefix() const;

signals:
  void configChanged();
  /// A download from the robot is about to replace the values; emitted on
  /// this data's thread before the request goes out.
  void aboutToDownload();
  void aboutToSave();
  void saveSuccess();
  void saveFailure(QString paramName, QString extraInfo);
  void aboutToSaveToFile(QString fileName);
  void saveToFileComplete(bool isSuccess, QString extraInfo);
  void aboutToLoadFromFile(QString fileName);
  void loadFromFileComplete(bool isSuccess, QString extraInfo);
  void aboutToResetToDefault();
  void resetToDefaultComplete(bool isSuccess, QString extraInfo);

protected:
  void customEvent(QEvent *event) override;

  bool myIsActionAvailable[ACTION_COUNT];
  bool myIsInitStarted;
  bool myIsSaveRequested;
  int mySavesInProgress;

private:
  friend class KxQConfigFileHelperThread;
  friend class KxQConfigFileReaderThread;

  /// The sections of a load that this data lets the user edit.
  QStringList editableSections(const QStringList &sections);

  QMutex myMutex;
  KxQConfigFileReaderThread *myReaderThread;
  KxQConfigFileWriterThread *myWriterThread;
  std::string myRobotName;
  std::string myConfigName;
  std::string myLogPrefix;
};

#endif // KXQCONFIGDATA_H

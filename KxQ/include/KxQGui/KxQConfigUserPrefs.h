#ifndef KXQCONFIGUSERPREFS_H
#define KXQCONFIGUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"

#include "base/KxPriority.h"

#include <QMap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

class QSettings;

/// What the configuration editors remember between runs: the chosen
/// category and sections, the last file path, a dialog's geometry and last
/// priority, section and parameter, the sections chosen for loading and
/// saving, and the check and expansion state of the store dialogs per mode
/// and file type.
class KxQConfigUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  enum StoreConfigMode
  {
    STORE_SAVE = 0,
    STORE_LOAD = 1,
    STORE_MODE_COUNT = 2
  };
  enum ConfigFileType
  {
    FILE_GENERAL = 0,
    FILE_ROBOT_MODEL = 1,
    FILE_CALIBRATION = 2,
    FILE_TYPE_COUNT = 3
  };
  enum CategoryState
  {
    CATEGORY_UNCHECKED = 0,
    CATEGORY_PARTLY_CHECKED = 1,
    CATEGORY_CHECKED = 2
  };

  KxQConfigUserPrefs(const QString &settingsGroup, bool readState = true, QObject *parent = nullptr,
                     const char *name = nullptr);
  ~KxQConfigUserPrefs() override;

  static int minPriorityOfFileType(ConfigFileType fileType);
  static int maxPriorityOfFileType(ConfigFileType fileType);

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  /// The group given, "/ConfigData" when none was.
  QString settingsGroup() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual QString getCategory();
  virtual bool isExtraPrioritySelected(const QString &category);
  virtual QString getSection();
  virtual QString getSection(const QString &category);
  virtual QString getPathName();
  virtual bool isShowLoadFileComplete();
  virtual bool isShowResetComplete();
  /// Always true: the editors restore what they stored.
  virtual bool isRestoreDialogSettings();
  virtual bool isSaveDialogSettings();
  virtual int getWidth();
  virtual int getHeight();
  virtual int getX();
  virtual int getY();
  virtual KxPriority::Priority getPriority();
  virtual QString getParameter();
  virtual QStringList getCategories(const QString &settingsKey);
  virtual QStringList getSections(const QString &settingsKey);
  virtual int getCategoryState(StoreConfigMode mode, ConfigFileType fileType,
                               const QString &categoryName);
  virtual bool isCategoryExpanded(StoreConfigMode mode, ConfigFileType fileType,
                                  const QString &categoryName);
  virtual bool isSectionSelected(StoreConfigMode mode, ConfigFileType fileType,
                                 const QString &sectionName);
  virtual ConfigFileType getCurrentFileType(StoreConfigMode mode);
  virtual QStringList getCurrentSections(StoreConfigMode mode);
  virtual QSize getDialogDimensions(StoreConfigMode mode);
  virtual QPoint getDialogPosition(StoreConfigMode mode);

public slots:
  virtual void setCategory(const QString &cat);
  virtual void setExtraPrioritySelected(const QString &category, bool b);
  virtual void setSection(const QString &section);
  virtual void setSection(const QString &category, const QString &section);
  virtual void setPathName(const QString &pathName);
  virtual void setShowLoadFileComplete(bool isShow);
  virtual void setShowResetComplete(bool isShow);
  virtual void setRestoreDialogSettings(bool isRestore);
  virtual void setSaveDialogSettings(bool isSave);
  virtual void setWidth(int w);
  virtual void setHeight(int h);
  virtual void setX(int x);
  virtual void setY(int y);
  virtual void setPriority(KxPriority::Priority priority);
  virtual void setParameter(const QString &param);
  virtual void setCategoryState(StoreConfigMode mode, ConfigFileType fileType,
                                const QString &categoryName, CategoryState state);
  virtual void setCategoryExpanded(StoreConfigMode mode, ConfigFileType fileType,
                                   const QString &categoryName, bool isExpanded);
  virtual void setSectionSelected(StoreConfigMode mode, ConfigFileType fileType,
                                  const QString &sectionName, bool isSelected);
  virtual void setCurrentFileType(StoreConfigMode mode, ConfigFileType fileType);
  virtual void setCurrentSections(StoreConfigMode mode, const QStringList &sections);
  virtual void setDialogDimensions(StoreConfigMode mode, const QSize &size);
  virtual void setDialogPosition(StoreConfigMode mode, const QPoint &pos);
  virtual void setCategories(const QString &settingsKey, const QStringList &categories);
  virtual void setSections(const QString &settingsKey, const QStringList &sections);

private:
  struct FileTypeRecord
  {
    QMap<QString, int> categoryState;
    QMap<QString, bool> categoryExpanded;
    QMap<QString, bool> sectionSelected;
  };
  struct StoreRecord
  {
    FileTypeRecord fileTypes[FILE_TYPE_COUNT];
    ConfigFileType currentFileType = FILE_GENERAL;
    QStringList currentSections;
    QSize dialogSize = QSize(480, 600);
    QPoint dialogPosition = QPoint(0, 0);
  };

  static bool isValidMode(int mode);
  static bool isValidFileType(int fileType);

  QString mySettingsGroup;
  QString myCategory;
  QMap<QString, bool> myExtraPriority;
  QMap<QString, QString> mySectionByCategory;
  QString myPathName;
  bool myIsShowLoadFileComplete;
  bool myIsShowResetComplete;
  bool myIsRestoreDialogSettings;
  bool myIsSaveDialogSettings;
  int myWidth;
  int myHeight;
  int myX;
  int myY;
  QString mySection;
  KxPriority::Priority myPriority;
  QString myParameter;
  QMap<QString, QStringList> myCategories;
  QMap<QString, QStringList> mySections;
  StoreRecord myStore[STORE_MODE_COUNT];
};

#endif // KXQCONFIGUSERPREFS_H

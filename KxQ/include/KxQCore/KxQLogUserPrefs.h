#ifndef KXQLOGUSERPREFS_H
#define KXQLOGUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"

#include "base/KxLog.h"

/// Where and how the core log writes (group "/Logging").
class KxQLogUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  explicit KxQLogUserPrefs(bool isRead = true, QObject *parent = nullptr,
                           const char *name = nullptr);
  ~KxQLogUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;

  virtual bool isLogInit();
  virtual KxLog::LogType getType();
  virtual KxLog::LogLevel getLevel();
  virtual QString getFileName();
  virtual bool isAutoRotateLogFiles();
  virtual QString getAltFileName();
  virtual bool isAppendDateTime();
  virtual int getDaysToSaveAppended();
  virtual bool isSaveBackup();
  virtual bool isTimestamp();
  virtual bool isIncludeGui();
  virtual bool isTraceCommands();

  int getMaxFileSize();
  int getTotalMaxSize();
  int getMaxFileCount();

public slots:
  virtual void setType(int type);
  virtual void setLevel(int level);
  virtual void setFileName(const QString &fileName);
  virtual void setAutoRotateLogFiles(bool isRotate, int maxFileSize = 10, int totalMaxSize = 40,
                                     int maxFileCount = 6);
  virtual void setAltFileName(const QString &fileName);
  virtual void setAppendDateTime(bool isAppend);
  virtual void setDaysToSaveAppended(int days);
  virtual void setSaveBackup(bool isSave);
  virtual void setTimestamp(bool isTimestamp);
  virtual void setIncludeGui(bool isInclude);
  virtual void setTraceCommands(bool isTrace);
  virtual void setLogInit(bool isInit);

protected:
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

private:
  int myType;
  int myLevel;
  QString myFileName;
  QString myAltFileName;
  bool myIsAppendDateTime;
  int myDaysToSaveAppended;
  bool myIsSaveBackup;
  bool myIsTimestamp;
  bool myIsIncludeGui;
  bool myIsTraceCommands;
  bool myIsAutoRotate;
  int myMaxFileSize;
  int myTotalMaxSize;
  int myMaxFileCount;
  bool myIsLogInit;
};

#endif // KXQLOGUSERPREFS_H

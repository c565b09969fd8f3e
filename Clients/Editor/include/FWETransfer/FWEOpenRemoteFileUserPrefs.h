#ifndef FWEOPENREMOTEFILEUSERPREFS_H
#define FWEOPENREMOTEFILEUSERPREFS_H

#include "FWECore/FWEFileFormats.h"
#include "KxQCore/KxQUserPrefs.h"

#include <QString>

/// What was last chosen to open from one robot: per target whether it was
/// checked, whether its pinned first entry was chosen, and which file.
class FWEOpenRemoteFileUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  FWEOpenRemoteFileUserPrefs(const QString &settingsGroup, bool isRead = true,
                             QObject *parent = nullptr);
  ~FWEOpenRemoteFileUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;

  virtual bool isTargetSelected(int target);
  virtual bool isSpecialSelected(int target);
  virtual QString targetFileName(int target);
  virtual int currentTarget();

public slots:
  virtual void setTargetSelected(int target, bool isSelected);
  virtual void setSpecialSelected(int target, bool isSelected);
  virtual void setTargetFileName(int target, const QString &fileName);
  virtual void setCurrentTarget(int target);

protected:
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

private:
  static bool isValidTarget(int target);

  QString myGroup;
  bool myIsTargetSelected[FWEFileFormats::TARGET_COUNT];
  bool myIsSpecialSelected[FWEFileFormats::TARGET_COUNT];
  QString myTargetFileNames[FWEFileFormats::TARGET_COUNT];
  int myCurrentTarget = -1;
};

#endif // FWEOPENREMOTEFILEUSERPREFS_H

#ifndef FWEMAPINSERTVIEWPREFS_H
#define FWEMAPINSERTVIEWPREFS_H

#include "KxQMap/KxQMapViewUserPrefs.h"

#include <QStringList>

/// What of an inserted map is shown in the preview and merged: item types,
/// scan types, user types and the removal of overlapping objects. A basic
/// object answers every insert question with a fixed answer.
class FWEMapInsertViewPrefs : public KxQMapViewUserPrefs
{
  Q_OBJECT

public:
  FWEMapInsertViewPrefs(bool isBasicInsert, const QString &settingsGroup, bool isRead,
                        QObject *parent = nullptr, const char *name = nullptr);
  ~FWEMapInsertViewPrefs() override;

  bool isBasicInsert() const { return myIsBasicInsert; }
  QStringList scanTypes() const { return myScanTypes; }
  QString currentScanType() const { return myCurrentScanType; }

  virtual bool isIncludeUserTypes();
  virtual bool isRemoveOverlapping();
  virtual void setIncludeUserTypes(bool isInclude);
  virtual void setRemoveOverlapping(bool isRemove);
  virtual void setScanTypes(const QStringList &scanTypes);
  virtual void clearScanTypes();

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  bool isShowScanType(const QString &scanType) override;
  bool isShowPoints() override;
  bool isShowLines() override;
  bool isShowMapItem(const QString &type, KxQMapPrototypeMgr *mgr = nullptr) override;

protected:
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

private:
  bool storedScanFlag(const QString &scanType);

  bool myIsBasicInsert;
  bool myIsIncludeUserTypes;
  bool myIsRemoveOverlapping;
  QStringList myScanTypes;
  QString myCurrentScanType;
  QString myGivenGroup;
};

#endif // FWEMAPINSERTVIEWPREFS_H

#ifndef FWEEDITFLEETWINDOWUSERPREFS_H
#define FWEEDITFLEETWINDOWUSERPREFS_H

#include "FWECore/FWEBaseMapWindowUserPrefs.h"

class KxQMapPrototypeMgr;

/// The fleet window's preferences ("/Fleet"): its base's, and whether the
/// robots' extra items and their labels are drawn.
class FWEEditFleetWindowUserPrefs : public FWEBaseMapWindowUserPrefs
{
  Q_OBJECT

public:
  FWEEditFleetWindowUserPrefs(const QString &settingsGroup, bool read, QObject *parent = nullptr,
                              const char *name = nullptr);
  ~FWEEditFleetWindowUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;
  bool isShowMapItem(const QString &type, KxQMapPrototypeMgr *mgr = nullptr) override;
  // Read by name where the fleet's class is not known (the Map menu).
  Q_INVOKABLE bool isShowRobotLabels() override;

  Q_INVOKABLE virtual bool isShowRobotItems();
  /// A robot's own extra item type (layers 22 to 190 but the robot's 50).
  virtual bool isRobotItemType(const QString &itemType, KxQMapPrototypeMgr *prototypeMgr);

public slots:
  void setShowMapItem(const QString &type, bool isVisible,
                      KxQMapPrototypeMgr *mgr = nullptr) override;
  virtual void setShowRobotItems(bool isShow);
  virtual void setShowRobotLabels(bool isShow);

private:
  bool myIsShowRobotItems;
  bool myIsShowRobotLabels;
};

#endif // FWEEDITFLEETWINDOWUSERPREFS_H

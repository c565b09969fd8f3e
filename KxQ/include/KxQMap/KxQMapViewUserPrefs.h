#ifndef KXQMAPVIEWUSERPREFS_H
#define KXQMAPVIEWUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"

#include <QString>
#include <QStringList>

class KxQMapPrototypeMgr;

/// How a map view shows a map: following and turning with the robot, the
/// user's rotation, zoom limits, grid, reference lines, render flags and
/// which layers, object types and scan types are shown.
class KxQMapViewUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  /// An empty group becomes "/MapViewPrefs"; with isReadAndSave the state is
  /// read at once and saved when the application quits.
  KxQMapViewUserPrefs(const QString &settingsGroup, bool isReadAndSave, QObject *parent = nullptr,
                      const char *name = nullptr);
  ~KxQMapViewUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual bool isCenterRobot();
  virtual bool isShowGrid();
  virtual bool isShowOrigin();
  /// False for a null name; true when no flag is stored.
  virtual bool isShowScanType(const QString &scanType);
  virtual bool isShowPoints();
  virtual bool isShowLines();
  virtual bool isShowGoalNameOverride();
  virtual bool isShowMapLayer(int layerId);
  /// The type's visibility class decides first (AlwaysOn, AlwaysOff), then
  /// the stored flag, then DefaultOn / DefaultOff.
  virtual bool isShowMapItem(const QString &type, KxQMapPrototypeMgr *mgr = nullptr);
  virtual bool isDirectional();
  virtual double userDegreesRotated();
  virtual double directionalDegreesRotated();
  virtual double minZoom();
  virtual double maxZoom();
  virtual int gridSize();
  virtual int renderHint();
  virtual bool isShowRobotLabels();
  virtual void setShowMapItem(const QString &type, bool isVisible,
                              KxQMapPrototypeMgr *mgr = nullptr);
  /// The object types with a stored flag, in name order.
  virtual QStringList showMapItemTypes();
  virtual bool hasShowScanType(const QString &scanType, bool *isVisible);
  virtual bool hasShowMapItem(const QString &type, bool *isVisible);

public slots:
  virtual void setCenterRobot(bool isCentered);
  virtual void setShowGrid(bool isVisible);
  virtual void setShowOrigin(bool isVisible);
  virtual void setShowScanType(const QString &scanType, bool isVisible);
  virtual void setShowPoints(bool isVisible);
  virtual void setShowLines(bool isVisible);
  virtual void setShowGoalNameOverride(bool override);
  virtual void setShowMapLayer(int layerId, bool isVisible);
  virtual void setUserDegreesRotated(double degrees);
  virtual void setDirectional(bool isDirectional);
  virtual void setDirectionalDegreesRotated(double degrees);
  /// Accepted from 1e-7 to 0.1.
  virtual bool setMinZoom(double zoom);
  /// Accepted from 0.1 to 1000.
  virtual bool setMaxZoom(double zoom);
  virtual void setGridSize(int mm);

signals:
  void subjectChanged();

private:
  struct Flags;
  /// Sets a flag and signals both changes when it differs.
  void setFlag(bool *flag, bool value);

  QString myGroup;
  bool myIsCenterRobot;
  bool myIsShowGrid;
  bool myIsShowOrigin;
  bool myIsShowPoints;
  bool myIsShowLines;
  bool myIsShowGoalNameOverride;
  double myUserDegreesRotated;
  double myDirectionalDegreesRotated;
  bool myIsDirectional;
  double myMinZoom;
  double myMaxZoom;
  int myGridSize;
  int myRenderHint;
  Flags *myFlags;
};

#endif // KXQMAPVIEWUSERPREFS_H

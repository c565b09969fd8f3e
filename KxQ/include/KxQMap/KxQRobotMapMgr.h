#ifndef KXQROBOTMAPMGR_H
#define KXQROBOTMAPMGR_H

#include "KxQCore/KxQHasRobotId.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class KxQCoordDataSubject;
class KxQMap;
class KxQMapCoordItem;
class KxQMapData;
class KxQMapPrototypeMgr;
class KxQMapRobot;
class KxQMapView;
class KxQMapViewUserPrefs;

/// Puts one connected robot onto one map scene: the robot item and the
/// items of its data (sensor readings, path, localization, camera), cloned
/// from the robot's own prototypes, and which views show them. The robot
/// shows only while the scene shows the map the robot uses.
class KxQRobotMapMgr : public QObject, public KxQHasRobotId
{
  Q_OBJECT

public:
  /// viewPrefs decide which kinds of the robot's data are shown (all
  /// without them).
  KxQRobotMapMgr(int robotId, KxQMap *map, KxQMapData *robotMapData, KxQMapViewUserPrefs *viewPrefs,
                 QObject *parent = nullptr, const char *name = nullptr, bool isAlwaysShown = false,
                 bool isRobotEditable = false);
  KxQRobotMapMgr(int robotId, KxQMap *map, KxQMapViewUserPrefs *viewPrefs,
                 QObject *parent = nullptr, const char *name = nullptr, bool isAlwaysShown = false,
                 bool isRobotEditable = false);
  ~KxQRobotMapMgr() override;

  int robotId() const override;
  /// The robot item as the scene holds it (the outer proxy).
  virtual KxQMapCoordItem *robotItem();
  virtual QString robotName();
  virtual bool areAuxItemsVisibleInView(const KxQMapView *view);
  virtual bool isEnabled();
  virtual KxQMapCoordItem *firstTypedItem();
  virtual void applyAuxItemsVisibility(const KxQMapView *view, bool isVisible,
                                       KxQMapPrototypeMgr *prototypeMgr, bool isAlwaysUpdate);

  bool isRobotItemCreated() const { return myIsRobotItemCreated; }
  bool isMapDataMatch() const { return myIsMapDataMatch; }
  QList<int> layerIds();
  QList<KxQMapCoordItem *> items() const { return myItemList; }

signals:
  void robotMapItemsCreated(int robotId);

public slots:
  virtual void setRobotVisibleInView(const KxQMapView *inView, bool isVisible,
                                     bool isAlwaysUpdate = false);
  virtual void setAuxItemsVisibleInView(const KxQMapView *inView, bool isVisible,
                                        bool isAlwaysUpdate = false);
  virtual void setEnabled(bool isEnabled);
  virtual void setHighlighted(bool isHighlighted);

protected slots:
  virtual void updateRobotVisibility(bool isAlwaysUpdate = false);
  virtual void handleMapViewPrefsChanged();
  virtual void handleToolkitInitialized();
  virtual void handleMapDataLoaded(const QString &mapId, bool isReload);
  virtual void handleMapDataSet();
  virtual void onRobotToolkitInitialized(int robotId, QString robotName);

private:
  struct ViewRecord
  {
    QPointer<QObject> object;
    KxQMapView *view = nullptr;
    int flags = 0;
  };

  void construct();
  KxQMapCoordItem *createMapItem(const QString &type, KxQCoordDataSubject *subject);
  void createMapItems();
  void createAuxItems();
  ViewRecord *viewRecord(const KxQMapView *view);
  void applyEnabled();
  bool isShownType(const QString &tag, KxQMapPrototypeMgr *mgr);

  int myRobotId;
  QString myRobotName;
  bool myIsRobotEditable;
  bool myIsEnabled;
  bool myIsAlwaysShown;
  bool myIsMapDataMatch;
  QPointer<KxQMapData> myRobotMapDataPtr;
  QPointer<KxQMap> myMapPtr;
  QPointer<KxQMapViewUserPrefs> myViewPrefsPtr;
  KxQMapCoordItem *myMapRobot;
  QList<KxQMapCoordItem *> myItemList;
  QList<ViewRecord> myViews;
  bool myIsRobotItemCreated;
  bool myIsAuxItemsCreated;
  bool myIsAuxItemsDeferred;
};

#endif // KXQROBOTMAPMGR_H

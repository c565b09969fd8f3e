#ifndef FWEACTIONSMAP_H
#define FWEACTIONSMAP_H

#include "KxQGui/KxQActionsMap.h"

/// The map window's map actions: those of the client library plus two that
/// change the map: its view rotation saved as the default, and its points
/// thinned to a 20 mm grid.
class FWEActionsMap : public KxQActionsMap
{
  Q_OBJECT

public:
  FWEActionsMap(int robotId, KxQHasMapView *owner, QObject *parent, bool isApplyingDataPrefs,
                bool isRobotIdListener);
  ~FWEActionsMap() override;

  virtual KxQAction *saveRotationAction();
  virtual KxQAction *setResolutionAction();

public slots:
  virtual void handleSaveRotation();
  virtual void handleSetResolution();

protected slots:
  virtual void onSelectedRobotChanged(const QString &robotName);
  void handleMapDataSet() override;

private:
  bool hasMapViewData();
  void showStatus(const QString &text);

  KxQAction *mySaveRotationAction = nullptr;
  KxQAction *mySetResolutionAction = nullptr;
};

#endif // FWEACTIONSMAP_H

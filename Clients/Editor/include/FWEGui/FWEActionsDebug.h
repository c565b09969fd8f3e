#ifndef FWEACTIONSDEBUG_H
#define FWEACTIONSDEBUG_H

#include "KxQGui/KxQActionSet.h"

#include <QMap>

class KxQAction;
class KxQCoordDataSubject;
class KxQMapData;

/// Developer actions of the main window: "Evaluate Lights" measures how
/// well the light markers of the active map match its ceiling lights.
class FWEActionsDebug : public KxQActionSet
{
  Q_OBJECT

public:
  /// Marker to its nearest light, or to null when none is near enough.
  using NeighborMap = QMap<KxQCoordDataSubject *, KxQCoordDataSubject *>;

  explicit FWEActionsDebug(QObject *parent);
  ~FWEActionsDebug() override;

  virtual KxQAction *evalLightsAction();
  virtual bool isDebugMenuEnabled();

  /// Finds each marker's nearest light; a light farther than maxDistance
  /// (when not negative) leaves the marker unmatched.
  virtual void findNeighbors(KxQMapData *mapData, const QString &markerType,
                             const QString &lightType, NeighborMap *mapOut, double maxDistance);
  /// Counts and distances of the matches; each output is optional.
  virtual void evaluateNeighbors(KxQMapData *mapData, const NeighborMap &neighbors,
                                 int *neighborCount, int *unmatchedCount, int *duplicateCount,
                                 double *minDistance, double *maxDistance, double *meanSqDistance);
  /// Manhattan distance of the centres of the two bounding rectangles, each
  /// axis truncated to whole millimetres.
  static double distance(KxQCoordDataSubject *subject1, KxQCoordDataSubject *subject2);

public slots:
  virtual void handleEvalLights();

private:
  KxQAction *myEvalLightsAction = nullptr;
};

#endif // FWEACTIONSDEBUG_H

#include "FWEGui/FWEActionsDebug.h"

#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapView.h"

#include <QSet>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
const char *UNIT = "src/FWEGui/FWEActionsDebug";

void debugCentre(const KxQDoubleRect &r, double *x, double *y)
{
  *x = r.minX + (r.maxX - r.minX + 1) * 0.5;
  *y = r.minY + (r.maxY - r.minY + 1) * 0.5;
}
} // namespace

FWEActionsDebug::FWEActionsDebug(QObject *parent) : KxQActionSet(parent) {}

FWEActionsDebug::~FWEActionsDebug() = default;

KxQAction *FWEActionsDebug::evalLightsAction()
{
  if (myEvalLightsAction == nullptr)
  {
    myEvalLightsAction = new KxQAction(tr("Evaluate Lights"), QKeySequence(), parent());
    connect(myEvalLightsAction, &QAction::triggered, this, &FWEActionsDebug::handleEvalLights);
  }
  return myEvalLightsAction;
}

bool FWEActionsDebug::isDebugMenuEnabled()
{
  return false;
}

double FWEActionsDebug::distance(KxQCoordDataSubject *subject1, KxQCoordDataSubject *subject2)
{
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  debugCentre(subject1->boundingRect(), &x1, &y1);
  debugCentre(subject2->boundingRect(), &x2, &y2);
  const long dx = static_cast<long>(x1 - x2);
  const long dy = static_cast<long>(y1 - y2);
  return static_cast<double>(std::labs(dx) + std::labs(dy));
}

void FWEActionsDebug::handleEvalLights()
{
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  FWEEditMapWindow *mapWindow =
      mainWindow != nullptr ? qobject_cast<FWEEditMapWindow *>(mainWindow->activeEditWindow())
                            : nullptr;
  if (!KXQ_ASSERT_TEXT((mapWindow != NULL) && (mapWindow->mapView() != NULL) &&
                           (mapWindow->mapView()->mapData() != NULL),
                       "(mapWindow != NULL) && (mapWindow->mapView() != NULL) && "
                       "(mapWindow->mapView()->mapData() != NULL)",
                       UNIT))
    return;
  KxQMapData *mapData = mapWindow->mapView()->mapData();
  mapData->lock();
  NeighborMap neighbors;
  findNeighbors(mapData, QStringLiteral("LightMarker"), QStringLiteral("Light"), &neighbors,
                1000.0);
  int neighborCount = 0, unmatchedCount = 0, duplicateCount = 0;
  double minDistance = 0, maxDistance = 0, meanSqDistance = 0;
  evaluateNeighbors(mapData, neighbors, &neighborCount, &unmatchedCount, &duplicateCount,
                    &minDistance, &maxDistance, &meanSqDistance);
  qDebug("FWEActionsDebug::handleEvalLights() %s\n\t\tneighborCount       = %i\n\t\t"
         "unmatchedCount      = %i\n\t\tduplicateCount      = %i\n\t\t"
         "minDistance         = %.3f\n\t\tmaxDistance         = %.3f\n\t\t"
         "meanSqDistance      = %.3f\n\t\tsqrtMeanSqDistance  = %.3f",
         mapData->mapId().toUtf8().constData(), neighborCount, unmatchedCount, duplicateCount,
         minDistance, maxDistance, meanSqDistance, std::sqrt(meanSqDistance));
  mapData->unlock();
}

void FWEActionsDebug::findNeighbors(KxQMapData *mapData, const QString &markerType,
                                    const QString &lightType, NeighborMap *mapOut,
                                    double maxDistance)
{
  if (!KXQ_ASSERT_TEXT((mapData != NULL) && (mapOut != NULL),
                       "(mapData != NULL) && (mapOut != NULL)", UNIT))
    return;
  mapData->lock();
  if (!mapOut->isEmpty())
  {
    qDebug("KxQMapData::findNeighbors() clearing given map");
    mapOut->clear();
  }
  QList<KxQCoordDataSubject *> markers;
  QList<KxQCoordDataSubject *> lights;
  mapData->objects(markerType, &markers);
  mapData->objects(lightType, &lights);
  for (KxQCoordDataSubject *marker : markers)
  {
    if (!KXQ_ASSERT_TEXT(marker != NULL, "subject1 != NULL", UNIT))
      continue;
    double best = std::numeric_limits<double>::infinity();
    KxQCoordDataSubject *nearest = nullptr;
    for (KxQCoordDataSubject *light : lights)
    {
      if (!KXQ_ASSERT_TEXT(light != NULL, "subject2 != NULL", UNIT) || light == marker)
        continue;
      const double d = distance(marker, light);
      if (d < best)
      {
        best = d;
        nearest = light;
      }
    }
    mapOut->insert(marker, (maxDistance >= 0 && best > maxDistance) ? nullptr : nearest);
  }
  mapData->unlock();
}

void FWEActionsDebug::evaluateNeighbors(KxQMapData *, const NeighborMap &neighbors,
                                        int *neighborCount, int *unmatchedCount,
                                        int *duplicateCount, double *minDistance,
                                        double *maxDistance, double *meanSqDistance)
{
  int matched = 0, unmatched = 0, duplicates = 0;
  double lowest = std::numeric_limits<double>::infinity();
  double highest = -std::numeric_limits<double>::infinity();
  double sumSq = 0;
  QSet<KxQCoordDataSubject *> seen;
  for (auto it = neighbors.constBegin(); it != neighbors.constEnd(); ++it)
  {
    if (!KXQ_ASSERT_TEXT(it.key() != NULL, "subject1 != NULL", UNIT))
      continue;
    if (it.value() == nullptr)
    {
      ++unmatched;
      continue;
    }
    if (seen.contains(it.value()))
      ++duplicates;
    else
      seen.insert(it.value());
    const double d = distance(it.key(), it.value());
    ++matched;
    lowest = std::min(lowest, d);
    highest = std::max(highest, d);
    sumSq += d * d;
  }
  if (neighborCount != nullptr)
    *neighborCount = matched;
  if (unmatchedCount != nullptr)
    *unmatchedCount = unmatched;
  if (duplicateCount != nullptr)
    *duplicateCount = duplicates;
  if (minDistance != nullptr)
    *minDistance = lowest;
  if (maxDistance != nullptr)
    *maxDistance = highest;
  if (meanSqDistance != nullptr)
    *meanSqDistance = matched > 0 ? sumSq / matched : std::numeric_limits<double>::infinity();
}

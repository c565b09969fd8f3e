#ifndef KXQMAPROBOTMAINSTATUSPROXY_H
#define KXQMAPROBOTMAINSTATUSPROXY_H

#include "KxQMap/KxQMapItemProxy.h"

#include <QPointer>

class KxQMainStatus;
class KxQQueueData;

/// Colours a robot in the fleet view by its main status and shows the job
/// segment it works on in its tool tip.
class KxQMapRobotMainStatusProxy : public KxQMapItemProxy
{
  Q_OBJECT

public:
  KxQMapRobotMainStatusProxy(KxQCoordDataSubject *robotData, KxQMapCoordItem *prototype,
                             KxQMap *map, int layerId);
  ~KxQMapRobotMainStatusProxy() override;

  void paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                      int level) override;
  void paintOutlineWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                             int level) override;
  bool isDecoratedInView(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter) override;
  /// Outer callers cannot overwrite the status colours.
  void setColors(QColor color, QColor secondaryColor, QColor tertiaryColor) override;
  bool hasToolTipText() override;
  bool isToolTipShown() override;
  virtual QString toolTipText(const QPointF &position, KxQMapView *view);
  using KxQMapItemProxy::toolTipText;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  bool setRealItem(KxQMapCoordItem *item) override;

public slots:
  void handlePrefsChanged() override;
  virtual void handleStatusChanged();
  virtual void handleInProgressSegmentIdChanged();

private:
  QPointer<KxQMainStatus> myMainStatus;
  QPointer<KxQQueueData> myQueueData;
  QString myToolTipText;
  QString myRobotName;
  QString myInProgressSegmentId;
};

#endif // KXQMAPROBOTMAINSTATUSPROXY_H

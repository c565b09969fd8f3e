#ifndef KXQMAPGOALQUEUESTATUSPROXY_H
#define KXQMAPGOALQUEUESTATUSPROXY_H

#include "KxQMap/KxQMapItemProxy.h"

#include <QPointer>

class KxQQueueGoalsStatus;

/// Colours a goal in the fleet view by the state of the job segments that
/// go to it, and lists those segments in its tool tip.
class KxQMapGoalQueueStatusProxy : public KxQMapItemProxy
{
  Q_OBJECT

public:
  KxQMapGoalQueueStatusProxy(KxQCoordDataSubject *goalData, KxQMapCoordItem *prototype, KxQMap *map,
                             int layerId);
  ~KxQMapGoalQueueStatusProxy() override;

  void paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                      int level) override;
  void paintOutlineWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                             int level) override;
  void setMarked(bool isMarked, bool redraw) override;
  bool isDecoratedInView(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter) override;
  bool hasToolTipText() override;
  bool isToolTipShown() override;
  /// The segments of the goal in the view's fleet queue.
  virtual QString toolTipText(const QPointF &position, KxQMapView *view);
  using KxQMapItemProxy::toolTipText;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;

  bool isStatusColors() const { return myIsStatusColors; }
  QColor statusColor(int index) const { return myStatusColors[index]; }

public slots:
  void handleSubjectChanged() override;
  void handlePrefsChanged() override;

private:
  int myRobotId;
  QPointer<KxQQueueGoalsStatus> myQueueStatusPtr;
  bool myIsDecoratedNow;
  bool myIsStatusColors;
  int myLastStatus;
  bool myLastMarked;
  QColor myStatusColors[3];
};

#endif // KXQMAPGOALQUEUESTATUSPROXY_H

#ifndef FWEMAPVIEWMOUSEGOALDRAGHANDLER_H
#define FWEMAPVIEWMOUSEGOALDRAGHANDLER_H

#include "FWEMap/FWEMapViewMouseItemPickHandler.h"

#include <QPoint>

class FWEEditMapWindow;
class KxQGoalData;
class KxQTaskDraggable;
class QDrag;

/// Drags a goal from the map into a task list of the Route Builder pane as
/// a task that drives to it (Ctrl held, as the mode manager builds it).
class FWEMapViewMouseGoalDragHandler : public FWEMapViewMouseItemPickHandler
{
  Q_OBJECT

public:
  /// The Route Builder pane of the map window.
  static const int ROUTE_PANE_ID = 2;

  FWEMapViewMouseGoalDragHandler(FWEEditMapWindow *mapWindow, QObject *view, int button, int state,
                                 QObject *parent = nullptr, const char *name = nullptr);
  ~FWEMapViewMouseGoalDragHandler() override;

  bool isPressed() const { return myIsPressed; }
  int dragSource() const { return myDragSource; }
  KxQGoalData *goal() const;
  /// The drag of a goal, its payload set; null when the goal has no task
  /// in the map's "Goals" list. The caller owns it.
  virtual KxQTaskDraggable *createDrag(KxQGoalData *goal);

signals:
  /// A press found a goal to drag, or a drag is about to start: the
  /// selection's own drag of this press gives way.
  void gestureClaimed();

public slots:
  void handleMousePressed(const QPoint &pt, int state, int button) override;
  void handleMouseMoved(const QPoint &pt, int state, int buttons) override;
  void handleMouseReleased(const QPoint &pt, int state, int button) override;
  void handleMouseLeft() override;

protected:
  virtual void startDrag();
  /// Runs the platform's drag loop.
  virtual void execDrag(QDrag *drag);

private:
  void pickGoal(const QPoint &pt, int state, int button);

  QPointer<FWEEditMapWindow> myMapWindowPtr;
  bool myIsPressed;
  QPoint myPressPoint;
  QPointer<KxQGoalData> myGoalPtr;
  QPointer<QDrag> myDragPtr;
  int myDragSource;
};

#endif // FWEMAPVIEWMOUSEGOALDRAGHANDLER_H

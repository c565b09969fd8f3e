#ifndef KXQMAPVIEWMOUSEPICKROBOTHANDLER_H
#define KXQMAPVIEWMOUSEPICKROBOTHANDLER_H

#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapViewMouseHandler.h"

#include <QPointer>
#include <QString>

/// Lets the user choose a robot by clicking its item on the map: robot
/// items under the mouse are highlighted, and the chosen robot's name is
/// reported.
class KxQMapViewMousePickRobotHandler : public KxQMapViewMouseHandler
{
  Q_OBJECT

public:
  KxQMapViewMousePickRobotHandler(KxQMapView *view, bool isDoubleClickOnly,
                                  QObject *parent = nullptr, const char *name = nullptr);
  ~KxQMapViewMousePickRobotHandler() override;

  void disconnectFromView(KxQMapView *view) override;

  const QString &selectedRobot() const { return mySelectedRobot; }
  KxQMapCoordItem *hoveredRobotItem() const { return myHoveredRobotItemPtr.data(); }

signals:
  void selectedRobotChanged(QString robotName);

public slots:
  virtual void setSelectedRobot(QString robotName);
  void handleMouseMoved(const QPoint &pt, int state, int button) override;
  void handleMousePressed(const QPoint &pt, int state, int button) override;
  void handleMouseDoubleClicked(const QPoint &pt, int state, int button) override;

private:
  /// The item when it draws a robot.
  static KxQMapCoordItem *asRobot(KxQMapItem *item);
  void pickAt(const QPoint &pt);
  /// The view, null once it is gone.
  KxQMapView *view();

  bool myIsDoubleClickOnly;
  QString mySelectedRobot;
  KxQMapView *myMapView;
  QPointer<QObject> myMapViewObjectPtr;
  QPointer<KxQMapCoordItem> myHoveredRobotItemPtr;
};

#endif // KXQMAPVIEWMOUSEPICKROBOTHANDLER_H

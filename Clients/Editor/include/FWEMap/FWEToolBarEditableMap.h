#ifndef FWETOOLBAREDITABLEMAP_H
#define FWETOOLBAREDITABLEMAP_H

#include "FWEMap/FWEToolBarMapBase.h"

#include <QPointer>

class FWEEditMapWindow;
class FWEWidgetActionItemAtRobot;
class FWEWidgetActionShowRobot;

/// The tool bar of a map window's map pane: the map tool bar with four pan
/// buttons while no robot is shown (the single Pan button where the bar is
/// too narrow for them), Item at Robot and Show Robot.
class FWEToolBarEditableMap : public FWEToolBarMapBase
{
  Q_OBJECT

public:
  FWEToolBarEditableMap(KxQActionsMap *mapActions, KxQActionsRobot *robotActions,
                        FWEActionsRobotTools *robotTools, FWEActionsRobotMapTools *robotMapTools,
                        const QString &settingsGroup, KxQHasMapView *container,
                        QMainWindow *mainWindow, QWidget *parent, FWEEditMapWindow *mapWindow);
  ~FWEToolBarEditableMap() override;

  FWEWidgetActionItemAtRobot *itemAtRobotAction() const { return myItemAtRobotAction; }
  FWEWidgetActionShowRobot *showRobotAction() const { return myShowRobotAction; }
  /// Up, Down, Left and Right.
  QList<QAction *> panActions() const;
  /// The width the bar takes with the four pan buttons where they are
  /// wanted (they give way to the single Pan button where the bar is
  /// narrower).
  int wholeWidth();

public slots:
  void setRobotId(int robotId) override;
  void setRobotActionsVisible(bool isVisible) override;
  virtual void handleShowRobotToggled(bool isOn, int robotId);
  virtual void setPanButtonsVisible(bool isVisible);
  virtual void handlePanUp();
  virtual void handlePanDown();
  virtual void handlePanLeft();
  virtual void handlePanRight();

protected slots:
  virtual void handleCanDrawChanged(bool b);

protected:
  bool event(QEvent *event) override;

private:
  void panView(int direction);
  /// Shows the four pan buttons where they are wanted and fit, else the
  /// Pan button.
  void fitPanButtons();

  QPointer<FWEEditMapWindow> myMapWindowPtr;
  FWEWidgetActionItemAtRobot *myItemAtRobotAction;
  FWEWidgetActionShowRobot *myShowRobotAction;
  QAction *myPanRightAction;
  QAction *myPanUpAction;
  QAction *myPanLeftAction;
  QAction *myPanDownAction;
  bool myArePanButtonsWanted = true;
  bool myIsFitting = false;
};

#endif // FWETOOLBAREDITABLEMAP_H

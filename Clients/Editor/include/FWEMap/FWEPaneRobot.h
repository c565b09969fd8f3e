#ifndef FWEPANEROBOT_H
#define FWEPANEROBOT_H

#include "FWEWidgets/FWEMainSplitterPane.h"
#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QPointer>

class FWEMainWindowUserPrefs;
class KxQMapData;
class QStackedWidget;

/// The robot pane of a map window: the place of a stack of robot widgets,
/// one per robot. The stack is not built, so the pane stays empty.
class FWEPaneRobot : public FWEMainSplitterPane, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  FWEPaneRobot(int robotId, QWidget *mapWindow, KxQMapData *mapData,
               FWEMainWindowUserPrefs *mainPrefs, QWidget *parent, const char *name = nullptr);
  ~FWEPaneRobot() override;

  int robotId() const override;
  int robotId() override;

public slots:
  void setRobotId(int robotId) override;
  void setInitialFocus() override;
  void replaceRobotId(int oldRobotId, int newRobotId) override;
  virtual void setListening(bool isListening);

private:
  int myRobotId = 0;
  QPointer<KxQMapData> myMapData;
  QPointer<FWEMainWindowUserPrefs> myMainPrefs;
  QStackedWidget *myWidgetStack = nullptr;
};

#endif // FWEPANEROBOT_H

#ifndef FWEROBOTSTATUSCOMM_H
#define FWEROBOTSTATUSCOMM_H

#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QPixmap>
#include <QWidget>

class KxQCommMonitorData;
class QLabel;

/// The link quality of one robot as an icon (the worst rating of the
/// available protocols) with every rating in its tool tip.
class FWERobotStatusComm : public QWidget, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  FWERobotStatusComm(int robotId, QWidget *parent = nullptr, bool followsCurrentRobot = false);
  ~FWERobotStatusComm() override;

  int robotId() const override { return myRobotId; }
  /// The rating whose icon is on show.
  int shownRating() const { return myShownRating; }
  QLabel *iconLabel() const { return myIconLabel; }

public slots:
  void setRobotId(int robotId) override;
  virtual void handleInitialized();
  virtual void handleSubjectChanged();
  virtual void handleDestroyed();
  virtual void refresh();

private:
  int myRobotId = 0;
  bool myIsFollowingCurrentRobot;
  KxQCommMonitorData *myCommMonitorData = nullptr;
  QPixmap myIcons[5];
  QLabel *myIconLabel = nullptr;
  int myShownRating = 0;
  int myLastRatings[2][2] = {{0, 0}, {0, 0}};
};

#endif // FWEROBOTSTATUSCOMM_H

#ifndef FWESTATUSIDLEPROCESSING_H
#define FWESTATUSIDLEPROCESSING_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQHasAnimation.h"

#include <QPointer>
#include <QWidget>

class KxQRobotStatusData;
class QLabel;

/// Permanent status-bar widget shown while a robot reports an update that
/// waits until the robot is idle: an animated robot and "Update Pending".
class FWEStatusIdleProcessing : public QWidget,
                                public KxQHasModifiableRobotId,
                                public KxQHasAnimation
{
  Q_OBJECT

public:
  enum
  {
    FRAME_COUNT = 12,
    CYCLE_LIMIT = 5
  };

  FWEStatusIdleProcessing(int robotId, QWidget *parent, bool isLoopForever, bool hasText);
  ~FWEStatusIdleProcessing() override;

  int robotId() const override { return myRobotId; }
  QLabel *textLabel() const { return myTextLabel; }
  int frameIndex() const { return myFrameIndex; }
  int cycleCount() const { return myCycleCount; }

public slots:
  void setRobotId(int robotId) override;
  void animate() override;
  virtual void handleIdleProcessingPendingChanged(bool isPending);
  virtual void handleRobotStatusDataDestroyed();
  virtual void handleEditWindowActivated(QWidget *w);

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  int myRobotId = 0;
  bool myIsLoopForever;
  QLabel *myIconLabel = nullptr;
  QLabel *myTextLabel = nullptr;
  int myFrameIndex = 0;
  int myCycleCount = 0;
  QPointer<KxQRobotStatusData> myRobotStatusData;
};

#endif // FWESTATUSIDLEPROCESSING_H

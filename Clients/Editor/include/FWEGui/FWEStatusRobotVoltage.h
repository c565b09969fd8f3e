#ifndef FWESTATUSROBOTVOLTAGE_H
#define FWESTATUSROBOTVOLTAGE_H

#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QPointer>
#include <QWidget>

class KxQRobotData;
class QLabel;
class QTimer;

/// One robot's battery, in volts or state of charge, as an icon of three
/// levels and a short text; a low battery blinks for a while and gets the
/// main window's notice.
class FWEStatusRobotVoltage : public QWidget, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  FWEStatusRobotVoltage(int robotId, QWidget* parent, bool isFollowingCurrentRobot,
                        bool showDetails);
  ~FWEStatusRobotVoltage() override;

  int robotId() const override { return myRobotId; }
  virtual int displayedVoltageType();
  virtual double displayedVoltage();
  virtual double displayedStateOfCharge();
  virtual void setIcon(const QString& fileName);

  int level() const { return myLevel; }
  int blinkCount() const { return myBlinkCount; }
  QTimer* blinkTimer() const { return myTimer; }
  QString iconName() const { return myIconName; }
  QLabel* detailsLabel() const { return myDetailsLabel; }
  QString toolTipText() const;

public slots:
  virtual void setShowDetails(bool isShow);
  virtual void handleInitialized();
  virtual void handleSubjectChanged();
  virtual void refresh();
  virtual void handleTimeout();
  void setRobotId(int robotId) override;
  virtual void refreshPixmaps();

protected:
  bool event(QEvent* event) override;

private:
  void setDetailsColor(const QColor& color);
  void setDetailsText(const QString& text);

  int myRobotId = 0;
  bool myIsFollowingCurrentRobot;
  bool myIsShowDetails;
  bool myIsIconRefreshConnected = false;
  QLabel* myIconLabel = nullptr;
  QLabel* myDetailsLabel = nullptr;
  QPointer<KxQRobotData> myRobotDataPtr;
  int myVoltageType = 0;
  double myVoltage = -1.0;
  double myStateOfCharge = -1.0;
  int myLevel = 0;
  int myBlinkCount = 0;
  QTimer* myTimer = nullptr;
  QString myIconName;
};

#endif // FWESTATUSROBOTVOLTAGE_H

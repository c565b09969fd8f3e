#ifndef FWESTATUSROBOTTEMPERATURE_H
#define FWESTATUSROBOTTEMPERATURE_H

#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QPointer>
#include <QWidget>

class KxQRobotData;
class QLabel;
class QTimer;

/// One robot's temperature as an icon of four levels and a short text; a
/// hot robot blinks for a while and gets the main window's notice.
class FWEStatusRobotTemperature : public QWidget, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  FWEStatusRobotTemperature(int robotId, QWidget* parent, bool isFollowingCurrentRobot,
                            bool showDetails);
  ~FWEStatusRobotTemperature() override;

  int robotId() const override { return myRobotId; }
  virtual double displayedTemperature();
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
  int myTemperature = -128;
  int myHighTemperature = -128;
  int myDisabledMotorsTemperature = -128;
  int myLevel = 0;
  int myBlinkCount = 0;
  QTimer* myTimer = nullptr;
  QString myIconName;
};

#endif // FWESTATUSROBOTTEMPERATURE_H

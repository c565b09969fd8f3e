#ifndef FWESTATUSROBOTREADING_H
#define FWESTATUSROBOTREADING_H

#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QPointer>
#include <QWidget>

class KxQRobotData;
class KxQRobotToolkit;
class QLabel;
class QTimer;

/// One robot's reading as a level icon and a short text. From level 3 the
/// icon blinks for a while and the main window files a notice; level 1 and
/// below withdraw it.
class FWEStatusRobotReading : public QWidget, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  ~FWEStatusRobotReading() override;

  int robotId() const override { return myRobotId; }
  virtual void setIcon(const QString &fileName);

  int level() const { return myLevel; }
  int blinkCount() const { return myBlinkCount; }
  QTimer *blinkTimer() const { return myTimer; }
  QString iconName() const { return myIconName; }
  QLabel *detailsLabel() const { return myDetailsLabel; }
  virtual QString toolTipText() const = 0;

public slots:
  virtual void setShowDetails(bool isShow);
  virtual void handleInitialized();
  virtual void handleSubjectChanged();
  virtual void refresh() = 0;
  virtual void handleTimeout();
  void setRobotId(int robotId) override;
  virtual void refreshPixmaps();

private slots:
  /// A lost connection takes the readings away at once (idle icon, no
  /// text); they come back with the connection.
  void handleConnectionChanged(int robotId, bool isConnected);

protected:
  FWEStatusRobotReading(QWidget *parent, bool showDetails, const char *unit,
                        const QString &timerName);

  /// Follows the current robot or binds the given one; the subclass calls it
  /// at the end of its constructor.
  void start(int robotId, bool isFollowingCurrentRobot);
  /// False hides the widget: the robot has no such reading.
  virtual bool hasReading() { return true; }
  /// Forgets the values shown, for a new robot or a lost one.
  virtual void clearReadings() = 0;
  virtual QString idleIconName() const = 0;
  virtual QString blinkOnIconName() const = 0;
  virtual QString blinkOffIconName() const = 0;
  virtual void fileNotice(int level) = 0;
  virtual void withdrawNotice() = 0;

  /// Shows a new level: its icon, the blinking and the notice.
  void applyLevel(int level, const QString &iconName);
  void setDetailsColor(const QColor &color);
  void setDetailsText(const QString &text);
  /// Sizes the details to their text.
  void fitDetails();
  bool event(QEvent *event) override;

  QPointer<KxQRobotData> myRobotDataPtr;

private:
  void bindRobotData(KxQRobotToolkit *toolkit);
  /// Stops following the robot's data and the blinking.
  void releaseRobotData();
  /// The idle icon and no text.
  void showNoReading();

  QPointer<KxQRobotToolkit> myToolkitPtr;
  const char *myUnit;
  int myRobotId = 0;
  bool myIsShowDetails;
  bool myIsIconRefreshConnected = false;
  QLabel *myIconLabel = nullptr;
  QLabel *myDetailsLabel = nullptr;
  int myLevel = 0;
  int myBlinkCount = 0;
  QTimer *myTimer = nullptr;
  QString myIconName;
};

#endif // FWESTATUSROBOTREADING_H

#ifndef FWESTATUSDOMINORREPLAY_H
#define FWESTATUSDOMINORREPLAY_H

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class KxQDebugReplayData;
class QLabel;

/// Permanent status-bar widget shown while the active edit window belongs
/// to a robot that replays a recording: a play icon and the file name, the
/// recording's source in the tool tip.
class FWEStatusDominorReplay : public QWidget
{
  Q_OBJECT

public:
  explicit FWEStatusDominorReplay(QWidget *parent = nullptr);

  /// True when the robot's toolkit has replay data in a state other than
  /// NONE.
  static bool isDebugReplayRobot(int robotId);

  QList<int> replayingRobots() const { return myReplayingRobots; }
  QLabel *fileNameLabel() const { return myFileNameLabel; }
  /// The tool tip as it reads (before any escaping for display).
  QString toolTipText() const { return myToolTipText; }

public slots:
  virtual void onRobotToolkitInitialized(int robotId, QString robotName);
  virtual void onRobotToolkitShutdown(int robotId, QString robotName);
  /// A replay state that arrives after the robot's toolkit is up.
  void onReplayStateChanged();
  virtual void onEditWindowActivated(QWidget *window);

private:
  void setToolTipText(const QString &text);

  QWidget *myStatusBar;
  QList<int> myReplayingRobots;
  QPixmap myPlayPixmap;
  QLabel *myIconLabel = nullptr;
  QLabel *myFileNameLabel = nullptr;
  QPointer<KxQDebugReplayData> myDebugReplayData;
  QString myToolTipText;
};

#endif // FWESTATUSDOMINORREPLAY_H

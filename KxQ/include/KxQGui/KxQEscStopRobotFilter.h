#ifndef KXQESCSTOPROBOTFILTER_H
#define KXQESCSTOPROBOTFILTER_H

#include <QObject>
#include <QPointer>

class KxQActionsRobot;

/// The application-wide filter that makes Esc stop the current robot from
/// every window and Shift+Esc stop all robots; it also tracks whether a
/// drive key is held.
class KxQEscStopRobotFilter : public QObject
{
  Q_OBJECT

public:
  enum
  {
    DRIVE_KEY_COUNT = 8
  };

  /// The single filter, made on first use.
  static KxQEscStopRobotFilter *getIt();

  KxQEscStopRobotFilter();
  ~KxQEscStopRobotFilter() override;

  bool eventFilter(QObject *watched, QEvent *event) override;
  /// True while one of the drive keys is held.
  bool isAnyDriveKeyDown();

  /// Installs the filter on the application (once).
  void install();
  /// Removes it; the held keys are forgotten, since their releases will
  /// not be seen.
  void remove();
  bool isInstalled() const { return myIsInstalled; }
  /// The robot command actions, once the first Esc made them.
  KxQActionsRobot *robotActions() const;

private slots:
  void handleApplicationStateChanged(Qt::ApplicationState state);

private:
  void clearDriveKeys();
  void handleEsc(bool isShift);

  bool myIsKeyDown[DRIVE_KEY_COUNT];
  QPointer<KxQActionsRobot> myRobotActions;
  bool myIsInstalled;
  bool myIsAskingStopAll;
};

#endif // KXQESCSTOPROBOTFILTER_H

#ifndef FWEROBOTSTARTUPSTATUSDIALOG_H
#define FWEROBOTSTARTUPSTATUSDIALOG_H

#include "KxQGui/KxQRobotStartupStatusDialog.h"

#include <QList>
#include <QMutex>
#include <QPointer>

class FWEEditWindow;
class QEventLoop;
class QMessageBox;

/// The start-up status dialog of the application: before "Restart Now"
/// restarts the robot it offers to save the robot's modified edit windows;
/// it shows itself only over the robot's own windows and follows a
/// replaced robot id.
class FWERobotStartupStatusDialog : public KxQRobotStartupStatusDialog
{
  Q_OBJECT

public:
  FWERobotStartupStatusDialog(const QString &title, int robotId, QWidget *parent = nullptr,
                              const char *name = nullptr, bool isModal = false,
                              Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWERobotStartupStatusDialog() override;

  /// The save question while it is open, else null.
  QMessageBox *unsavedChangesBox() const { return myUnsavedChangesBox; }

public slots:
  void show() override;

protected slots:
  virtual void onReplacingRobotId(int oldRobotId, int newRobotId);

protected:
  void updateStartupState(int state, const QString &subStateInfo, int secsToRestart,
                          int robotId) override;
  /// Asks, window by window, whether to save the robot's modified windows;
  /// false when the restart must not be sent.
  bool confirmRestartNow(int robotId) override;
  /// The main window's file actions (action set 0), or null.
  virtual QObject *fileActions();
  /// The edit windows of the robot, in the main window's order.
  virtual QList<QPointer<FWEEditWindow>> robotEditWindows(int robotId);
  /// Saves a window through the file actions.
  virtual bool saveEditWindow(QObject *fileActions, FWEEditWindow *window);

private:
  QMessageBox *myUnsavedChangesBox = nullptr;
  bool myIsRestartUnderway = false;
  QMutex myMutex{QMutex::Recursive};
  QPointer<QEventLoop> myWaitLoop;
};

#endif // FWEROBOTSTARTUPSTATUSDIALOG_H

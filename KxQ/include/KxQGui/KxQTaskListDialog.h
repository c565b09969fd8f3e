#ifndef KXQTASKLISTDIALOG_H
#define KXQTASKLISTDIALOG_H

#include <QDialog>
#include <QPointer>

class KxQRobotTaskData;

/// The dialog shell that shows a robot's task classes; the robot tool
/// actions fill and show it.
class KxQTaskListDialog : public QDialog
{
  Q_OBJECT

public:
  KxQTaskListDialog(const QString &title, KxQRobotTaskData *robotTaskData,
                    QWidget *parent = nullptr, int unused1 = 0, int unused2 = 0,
                    Qt::WindowFlags flags = Qt::WindowFlags());

  KxQRobotTaskData *robotTaskData() const;

private:
  QPointer<KxQRobotTaskData> myRobotTaskData;
};

#endif // KXQTASKLISTDIALOG_H

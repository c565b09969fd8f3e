#include "KxQGui/KxQTaskListDialog.h"

#include "KxQRobot/KxQRobotTaskData.h"

KxQTaskListDialog::KxQTaskListDialog(const QString &title, KxQRobotTaskData *robotTaskData,
                                     QWidget *parent, int, int, Qt::WindowFlags flags)
    : QDialog(parent, flags), myRobotTaskData(robotTaskData)
{
  setWindowTitle(title);
}

KxQRobotTaskData *KxQTaskListDialog::robotTaskData() const
{
  return myRobotTaskData.data();
}

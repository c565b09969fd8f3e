#include "KxQGui/KxQDialogWithRobotId.h"

#include "KxQCore/KxQGlobal.h"

KxQDialogWithRobotId::KxQDialogWithRobotId(QWidget *parent)
    : QDialog(parent), myRobotId(KxQ::NULL_ROBOT_ID)
{
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setAttribute(Qt::WA_DeleteOnClose);
}

KxQDialogWithRobotId::~KxQDialogWithRobotId() = default;

int KxQDialogWithRobotId::robotId() const
{
  return myRobotId;
}

void KxQDialogWithRobotId::setRobotId(int robotId)
{
  myRobotId = robotId;
}

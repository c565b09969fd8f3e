#include "FWEGui/FWEMainPopupMenu.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"

FWEMainPopupMenu::FWEMainPopupMenu(QWidget *parent, const char *name)
    : KxQPopupMenu(parent, name), myRobotId(0)
{
  KXQ_ASSERT(parent != NULL, "FWEGui/FWEMainPopupMenu");
  KxQEnv::getIt()->addRobotIdListener(this);
}

FWEMainPopupMenu::~FWEMainPopupMenu() = default;

int FWEMainPopupMenu::robotId() const
{
  return myRobotId;
}

void FWEMainPopupMenu::setRobotId(int robotId)
{
  myRobotId = robotId;
}

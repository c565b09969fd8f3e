#ifndef FWEMAINPOPUPMENU_H
#define FWEMAINPOPUPMENU_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQPopupMenu.h"

/// Base of the main window's menus that follow the current robot: it
/// registers with the environment, which calls setRobotId on every change.
class FWEMainPopupMenu : public KxQPopupMenu, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  FWEMainPopupMenu(QWidget *parent, const char *name);
  ~FWEMainPopupMenu() override;

  int robotId() const override;

public slots:
  void setRobotId(int robotId) override;

private:
  int myRobotId;
};

#endif // FWEMAINPOPUPMENU_H

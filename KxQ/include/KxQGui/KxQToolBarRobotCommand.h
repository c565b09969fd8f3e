#ifndef KXQTOOLBARROBOTCOMMAND_H
#define KXQTOOLBARROBOTCOMMAND_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQToolBar.h"

#include <QIcon>

class KxQRobotCommandControls;
class QToolButton;

/// The "Custom Commands" tool bar: a Send button, the command list and the
/// parameter field of a robot's custom commands.
class KxQToolBarRobotCommand : public KxQToolBar, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// pixmaps: the plain command's and the command with a parameter's.
  KxQToolBarRobotCommand(int robotId, const QIcon &sendIcon, const QPixmap *pixmaps,
                         const QString &settingsGroup, QMainWindow *mainWindow,
                         const char *name = nullptr, bool isRobotIdListener = false);
  ~KxQToolBarRobotCommand() override;

  int robotId() const override;

  KxQRobotCommandControls *controls() const { return myControls; }
  QToolButton *sendButton() const { return mySendButton; }

public slots:
  void setRobotId(int robotId) override;

private:
  KxQRobotCommandControls *myControls;
  QToolButton *mySendButton;
  QString myShortcutText;
};

#endif // KXQTOOLBARROBOTCOMMAND_H

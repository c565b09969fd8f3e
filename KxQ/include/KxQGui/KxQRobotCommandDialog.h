#ifndef KXQROBOTCOMMANDDIALOG_H
#define KXQROBOTCOMMANDDIALOG_H

#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QDialog>
#include <QIcon>

class KxQPushButton;
class KxQRobotCommandControls;
class QLabel;

/// The custom commands window: a robot's command list, the parameter field
/// and the description of the chosen command, shown as plain text.
class KxQRobotCommandDialog : public QDialog, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// pixmaps: the plain command's and the command with a parameter's.
  KxQRobotCommandDialog(int robotId, const QIcon &sendIcon, const QPixmap *pixmaps,
                        const QString &title, QWidget *parent = nullptr, const char *name = nullptr,
                        bool isModal = false, Qt::WindowFlags flags = Qt::WindowFlags(),
                        bool isRobotIdListener = false);
  ~KxQRobotCommandDialog() override;

  int robotId() const override;

  KxQRobotCommandControls *controls() const { return myControls; }
  QLabel *descriptionLabel() const { return myDescriptionLabel; }
  KxQPushButton *sendButton() const { return mySendButton; }

public slots:
  void setRobotId(int robotId) override;
  virtual void setDescription(const QString &desc);

private:
  KxQRobotCommandControls *myControls;
  QLabel *myDescriptionLabel;
  KxQPushButton *mySendButton;
};

#endif // KXQROBOTCOMMANDDIALOG_H

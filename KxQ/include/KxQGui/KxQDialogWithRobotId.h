#ifndef KXQDIALOGWITHROBOTID_H
#define KXQDIALOGWITHROBOTID_H

#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QDialog>

/// Base of the dialogs that serve one robot at a time: no context-help
/// button, deleted when closed.
class KxQDialogWithRobotId : public QDialog, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  explicit KxQDialogWithRobotId(QWidget *parent = nullptr);
  ~KxQDialogWithRobotId() override;

  int robotId() const override;

public slots:
  void setRobotId(int robotId) override;

private:
  int myRobotId;
};

#endif // KXQDIALOGWITHROBOTID_H

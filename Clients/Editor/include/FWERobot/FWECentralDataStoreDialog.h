#ifndef FWECENTRALDATASTOREDIALOG_H
#define FWECENTRALDATASTOREDIALOG_H

#include "FWERobot/FWERobotDataStoreDialog.h"

/// The same dialog for the central server a robot is connected through,
/// with its own geometry and its own marks.
class FWECentralDataStoreDialog : public FWERobotDataStoreDialog
{
  Q_OBJECT

public:
  FWECentralDataStoreDialog(QWidget *parent, bool isRestore);
  ~FWECentralDataStoreDialog() override;

  static KxQDialogWithRobotId *create(QWidget *parent);

public slots:
  void setRobotId(int robotId) override;
};

#endif // FWECENTRALDATASTOREDIALOG_H

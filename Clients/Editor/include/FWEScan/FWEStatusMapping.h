#ifndef FWESTATUSMAPPING_H
#define FWESTATUSMAPPING_H

#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class KxQMappingStatusData;
class QLabel;

/// Permanent status-bar widget shown while the current robot makes a map;
/// it also reports the robot's answers to mapping start and stop requests.
class FWEStatusMapping : public QWidget, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  FWEStatusMapping(int robotId, QWidget *parent);
  ~FWEStatusMapping() override;

  int robotId() const override { return myRobotId; }
  QLabel *textLabel() const { return myTextLabel; }
  /// The start error box while it is open, else null.
  QMessageBox *startErrorBox() const { return myStartErrorBox.data(); }

public slots:
  virtual void handleInitialized();
  virtual void handleSubjectChanged();
  virtual void handleDestroyed();
  void setRobotId(int robotId) override;
  virtual void handleIconPathChanged();

private:
  void showStartError(const QString &text);

  int myRobotId = 0;
  QPointer<KxQMappingStatusData> myMappingStatusData;
  QPixmap myPixmap;
  QLabel *myIconLabel = nullptr;
  QLabel *myTextLabel = nullptr;
  /// The start result last reported with a box; a box opens only for a
  /// new one.
  int myReportedStartResult = 0;
  QPointer<QMessageBox> myStartErrorBox;
};

#endif // FWESTATUSMAPPING_H

#ifndef FWETOOLKITINITSTATUSMONITOR_H
#define FWETOOLKITINITSTATUSMONITOR_H

#include "FWEClient/FWEShowsToolkitInitStatus.h"

#include <QObject>

/// Shows the toolkits' connection messages on the main window's status bar;
/// the messages are dropped while there is no main window.
class FWEToolkitInitStatusMonitor : public QObject, public FWEShowsToolkitInitStatus
{
  Q_OBJECT

public:
  explicit FWEToolkitInitStatusMonitor(QObject *parent);
  ~FWEToolkitInitStatusMonitor() override;

  bool handleInvalidUserInfo(int robotId) override;

public slots:
  void handleStatusMessageChanged(QString message) override;
  void handleErrorMessageChanged(QString message) override;
  virtual void handleExitErrorCodeChanged(QString message = QString());
  void reset() override;
  void clear() override;

private:
  void show(const QString &message);
};

#endif // FWETOOLKITINITSTATUSMONITOR_H

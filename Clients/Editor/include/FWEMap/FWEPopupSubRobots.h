#ifndef FWEPOPUPSUBROBOTS_H
#define FWEPOPUPSUBROBOTS_H

#include <QMenu>
#include <QPointer>
#include <QString>

class KxQRobotServerInfo;
class QActionGroup;

/// The connected sub-robots of one central server as checkable entries,
/// rebuilt on every opening; reports the one chosen (0 when the chosen one
/// is chosen again).
class FWEPopupSubRobots : public QMenu
{
  Q_OBJECT

public:
  FWEPopupSubRobots(int centralServerId, int subRobotId, QWidget *parent = nullptr,
                    bool isExcludingOwnMapRobots = false);
  ~FWEPopupSubRobots() override;

  virtual bool hasNoSelectableSubRobot();
  virtual int centralServerId();
  virtual int subRobotId();
  virtual void setSubRobotId(int robotId);
  virtual bool isSelectableSubRobot(int centralServerId, const KxQRobotServerInfo &info,
                                    QString *name = nullptr, int *id = nullptr);

  QString subRobotName() const { return mySubRobotName; }

signals:
  void subRobotIdChanged(int robotId);

public slots:
  virtual void setCentralServerId(int centralServerId);
  virtual void handleAboutToShow();
  virtual void handleRobotConnectionChanged(int robotId, bool isConnected);

protected slots:
  virtual void handleSubRobotActionTriggered(QAction *action);

private:
  int myCentralServerId;
  bool myIsExcludingOwnMapRobots;
  QPointer<QActionGroup> myActionGroup;
  QString mySubRobotName;
  int mySubRobotId;
};

#endif // FWEPOPUPSUBROBOTS_H

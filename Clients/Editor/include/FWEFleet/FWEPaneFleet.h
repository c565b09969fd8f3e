#ifndef FWEPANEFLEET_H
#define FWEPANEFLEET_H

#include <QString>
#include <QWidget>

/// The fleet window's pane of robots: tells which robot the user selected
/// and takes a selection made elsewhere (the fleet map).
class FWEPaneFleet : public QWidget
{
  Q_OBJECT

public:
  explicit FWEPaneFleet(QWidget* parent = nullptr);
  ~FWEPaneFleet() override;

  QString selectedRobot() const { return mySelectedRobot; }

signals:
  void selectedRobotChanged(QString robotName);

public slots:
  virtual void setSelectedRobot(const QString& robotName);

private:
  QString mySelectedRobot;
};

#endif // FWEPANEFLEET_H

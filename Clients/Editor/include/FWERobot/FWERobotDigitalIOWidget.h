#ifndef FWEROBOTDIGITALIOWIDGET_H
#define FWEROBOTDIGITALIOWIDGET_H

#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

class KxQDigitalIOData;
class QLabel;
class QListView;

/// One digital line in a list view: its state icon and its name.
class FWERobotDigitalIOWidget : public QWidget
{
  Q_OBJECT

public:
  enum IoState
  {
    STATE_OFF = 0,
    STATE_PENDING = 1,
    STATE_ON = 2
  };

  FWERobotDigitalIOWidget(KxQDigitalIOData *model, int robotId, const QModelIndex &index,
                          const QString &offIcon, const QString &pendingIcon, const QString &onIcon,
                          QWidget *parent = nullptr);
  ~FWERobotDigitalIOWidget() override;

  int ioState() const { return myIoState; }
  QString ioName() const { return myIoName; }
  QLabel *iconLabel() const { return myIconLabel; }
  QLabel *nameLabel() const { return myNameLabel; }
  /// The picture path the icon shows now.
  QString shownIconPath() const { return myShownIconPath; }

public slots:
  bool isOn();

protected slots:
  virtual void onDataChanged();

protected:
  virtual void updateDisplay();

  int myRobotId;
  QPointer<KxQDigitalIOData> myModel;
  QPersistentModelIndex myIndex;
  int myIoState = STATE_OFF;
  QString myIoName;
  QString myOffIcon;
  QString myPendingIcon;
  QString myOnIcon;
  QString myShownIconPath;
  QLabel *myIconLabel = nullptr;
  QLabel *myNameLabel = nullptr;
};

/// An input line: read-only.
class FWERobotDigitalInputWidget : public FWERobotDigitalIOWidget
{
  Q_OBJECT

public:
  FWERobotDigitalInputWidget(KxQDigitalIOData *model, int robotId, const QModelIndex &index,
                             QWidget *parent = nullptr);
  ~FWERobotDigitalInputWidget() override;
};

/// An output line: a click on its icon or Space switches it; the icon
/// shows the pending state until the robot's next update.
class FWERobotDigitalOutputWidget : public FWERobotDigitalIOWidget
{
  Q_OBJECT

public:
  FWERobotDigitalOutputWidget(KxQDigitalIOData *model, int robotId, const QModelIndex &index,
                              QListView *listView, QWidget *parent = nullptr);
  ~FWERobotDigitalOutputWidget() override;

protected:
  virtual void toggleOutput();
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;

private:
  bool isInIcon(const QPoint &pos) const;

  QPointer<QListView> myListView;
};

#endif // FWEROBOTDIGITALIOWIDGET_H

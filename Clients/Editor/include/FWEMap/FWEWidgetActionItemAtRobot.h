#ifndef FWEWIDGETACTIONITEMATROBOT_H
#define FWEWIDGETACTIONITEMATROBOT_H

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidgetAction>

class FWEEditMapWindow;
class KxQButtonWithPopup;
class QActionGroup;
class QMenu;

/// The Item at Robot button of a map pane tool bar: its menu offers a goal
/// and every group type of the map; choosing one adds such an item at the
/// pose of the robot shown in the window's robot pane, as one undo step.
class FWEWidgetActionItemAtRobot : public QWidgetAction
{
  Q_OBJECT

public:
  FWEWidgetActionItemAtRobot(FWEEditMapWindow *mapWindow, QObject *parent);
  ~FWEWidgetActionItemAtRobot() override;

  virtual QString dataSubjectType();
  virtual void moveToFront(const QString &text, QStringList &list);
  QMenu *itemAtRobotMenu() const;

protected:
  QWidget *createWidget(QWidget *parent) override;

protected slots:
  void handleChanged();
  void handlePopupAboutToShow();
  void handleItemAtRobotPopupTriggered(QAction *action);
  void handleItemAtRobotButtonClicked();

private:
  void createItem();

  QPointer<FWEEditMapWindow> myMapWindowPtr;
  QPointer<KxQButtonWithPopup> myItemAtRobotButton;
  QPointer<QMenu> myItemAtRobotPopup;
  QPointer<QActionGroup> myActionGroup;
  QString myDataSubjectType;
};

#endif // FWEWIDGETACTIONITEMATROBOT_H

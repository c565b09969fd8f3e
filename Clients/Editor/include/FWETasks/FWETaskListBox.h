#ifndef FWETASKLISTBOX_H
#define FWETASKLISTBOX_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQRouteListBox.h"

#include <QMap>
#include <QPixmap>
#include <QPointer>

class KxQPopupMenu;
class QAction;
class QListWidgetItem;
class QMenu;

/// The macros or routes of a robot's map with the "< All >" entry, the
/// route in progress marked by an icon, and a menu that runs an entry.
class FWETaskListBox : public KxQRouteListBox, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  enum
  {
    PATROL_ONCE_ENTRY = 141,
    PATROL_LOOP_ENTRY = 142,
    FIND_ON_MAP_ENTRY = 144,
    EXECUTE_ENTRY = 146
  };

  FWETaskListBox(const QString &labelText, int robotId, int listType, KxQTaskListData *taskList,
                 QWidget *parent = nullptr, const char *name = nullptr,
                 Qt::WindowFlags flags = Qt::WindowFlags(), bool showAll = false);
  ~FWETaskListBox() override;

  int robotId() const override { return myBoxRobotId; }
  int inProgressRow() const { return myInProgressRow; }
  const QPixmap &inProgressPixmap() const { return myInProgressPixmap; }
  KxQPopupMenu *contextMenu() const { return myContextMenu; }
  /// The in-progress icon scaled for a font of this height.
  static QPixmap scaledInProgressPixmap(const QPixmap &pixmap, int fontHeight);

  void setRouteListData(KxQTaskListData *data) override;

signals:
  void findRouteOnMap(QString routeName);
  void goalTypesFilterChanged();

public slots:
  void setRobotId(int robotId) override;
  virtual void handleRouteInProgressChanged(QString routeName, int taskIndex);
  virtual void handleGoalInProgressChanged(QString goalName);
  virtual void handleContextMenuRequested(const QPoint &pos);
  virtual void handlePopupActivated(QAction *action);
  virtual void handleGoalTypesPopupActivated(QAction *action);

private:
  void markRow(int row);

  int myBoxRobotId = 0;
  int myInProgressRow = -1;
  QPixmap myInProgressPixmap;
  KxQPopupMenu *myContextMenu = nullptr;
  QPointer<QMenu> myGoalTypesPopupMenu;
  QMap<QString, int> myGoalDisplayToTypeMap;
  QListWidgetItem *myClickedItem = nullptr;
};

#endif // FWETASKLISTBOX_H

#ifndef FWEROBOTDATASTOREMULTITABLE_H
#define FWEROBOTDATASTOREMULTITABLE_H

#include "FWEWidgets/FWERobotMultiTable.h"
#include "KxQTree/KxQFlatDataItem.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

class FWERobotDataStoreUserPrefs;
class KxQArgRobotPlusCentralProxyModel;
class KxQArgTreeView;
class KxQFilterUserPrefsProxyModel;
class KxQRobotToolkit;
class QMenu;
class QSplitter;

/// The "Details" tables: the marked data store items of a robot and of its
/// central server, with their values, dealt over as many tables as the
/// column count says.
class FWERobotDataStoreMultiTable : public FWERobotMultiTable
{
  Q_OBJECT

public:
  FWERobotDataStoreMultiTable(QWidget *parent, const QString &ownerText);
  ~FWERobotDataStoreMultiTable() override;

  KxQArgTreeView *table(int i) const { return myTableList.value(i); }
  QWidget *container(int i) const { return myContainerList.value(i); }
  QSplitter *splitter() const { return myDetailsTableSplitter; }
  /// The items table i shows (name, and true for the robot's own).
  QList<KxQFlatDataItem> tableItems(int i) const { return myTableItems.value(i); }
  /// Builds the context menu of a table at pos (for tests; the caller owns it).
  QMenu *createContextMenu(KxQArgTreeView *table, const QPoint &pos);

public slots:
  void onColumnCountAction();
  void onHideAction();

protected slots:
  void handleDataStoreMapPrefsChanged();
  void updateTables(int robotId) override;
  int tableCount() override;
  void onCustomContextMenuRequested(const QPoint &pos);

private:
  void distributeDetailsTableSplitter();
  void updateToolTip(KxQRobotToolkit *toolkit);
  static FWERobotDataStoreUserPrefs *marks(int type);

  QSplitter *myDetailsTableSplitter = nullptr;
  QList<KxQArgTreeView *> myTableList;
  QList<KxQFilterUserPrefsProxyModel *> myProxyList;
  QMap<int, QList<KxQFlatDataItem>> myTableItems;
  QList<QWidget *> myContainerList;
  QString myOwnerText;
  bool myIsNudgeWider = true;
  KxQFlatDataItem myHideItem;
  QPointer<KxQArgRobotPlusCentralProxyModel> myRobotPlusCentralModel;
};

#endif // FWEROBOTDATASTOREMULTITABLE_H

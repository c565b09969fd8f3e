#ifndef FWEROBOTDATASTOREDIALOG_H
#define FWEROBOTDATASTOREDIALOG_H

#include "KxQGui/KxQDialogWithRobotId.h"

#include <QPointer>
#include <QStringList>

class FWEDialogUserPrefs;
class FWERobotDataStoreUserPrefs;
class KxQArgSearchProxyModel;
class KxQArgTreeView;
class KxQDataStoreData;
class KxQLabel;
class KxQLineEdit;
class KxQPushButton;
class QMenu;

/// "Robot Details": a robot's data store as a searchable tree; selected
/// items are marked for the details tables under the maps.
class FWERobotDataStoreDialog : public KxQDialogWithRobotId
{
  Q_OBJECT

public:
  FWERobotDataStoreDialog(QWidget *parent, bool isRestore);
  ~FWERobotDataStoreDialog() override;

  /// Makes the robot tools' dialog of this kind (main window as parent).
  static KxQDialogWithRobotId *create(QWidget *parent);

  KxQLabel *titleLabel() const { return myTitleLabel; }
  KxQLineEdit *searchLineEdit() const { return mySearchLineEdit; }
  KxQArgTreeView *treeView() const { return myDataStoreTreeView; }
  KxQPushButton *visibleInMapButton() const { return myVisibleInMapButton; }
  KxQPushButton *okButton() const { return myOkButton; }
  FWERobotDataStoreUserPrefs *dataStoreUserPrefs() const;
  /// The context menu at pos of the tree view (for tests; caller owns it).
  QMenu *createContextMenu(const QPoint &pos);

signals:
  void findText(QString subString, int flags, bool isExpertParamsChecked);

public slots:
  void setRobotId(int robotId) override;
  virtual void handleFindText(QString subString, int flags, bool isExpertParamsChecked);

protected slots:
  virtual void onSelectionChanged();
  virtual void onVisibleInMapButtonClicked();
  virtual void handleSearchTextChanged(QString text);
  virtual void onCustomContextMenuRequested(QPoint pos);

protected:
  virtual void restoreDialogState();
  virtual void saveDialogState();
  virtual void finishDialog(int result);
  virtual void updateVisibleInMapButton();
  virtual void refreshFind();
  virtual void setSelectedVisibleInMap(bool isShow);
  virtual bool isSelectedVisibleInMap();
  virtual void expandFirstItem();
  void showEvent(QShowEvent *event) override;

  QStringList selectedItemNames();

  QPointer<FWEDialogUserPrefs> myDialogUserPrefsPtr;
  QPointer<FWERobotDataStoreUserPrefs> myDataStoreUserPrefsPtr;
  QPointer<KxQDataStoreData> myDataStoreDataPtr;
  QPointer<KxQArgSearchProxyModel> mySearchProxyModel;
  KxQLabel *myTitleLabel = nullptr;
  KxQLineEdit *mySearchLineEdit = nullptr;
  KxQArgTreeView *myDataStoreTreeView = nullptr;
  KxQPushButton *myVisibleInMapButton = nullptr;
  bool myIsShowNext = false;
  KxQPushButton *myOkButton = nullptr;
  bool myIsRobotSet = false;
};

#endif // FWEROBOTDATASTOREDIALOG_H

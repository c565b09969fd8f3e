#ifndef FWEJOBCOLUMNDELEGATES_H
#define FWEJOBCOLUMNDELEGATES_H

#include "KxQRobot/KxQQueueData.h"

#include <QMessageBox>
#include <QPointer>
#include <QStyledItemDelegate>

class KxQMapData;
class KxQQueueData;
class QAbstractButton;
class QMessageBox;
class QSortFilterProxyModel;

/// Question icon, Yes and No, Yes the default and No on Escape.
void setUpJobQuestionBox(QMessageBox *box);
/// Whether the box gives the button the Yes role.
bool isYesRole(QMessageBox *box, QAbstractButton *button);

/// Common part of the job column delegates: the proxy (or none), the queue
/// model and the question box. The box belongs to the delegate: a new one
/// replaces (and deletes) the previous one.
class FWEJobColumnDelegateBase : public QStyledItemDelegate
{
  Q_OBJECT

public:
  FWEJobColumnDelegateBase(QSortFilterProxyModel *proxy, QObject *parent);
  ~FWEJobColumnDelegateBase() override;

  QMessageBox *messageBox() const { return myMessageBox.data(); }
  KxQQueueData *queueData() const { return myQueueDataPtr.data(); }

protected slots:
  virtual void onButtonClicked(QAbstractButton *button) = 0;

protected:
  /// The view's index as an index of the queue model.
  QModelIndex sourceIndex(const QModelIndex &index) const;
  /// Replaces the box by a new one, child of the main window.
  void makeMessageBox();
  /// Shows the pending question, or answers it Yes at once without a
  /// confirmation.
  void ask(bool isConfirm);

  QPointer<QSortFilterProxyModel> myProxyModelPtr;
  QPointer<KxQQueueData> myQueueDataPtr;
  QPointer<QMessageBox> myMessageBox;
};

/// Edits a segment's priority in a spin box; the change is asked first.
class FWEJobPriorityColumnDelegate : public FWEJobColumnDelegateBase
{
  Q_OBJECT

public:
  FWEJobPriorityColumnDelegate(QSortFilterProxyModel *proxy, int isConfirmChange, QObject *parent);
  ~FWEJobPriorityColumnDelegate() override;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const override;
  virtual void setQueueData(QObject *queueData);

protected slots:
  void onButtonClicked(QAbstractButton *button) override;

private:
  int myIsConfirmChange;
};

/// Edits a segment's goal with the map's goals; the change is asked first.
class FWEJobGoalColumnDelegate : public FWEJobColumnDelegateBase
{
  Q_OBJECT

public:
  FWEJobGoalColumnDelegate(QSortFilterProxyModel *proxy, bool isConfirmChange, bool hasEmptyGoal,
                           QObject *parent);
  ~FWEJobGoalColumnDelegate() override;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const override;
  virtual void setQueueData(QObject *queueData);
  virtual void setMapData(KxQMapData *mapData);
  /// The map's goal names, sorted.
  QStringList goalNames() const;

protected slots:
  void onButtonClicked(QAbstractButton *button) override;
  void closeComboBox();

private:
  QPointer<KxQMapData> myMapDataPtr;
  bool myIsConfirmChange;
  bool myHasEmptyGoal;
};

/// Draws the state picture of a job or segment; a click on a segment whose
/// change failed explains the failure, and Ok acknowledges it.
class FWEJobIconColumnDelegate : public FWEJobColumnDelegateBase
{
  Q_OBJECT

public:
  FWEJobIconColumnDelegate(QSortFilterProxyModel *proxy, QObject *parent);
  ~FWEJobIconColumnDelegate() override;

  /// The picture file of a cell ("" for none).
  QString pictureFile(const QModelIndex &index) const;
  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
  virtual void setQueueData(QObject *queueData);
  virtual void showFailureReason(const QModelIndex &index);

protected slots:
  void onButtonClicked(QAbstractButton *button) override;
};

#endif // FWEJOBCOLUMNDELEGATES_H

#ifndef FWEEDITDIALOGMAPITEM_H
#define FWEEDITDIALOGMAPITEM_H

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QString>

class FWEEditMapWindow;
class FWEEditWidgetMapItem;
class FWEUndoStack;
class KxQCoordDataSubject;
class KxQMapViewWidget;
class KxQPushButton;

/// The map window's item dialog: edits one map object, or one field of
/// several objects of a type, through the window's undo stack. It titles
/// itself after the object, opens beside the point where the edit was
/// asked for, and comes back for each type where and as large as it was.
class FWEEditDialogMapItem : public QDialog
{
  Q_OBJECT

public:
  /// Field codes of a bulk edit (those of the edit boxes).
  enum BulkField
  {
    BULK_DESCRIPTION = 1,
    BULK_HEADING = 2,
    BULK_X = 3,
    BULK_Y = 4,
    BULK_SIZE = 5,
    BULK_PARAMETERS = 6
  };

  /// The title is not used: each edit titles the dialog.
  FWEEditDialogMapItem(const QString &title, FWEEditMapWindow *window, FWEUndoStack *undoStack,
                       QWidget *parent, const char *name, bool isEditGroup, bool isSingleUse);
  ~FWEEditDialogMapItem() override;

  /// Runs the dialog for one subject beside the map point; the dialog's
  /// result (1 accepted, 0 rejected) when modal, else 0 once shown.
  virtual int editItem(KxQCoordDataSubject *subject, const QPointF &mapPoint, bool isEditAllowed);
  /// Runs the dialog for one field of several subjects of a type.
  virtual int bulkEdit(KxQCoordDataSubject *subject, const QList<KxQCoordDataSubject *> &subjects,
                       int field, const QString &paramName, const QPointF &mapPoint,
                       bool isEditAllowed);

  virtual FWEEditMapWindow *editMapWindow();
  virtual int edit(KxQCoordDataSubject *subject, const QPointF &mapPoint, bool isEditable);
  virtual int editSelected(KxQCoordDataSubject *subject,
                           const QList<KxQCoordDataSubject *> &subjects, int field,
                           const QString &paramName, const QPointF &mapPoint, bool isEditable);
  /// The object of a single edit, or null.
  KxQCoordDataSubject *subject() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  FWEEditMapWindow *window() const;
  FWEUndoStack *undoStack() const { return myUndoStack; }
  FWEEditWidgetMapItem *editWidget() const { return myEditWidgetMapItem; }
  KxQPushButton *okButton() const { return myOkButton; }
  KxQPushButton *cancelButton() const { return myCancelButton; }
  bool isEditGroup() const { return myIsEditGroup; }
  bool isSingleUse() const { return myIsSingleUse; }

public slots:
  virtual void handleOk();
  void accept() override;
  void reject() override;

protected:
  virtual void finishEdit();
  /// Starts the edit and shows the dialog beside the point; the result of
  /// exec() when modal, else 0.
  virtual int showEditor(bool isMultiEdit, KxQCoordDataSubject *subject,
                         const QList<KxQCoordDataSubject *> &subjects, int field,
                         const QString &paramName, const QPointF &mapPoint, bool isEditable,
                         bool isGroupMember);

private:
  void placeAt(const QPointF &mapPoint);

  QPointer<FWEEditMapWindow> myWindow;
  FWEUndoStack *myUndoStack;
  QPointer<KxQMapViewWidget> myMapViewPtr;
  FWEEditWidgetMapItem *myEditWidgetMapItem;
  KxQPushButton *myOkButton;
  KxQPushButton *myCancelButton;
  QMap<QString, QSize> mySizes;
  QMap<QString, QPoint> myPositions;
  bool myIsEditGroup;
  bool myIsSingleUse;
};

#endif // FWEEDITDIALOGMAPITEM_H

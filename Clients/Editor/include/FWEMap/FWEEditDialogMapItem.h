#ifndef FWEEDITDIALOGMAPITEM_H
#define FWEEDITDIALOGMAPITEM_H

#include <QDialog>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>

class FWEEditMapWindow;
class FWEUndoStack;
class KxQCoordDataSubject;

/// The map window's item dialog: edits one map object, or one field of
/// several objects of a type, through the window's undo stack.
class FWEEditDialogMapItem : public QDialog
{
  Q_OBJECT

public:
  /// Field codes of a bulk edit.
  enum BulkField
  {
    BULK_DESCRIPTION = 1,
    BULK_HEADING = 2,
    BULK_X = 3,
    BULK_Y = 4,
    BULK_SIZE = 5,
    BULK_PARAMETERS = 6
  };

  FWEEditDialogMapItem(const QString& title, FWEEditMapWindow* window, FWEUndoStack* undoStack,
                       QWidget* parent, const char* name, bool isEditGroup, bool isSingleUse);
  ~FWEEditDialogMapItem() override;

  /// Runs the dialog for one subject beside the map point; the dialog's
  /// result (1 accepted, 0 rejected) when modal, else 0 once shown.
  virtual int editItem(KxQCoordDataSubject* subject, const QPointF& mapPoint, bool isEditAllowed);
  /// Runs the dialog for one field of several subjects of a type.
  virtual int bulkEdit(KxQCoordDataSubject* subject, const QList<KxQCoordDataSubject*>& subjects,
                       int field, const QString& paramName, const QPointF& mapPoint,
                       bool isEditAllowed);

  KxQCoordDataSubject* subject() const;
  FWEEditMapWindow* window() const;
  FWEUndoStack* undoStack() const { return myUndoStack; }

protected:
  virtual int run(const QPointF& mapPoint);

private:
  QPointer<FWEEditMapWindow> myWindow;
  FWEUndoStack* myUndoStack;
  QPointer<KxQCoordDataSubject> mySubject;
  bool myIsEditGroup;
  bool myIsSingleUse;
};

#endif // FWEEDITDIALOGMAPITEM_H

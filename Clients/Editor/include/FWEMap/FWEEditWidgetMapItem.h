#ifndef FWEEDITWIDGETMAPITEM_H
#define FWEEDITWIDGETMAPITEM_H

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class FWEEditBoxMapItem;
class FWEEditMapWindow;
class FWEUndoStack;
class KxQCoordDataSubject;
class KxQMapViewWidget;
class QStackedWidget;

/// The property editor of map objects: one edit box per kind of object in
/// a stack, the one that fits the object shown under a title. It edits one
/// object, or one field of several objects of a type.
class FWEEditWidgetMapItem : public QWidget
{
  Q_OBJECT

public:
  /// Box ids: the index of each box in the stack.
  enum BoxId
  {
    BOX_ITEM = 0,
    BOX_POSE = 1,
    BOX_POSE_TYPED = 2,
    BOX_REPEATABLE_LABEL = 3,
    BOX_LINE = 4,
    BOX_LINE_TYPED = 5,
    BOX_RECT = 6,
    BOX_RECT_TYPED = 7,
    BOX_GROUP_PARENT = 8,
    BOX_GROUP = 9,
    BOX_COUNT = 10
  };

  /// The widget of a dialog: every box, empty.
  FWEEditWidgetMapItem(FWEEditMapWindow *window, FWEUndoStack *undoStack, KxQMapViewWidget *mapView,
                       const char *name = "FWEEditWidgetMapItem");
  /// The widget of one object (a group's member): only its box.
  FWEEditWidgetMapItem(KxQCoordDataSubject *subject, FWEEditMapWindow *window,
                       FWEUndoStack *undoStack, KxQMapViewWidget *mapView,
                       const char *name = "FWEEditWidgetMapItem");
  ~FWEEditWidgetMapItem() override;

  virtual FWEEditMapWindow *editMapWindow();
  virtual void edit(KxQCoordDataSubject *subject, bool isEditable);
  virtual void editSelected(KxQCoordDataSubject *subject,
                            const QList<KxQCoordDataSubject *> &subjects, int field,
                            const QString &paramName, bool isEditable);
  virtual KxQCoordDataSubject *subject();
  virtual bool apply();
  virtual void cancel();
  /// Switches the boxes; the caller ends the previous edit first.
  virtual void setSubject(bool isMultiEdit, KxQCoordDataSubject *subject,
                          const QList<KxQCoordDataSubject *> &subjects, int field,
                          const QString &paramName, bool isEditable, bool isGroupMember);
  virtual bool isValid(KxQCoordDataSubject *subject, bool isGroupMember);
  virtual QString title();
  virtual KxQCoordDataSubject *currentSubject();
  virtual void setCurrentSubject(KxQCoordDataSubject *subject);
  virtual FWEEditBoxMapItem *currentBox();
  virtual int boxIdForSubject(KxQCoordDataSubject *subject, bool isGroupMember);

  FWEEditBoxMapItem *box(int boxId) const;
  QStackedWidget *boxStack() const { return myBoxStack; }

signals:
  void validChanged(bool isValid);

protected:
  void showEvent(QShowEvent *event) override;

private:
  void init();
  FWEEditBoxMapItem *createBox(int boxId);
  /// The box of boxId, made when first needed where every kind is edited.
  FWEEditBoxMapItem *boxToShow(int boxId);
  void updateTitle(bool isMultiEdit, int boxId, KxQCoordDataSubject *subject, int field,
                   const QString &paramName);

  FWEEditMapWindow *myMapWindow;
  QPointer<FWEUndoStack> myUndoStackPtr;
  QPointer<KxQMapViewWidget> myMapViewPtr;
  QPointer<KxQCoordDataSubject> mySubjectPtr;
  QStackedWidget *myBoxStack;
  FWEEditBoxMapItem *myEditBoxes[BOX_COUNT];
  /// Every kind of item may be edited here (the boxes are made as needed).
  bool myIsForAnyKind = false;
  QString myTitle;
};

#endif // FWEEDITWIDGETMAPITEM_H

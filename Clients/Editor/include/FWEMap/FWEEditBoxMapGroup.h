#ifndef FWEEDITBOXMAPGROUP_H
#define FWEEDITBOXMAPGROUP_H

#include "FWEMap/FWEEditBoxMapItem.h"

class FWEEditMapWindow;
class KxQGroupData;
class QStackedWidget;
class QTreeWidget;

/// The box of a whole custom group: a tree of the group and its members
/// beside a stack of editors, one per entry shown so far. Applying the box
/// applies every editor, each as an undo step of its own.
class FWEEditBoxMapGroup : public FWEEditBoxMapItem
{
  Q_OBJECT

public:
  FWEEditBoxMapGroup(FWEEditMapWindow *window, KxQCoordDataSubject *subject,
                     KxQMapViewWidget *mapView, FWEUndoStack *undoStack, QWidget *parent,
                     FWEEditWidgetMapItem *editWidget);
  ~FWEEditBoxMapGroup() override;

  bool apply() override;
  void cancel() override;
  bool validate(QString *errorText) override;
  void clearFields() override;

  virtual KxQGroupData *group();
  virtual void updateMemberTree();
  virtual KxQCoordDataSubject *selectedSubject();
  virtual int indexOfSubjectWidget(KxQCoordDataSubject *subject);
  virtual void showSubject(KxQCoordDataSubject *subject);
  virtual void removeMemberWidgets();

  QTreeWidget *treeWidget() const { return myTreeWidget; }
  QStackedWidget *widgetStack() const { return myWidgetStack; }

public slots:
  void handleSubjectChanged() override;
  virtual void handleParamsChanged();
  virtual void onItemSelectionChanged();
  virtual void onEditedChanged();

protected:
  void doSetSubject(KxQCoordDataSubject *subject) override;
  /// A member editor for the subject; its index in the stack, -1 on failure.
  int addMemberWidget(KxQCoordDataSubject *subject);

private:
  /// The current box of each member editor, in stack order.
  QList<FWEEditBoxMapItem *> memberBoxes();

  FWEEditMapWindow *myMapWindow;
  QTreeWidget *myTreeWidget;
  QStackedWidget *myWidgetStack;
  QPointer<KxQCoordDataSubject> mySelectedSubject;
};

#endif // FWEEDITBOXMAPGROUP_H

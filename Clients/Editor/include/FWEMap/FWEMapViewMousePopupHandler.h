#ifndef FWEMAPVIEWMOUSEPOPUPHANDLER_H
#define FWEMAPVIEWMOUSEPOPUPHANDLER_H

#include "FWEMap/FWEMapViewMouseItemPickHandler.h"

#include <QList>
#include <QPoint>
#include <QPointer>

class FWEEditMapWindow;
class KxQCoordDataSubject;
class KxQMapData;
class KxQMapCoordItem;
class KxQPopupMenu;
class QAction;

/// The right-button context menu of a map edit window: edit, bulk-edit,
/// select under the click, duplicate, custom groups, cut and the matches
/// of the clicked object (or of the selection).
class FWEMapViewMousePopupHandler : public FWEMapViewMouseItemPickHandler
{
  Q_OBJECT

public:
  /// First field code of a single parameter: code 7 + n edits parameter n.
  static const int FIRST_PARAM_CODE = 7;
  /// Renamings tried for a duplicate's free name.
  static const int MAX_COPY_NAME_TRIES = 100000;

  FWEMapViewMousePopupHandler(FWEEditMapWindow *mapWindow, QObject *view, int button, int state,
                              QObject *parent = nullptr, const char *name = nullptr);
  ~FWEMapViewMousePopupHandler() override;

  virtual void doBulkEdit(int fieldCode);
  virtual void hidePopup();
  virtual void setMatchItemsVisible(bool isShown);
  virtual QList<KxQMapCoordItem *> itemsUnderClick();
  virtual KxQMapCoordItem *topItemUnderClick();
  virtual void duplicateItem(bool isToViewCentre);
  virtual KxQDoubleRect clickRect();
  virtual void updateStatusTips();
  virtual bool confirmGroupInfo();
  virtual bool validateGroupChildren(QList<KxQCoordDataSubject *> *children);

  /// The match keys the patterns find in a text: a match right after "("
  /// is passed over; a pattern matching empty text moves on one character.
  static QStringList findMatchKeys(const QStringList &patterns, const QString &text);
  /// A free copy name for a tag: tag_Copy, then tag_Copy_0, tag_Copy_1 ...
  static QString copyName(const QString &tag, KxQMapData *mapData);

  KxQPopupMenu *popupMenu() const;
  KxQPopupMenu *bulkEditMenu() const { return myBulkEditPopupMenu; }
  KxQPopupMenu *selectUnderMenu() const { return mySelectUnderPopupMenu; }
  KxQMapCoordItem *clickedItem() const;
  bool isMultiSelect() const { return myIsMultiSelect; }
  bool isPressed() const { return myIsPressed; }
  QAction *editAction() const { return myEditAction; }
  QAction *bulkEditMenuAction() const { return myBulkEditMenuAction; }
  QAction *createGroupAction() const { return myCreateGroupAction; }
  QAction *selectUnderMenuAction() const { return mySelectUnderMenuAction; }
  QAction *duplicateAction() const { return myDuplicateAction; }
  QAction *duplicateInPlaceAction() const { return myDuplicateInPlaceAction; }
  QAction *cutAction() const { return myCutAction; }
  QAction *showMatchesAction() const { return myShowMatchesAction; }
  QAction *hideMatchesAction() const { return myHideMatchesAction; }

public slots:
  virtual void handlePropertiesItem();
  virtual void handleBulkEditPopupAboutToShow();
  virtual void handleCreateGroupItem();
  virtual void handleSelectUnderPopupAboutToShow();
  virtual void handleDuplicateItem();
  virtual void handleDuplicateItemInPlace();
  virtual void handleCutItem();
  virtual void handleShowMatchItems();
  virtual void handleHideMatchItems();
  void handleMousePressed(const QPoint &pt, int state, int button) override;
  void handleMouseMoved(const QPoint &pt, int state, int buttons) override;
  void handleMouseReleased(const QPoint &pt, int state, int button) override;
  virtual void handlePopupHovered(QAction *action);

protected slots:
  virtual void handleBulkEditDescription();
  virtual void handleBulkEditX();
  virtual void handleBulkEditY();
  virtual void handleBulkEditHeading();
  virtual void handleBulkEditSize();
  virtual void handleBulkEditAllParams();
  virtual void handleBulkEditSingleParam();
  virtual void handleSelectUnderById();

private:
  /// Whether an object under the click is left out as protected map data.
  bool isSkippedDataItem(KxQMapCoordItem *item);
  /// The name a warning lists an object by.
  QString listName(KxQCoordDataSubject *subject);
  FWEEditMapWindow *mapWindow() const;

  QPointer<FWEEditMapWindow> myMapWindowPtr;
  bool myIsPressed;
  int myPressState;
  QPoint myPressPoint;
  QPointer<KxQPopupMenu> myPopupMenuPtr;
  QAction *myEditAction;
  QAction *myBulkEditMenuAction;
  QAction *myCreateGroupAction;
  QAction *mySelectUnderMenuAction;
  QAction *myDuplicateAction;
  QAction *myDuplicateInPlaceAction;
  QAction *myCutAction;
  QAction *myShowMatchesAction;
  QAction *myHideMatchesAction;
  KxQPopupMenu *myBulkEditPopupMenu;
  KxQPopupMenu *mySelectUnderPopupMenu;
  QPointer<KxQMapCoordItem> myItemPtr;
  /// The objects of the "Select" entries, by entry.
  QList<QPointer<KxQMapCoordItem>> mySelectUnderItems;
  bool myIsMultiSelect;
};

#endif // FWEMAPVIEWMOUSEPOPUPHANDLER_H

#ifndef FWEMAPVIEWEDITABLEMODEMANAGER_H
#define FWEMAPVIEWEDITABLEMODEMANAGER_H

#include "FWEMap/FWEMapViewModeManager.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

class FWEEditMapWindow;
class FWEMapViewMouseSelectHandler;
class KxQMapViewMouseHandler;

/// The mode manager of a map edit window: the base's modes plus selecting,
/// adding, erasing, inserting and goal picking, the Delete, Space and
/// Return keys, the add-item cursors and sub types, and the snapping state
/// of interactive edits.
class FWEMapViewEditableModeManager : public FWEMapViewModeManager
{
  Q_OBJECT

public:
  /// The handlers the manager owns, by row of its handler table.
  enum HandlerId
  {
    ITEM_EDIT_A = 0,
    ITEM_EDIT_B,
    ITEM_FOCUS_A,
    ITEM_FOCUS_B,
    POPUP,
    SCAN_POPUP,
    SELECT_A,
    SELECT_B,
    GOAL_DRAG,
    GOAL_PICK,
    ERASE,
    KEY_DELETE,
    KEY_DESELECT,
    KEY_EDIT,
    HANDLER_COUNT
  };

  explicit FWEMapViewEditableModeManager(FWEEditMapWindow *window);
  ~FWEMapViewEditableModeManager() override;

  /// The editable mode manager of the main window's active map window, or
  /// null.
  static FWEMapViewEditableModeManager *activeManager();
  /// The cursor file stem of an add-item type: "insert_" and the type,
  /// lower-cased; empty for a type that could leave the cursor folder (it
  /// gets the "insert_item" cursor).
  static QString addItemCursorStem(const QString &type);

  bool isSnap() override;
  bool isSnappableInProgress() override;

  virtual QString activeSubType(const QString &parentType);
  virtual QCursor *rotateCursor();
  virtual QCursor *eraseCursor();
  virtual QCursor *goalPickCursor();
  virtual KxQMapViewMouseHandler *getAddItemHandler(const QString &type);
  virtual QCursor *addItemCursor(const QString &type);
  virtual QString resolveAddItemType(const QString &parentType);

  FWEMapViewMouseSelectHandler *selectHandler();
  /// A handler of the table, or null where it was not made.
  QObject *handler(HandlerId id) const;
  FWEEditMapWindow *mapWindow() const;

public slots:
  void setSnap(bool isSnap) override;
  void setSnappableInProgress(bool isInProgress) override;
  virtual void setActiveSubType(QString parentType, QString subType,
                                bool isSetOnlyIfParentActive = true);
  virtual void setEraserSize(int globalDimension);
  virtual void resetAddItemHandlers();

signals:
  void snapChanged(bool isSnap);

protected:
  void setNormalModeActive(bool isActive) override;
  void setTrackingRobotModeActive(bool isActive) override;
  void setSelectModeActive(bool isActive) override;
  bool setAddItemModeActive(bool isActive, const QString &type) override;
  void setMapInsertModeActive(bool isActive) override;
  void setErasePointsModeActive(bool isActive) override;
  void setGoalPickModeActive(bool isActive) override;
  void setGoToGoalModeActive(bool isActive) override;
  void setGoToPointModeActive(bool isActive) override;
  QCursor *findCursor() override;

  /// Makes the add-item handler of a type; none until the add handlers
  /// exist, so the add-item mode is refused.
  virtual KxQMapViewMouseHandler *createAddItemHandler(const QString &type);
  /// Whether a kept add-item handler may serve again, and whether it has
  /// what it needs to add objects.
  virtual bool isAddItemHandlerReady(KxQMapViewMouseHandler *handler);
  virtual bool isAddItemHandlerValid(KxQMapViewMouseHandler *handler);
  /// Applies the handler table's rows of one mode operation.
  void applyHandlerRules(int modeOperation, bool isActive);

  struct SubTypeInfo
  {
    QString activeSubType;
    QStringList reserved1;
    QStringList reserved2;
  };

  bool myIsSnap;
  bool myIsSnappableInProgress;
  QPointer<FWEEditMapWindow> myMapWindowPtr;
  QCursor *myEraseCursor;
  QCursor *myRotateCursor;
  QCursor *myGoalPickCursor;
  QPointer<QObject> myHandlers[HANDLER_COUNT];
  QPointer<KxQMapViewMouseHandler> myActiveAddItemHandler;
  QMap<QString, SubTypeInfo> mySubTypeInfo;
  QMap<QString, QPointer<KxQMapViewMouseHandler>> myAddItemHandlers;
  QMap<QString, QCursor *> myAddItemCursors;
};

#endif // FWEMAPVIEWEDITABLEMODEMANAGER_H

#ifndef FWEMAPVIEWMOUSEITEMFOCUSHANDLER_H
#define FWEMAPVIEWMOUSEITEMFOCUSHANDLER_H

#include "KxQMap/KxQMapViewMouseItemFocusHandler.h"

#include <QPoint>
#include <QPointer>

class FWEMapViewEditableModeManager;
class KxQCoordDataSubject;
class KxQMap;
class KxQMapViewWidget;

/// Hover feedback of the edit window: highlights the object under the
/// pointer and sets the cursor to what a press would do there (move,
/// resize along the handle's direction, drag an end point, rotate).
class FWEMapViewMouseItemFocusHandler : public KxQMapViewMouseItemFocusHandler
{
  Q_OBJECT

public:
  /// Cursor kinds besides Qt's shapes.
  enum
  {
    CURSOR_DEFAULT = 0,
    CURSOR_ROTATE = 10
  };

  FWEMapViewMouseItemFocusHandler(FWEMapViewEditableModeManager *modeManager,
                                  KxQMapViewWidget *view, bool isSelectModeOnly,
                                  QObject *parent = nullptr, const char *name = nullptr);
  ~FWEMapViewMouseItemFocusHandler() override;

  void connectToView(KxQMapView *view) override;
  void disconnectFromView(KxQMapView *view) override;

  int cursorKind() const { return myCursorKind; }
  int selectedCount() const { return mySelectedCount; }

public slots:
  void handleMousePressed(const QPoint &pt, int state, int button) override;
  void handleMouseReleased(const QPoint &pt, int state, int button) override;
  void handleMouseMoved(const QPoint &pt, int state, int buttons) override;
  void handleMouseLeft() override;
  virtual void handleSelectModeChanged(bool isActive);
  virtual void handleSelectionChanged();
  virtual void redoHandleMouseMoved();

private:
  void evaluate(bool isPressedIgnored);
  int findCursorKind();
  void applyCursor(int kind);

  QPointer<KxQMapViewWidget> myViewPtr;
  QPointer<FWEMapViewEditableModeManager> myModeMgr;
  QPointer<KxQMap> myMap;
  bool myIsSelectModeOnly;
  bool myIsSelectModeActive;
  int mySelectedCount;
  QPointer<KxQCoordDataSubject> myFollowedSubject;
  int myCursorKind;
  QPoint myLastPoint;
  int myLastState;
  int myLastButtons;
  bool myIsPressed;
  bool myHasLastPoint;
};

#endif // FWEMAPVIEWMOUSEITEMFOCUSHANDLER_H

#ifndef FWEMAPVIEWMOUSEERASEHANDLER_H
#define FWEMAPVIEWMOUSEERASEHANDLER_H

#include "KxQCore/KxQDoubleRect.h"
#include "KxQMap/KxQMapViewMouseHandler.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRect>

class FWEUndoStack;
class KxQLineData;
class KxQMap;
class KxQMapData;
class KxQMapItemUserPrefs;
class KxQMapRect;
class KxQMapViewWidget;
class KxQRectData;

/// The eraser of the erase-points mode: a square that follows the pointer
/// and, while the button is held, removes the scan points and cuts the data
/// lines under it; one stroke is one undo step, "Erase map points".
class FWEMapViewMouseEraseHandler : public KxQMapViewMouseHandler
{
  Q_OBJECT

public:
  FWEMapViewMouseEraseHandler(KxQMapViewWidget *view, int button, int state,
                              QObject *parent = nullptr, const char *name = nullptr);
  ~FWEMapViewMouseEraseHandler() override;

  void disconnectFromView(KxQMapView *view) override;

  virtual int eraserSize();
  virtual KxQMapViewWidget *mapView();
  virtual KxQMap *getEraseMap();
  virtual KxQMapData *getEraseMapData();
  virtual KxQDoubleRect visibleMapRect();
  virtual KxQDoubleRect toMapRect(const KxQDoubleRect &rect);
  /// Erases the scan points inside the rectangle; whether any went.
  virtual bool erasePoints(const QRect &rect);
  /// Cuts the lines of the list by the rectangle, in place; whether any
  /// line's box (grown by 1 mm) met it. The lines are the handler's own.
  virtual bool eraseLines(QList<KxQLineData *> *lines, const QRect &rect);
  /// Ends a stroke whose release will not come, as a release would.
  virtual void endStroke();

  bool isErasing() const { return myIsErasing; }
  bool isEnabled() const { return myIsEnabled; }
  QRect eraserRect() const { return myEraserRect; }
  KxQMapRect *eraser() const;
  int candidateLineCount() const { return myCandidateLines.size(); }

public slots:
  virtual void setEraserSize(int size);
  virtual void setEnabled(bool isEnabled);
  void handleMousePressed(const QPoint &pt, int state, int button) override;
  void handleMouseReleased(const QPoint &pt, int state, int button) override;
  void handleMouseMoved(const QPoint &pt, int state, int buttons) override;
  void handleMouseEntered() override;
  void handleMouseLeft() override;
  virtual void handleViewChanged(double x, double y, double zoom);

private:
  struct Candidate
  {
    KxQLineData *line;
    KxQDoubleRect box;
  };
  /// The line's box grown by 1 mm on every side.
  static KxQDoubleRect grownBox(KxQLineData *line);
  static bool meets(const KxQDoubleRect &box, const QRect &rect);
  void centreEraserOn(const QPointF &mapPoint);
  void showEraserRect();
  void loadCandidateLines();
  bool ensureEraser();

  QPointer<KxQMapViewWidget> myViewPtr;
  QPointer<KxQMapRect> myEraserPtr;
  QPointer<KxQRectData> myEraserDataPtr;
  KxQMapItemUserPrefs *myEraserPrefs;
  int myButton;
  int myState;
  bool myIsErasing;
  bool myIsMacroOpen;
  bool myIsEnabled;
  KxQDoubleRect myLastEraserRect;
  QPointF myLastViewPoint;
  int myEraserSize;
  QRect myEraserRect;
  bool myAreLinesLoaded;
  QList<Candidate> myCandidateLines;
  QPointer<FWEUndoStack> myMacroStack;
};

#endif // FWEMAPVIEWMOUSEERASEHANDLER_H

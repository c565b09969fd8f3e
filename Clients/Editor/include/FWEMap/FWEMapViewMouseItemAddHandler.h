#ifndef FWEMAPVIEWMOUSEITEMADDHANDLER_H
#define FWEMAPVIEWMOUSEITEMADDHANDLER_H

#include "KxQMap/KxQMapViewMouseSetItemHandler.h"

#include <QPoint>
#include <QPointer>
#include <QString>

class KxQCoordDataSubject;
class KxQMap;
class KxQMapCoordItem;
class KxQMapItemEditorUserPrefs;
class KxQMapViewWidget;

/// Places new map objects of one type: a press puts the first point down,
/// a drag shapes the object and the release adds it as one undo step
/// (with the "Edit Item" dialog for named objects such as goals).
class FWEMapViewMouseItemAddHandler : public KxQMapViewMouseSetItemHandler
{
  Q_OBJECT

public:
  /// Pixels within which a new line's end joins the previous line's end.
  static const int LINE_JOIN_PIXELS = 5;

  FWEMapViewMouseItemAddHandler(const QString &typeName, QObject *mapWindow, KxQMapViewWidget *view,
                                int button, int state, int altState, QObject *parent = nullptr,
                                const char *name = nullptr);
  ~FWEMapViewMouseItemAddHandler() override;

  /// Whether an object that small (bounds counting both ends) is so small
  /// that the user is asked: in view pixels with a view, else in mm.
  static bool isSmallObject(KxQMapView *view, const QRect &mapBounds);

  bool completeMark(KxQMapItem *item) override;
  bool cancelMark(KxQMapItem *item) override;
  bool acceptsButton(int state, int button) override;
  QPointF pressPointToMap(const QPoint &pt) override;
  QPointF releasePointToMap(const QPoint &pt) override;
  void disconnectFromView(KxQMapView *view) override;

  virtual bool isValid();
  virtual bool isReady();
  virtual void setLineInProgress(bool isOn);
  virtual void setMarkSelected(bool isOn);
  virtual QPointF snapToLastLineEnd(const QPointF &mapPoint);
  /// Ends a placement whose release will not come, as a release outside
  /// the view would.
  virtual void endGesture();

  QString typeName() const { return myTypeName; }
  bool isLineType() const { return myIsLineType; }
  bool isLineInProgress() const { return myIsLineInProgress; }
  bool hasLastLineEnd() const { return myHasLastLineEnd; }
  QPoint lastLineEnd() const { return myLastLineEnd; }
  KxQMapCoordItem *mark() const;

public slots:
  void handleMousePressed(const QPoint &pt, int state, int button) override;
  void handleMouseMoved(const QPoint &pt, int state, int buttons) override;

private:
  bool myIsValid;
  /// A release is being completed (the edit dialog may be up).
  bool myIsFinishing;
  int myAltState;
  QPointer<QObject> myMapWindowPtr;
  QPointer<KxQMapViewWidget> myViewPtr;
  QString myTypeName;
  QString myNewName;
  bool myIsLineType;
  bool myIsLineInProgress;
  bool myHasLastLineEnd;
  QPoint myLastLineEnd;
  QPointer<KxQMapCoordItem> myMarkPtr;
  QPointer<KxQCoordDataSubject> myMarkDataPtr;
  KxQMapItemEditorUserPrefs *myEditorPrefs;
  KxQMapCoordItemUpdater *myOwnUpdater;
  QPointer<KxQMap> myUpdaterMapPtr;
};

#endif // FWEMAPVIEWMOUSEITEMADDHANDLER_H

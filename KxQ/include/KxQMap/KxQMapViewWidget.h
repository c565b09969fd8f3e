#ifndef KXQMAPVIEWWIDGET_H
#define KXQMAPVIEWWIDGET_H

#include "KxQCore/KxQSystemEventFunctorImpl.h"
#include "KxQMap/KxQMapView.h"
#include <QElapsedTimer>
#include <QImage>

#include <QPoint>
#include <QRegion>
#include <QTransform>
#include <QWidget>

/// The widget of a map view: paints the scene from back buffers at a
/// resolution level chosen by the zoom, turns Qt's input events into
/// signals for the view handlers, shows the tool tips of the items under
/// the mouse and follows a robot item.
class QTimer;

class KxQMapViewWidget : public QWidget, public KxQMapView, public KxQSystemEventFunctorImpl
{
  Q_OBJECT

public:
  KxQMapViewWidget(KxQMap *map, KxQMapViewUserPrefs *prefs, QWidget *parent = nullptr,
                   const char *name = nullptr, bool isDoubleBuffered = false, int viewType = 0);
  KxQMapViewWidget(KxQMap *map, QWidget *parent = nullptr, const char *name = nullptr,
                   bool isDoubleBuffered = false, int viewType = 0);
  ~KxQMapViewWidget() override;

  // The view's widget operations.
  QWidget *toQWidget() override;
  QObject *toQObject() override;
  void setMap(KxQMap *map) override;
  void update(const QRect &rect) override;
  void update() override;
  void repaint(const QRect &rect) override;
  void repaint() override;
  QPalette palette() override;
  void setPalette(const QPalette &palette) override;
  QPalette::ColorRole backgroundRole() override;
  bool hasFocus() override;
  void setUpdatesEnabled(bool isEnabled) override;
  bool isVisible() override;
  void setRobotId(int robotId) override;
  bool isAutoRepeat() override;

  void setLayerVisible(int layerId, bool isVisible) override;
  void updateView(double previousZoom) override;
  void centerOnItem(KxQMapCoordItem *item, double minPixelSize) override;
  void setTrackingRobot(KxQMapCoordItem *item, double minPixelSize) override;
  bool setZoomAndCenter(const QPointF &center, double zoom) override;
  using KxQMapView::updateScreenRect;
  void updateScreenRect(const QSize &size) override;
  KxQMapViewUserPrefs *userPrefs(bool isReadSettings = true) override;

  virtual int viewWidth();
  virtual int viewHeight();
  virtual QSize defaultViewSize();
  virtual QSize minimumViewSize();
  /// Refused unless 0 < medium < high.
  virtual bool setResolutionStartZooms(double highResStartZoom, double mediumResStartZoom);
  virtual double highResStartZoom();
  virtual double mediumResStartZoom();
  /// 5 when zoomed out farthest, 2 when zoomed in.
  int resolutionLevel();
  /// The average paint time in ms over the last 200 timed paints.
  double averageRepaintTime() const { return myRepaintTimes.getAverage(); }

  QSize sizeHint() const override { return QSize(300, 300); }
  QSize minimumSizeHint() const override { return QSize(100, 100); }

signals:
  void robotIdChanged();
  void layerVisibleChanged(int layerId, bool isVisible);
  void viewChanged(double x, double y, double zoom);
  void rotationChanged(double degreesRotated);
  void mapSet();
  void trackingRobotChanged();
  void mousePressed(const QPoint &pt, int modifiers, int button);
  void mouseReleased(const QPoint &pt, int modifiers, int button);
  void mouseMoved(const QPoint &pt, int modifiers, int buttons);
  void mouseClicked(const QPoint &pt, int modifiers, int button);
  void mouseDoubleClicked(const QPoint &pt, int modifiers, int button);
  void wheeled(const QPoint &pt, int modifiers, int delta);
  void keyPressed(const QString &text, int modifiers, int key);
  void keyReleased(const QString &text, int modifiers, int key);
  void mouseEntered();
  void mouseLeft();
  void shown();
  void focusChanged(bool hasFocus);
  void resized(int w, int h);
  void insufficientResources();

public slots:
  virtual void trackRobot();
  virtual void trackRobotDestroyed();
  virtual void handlePrefsChanged();
  virtual void resendLastMouseMove();

protected slots:
  virtual void handleLayerAdded(int layerId);
  virtual void handleMapDataSet();
  virtual void handleDoubleClickTimerElapsed();

protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void enterEvent(QEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void init(KxQMap *map);
  /// Shows the tool tip of the first item under the mouse that has one.
  void showItemToolTip(const QPoint &pos, const QPoint &globalPos);
  bool isScreenLargerThan(int pixels) const;
  /// After a move of the view by whole pixels at the same zoom and
  /// rotation, moves what the widget shows and has only what came into
  /// sight painted; false where a full repaint is due.
  bool scrollShown(const QTransform &before, const QSize &sizeBefore);
  /// Whether the view paints into its picture of what it shows and shows
  /// that (a view with layer pictures).
  bool isPaintedThroughShown();
  /// Moves the picture of what the view shows by a pan of whole pixels; what
  /// came into sight is left to paint. False where there is no picture.
  bool moveShown(const QPoint &shift);
  /// Has the border and the focus frame painted again, where shown: what
  /// the focus changes.
  void updateFrame();

  double myHighResStartZoom;
  double myFixedLevel4Zoom;
  double myMediumResStartZoom;
  bool myIsLastKeyAutoRepeat;
  bool myIsShownEmitted;
  bool myIsEmptyPaintHandled;
  QPoint myLastMovePos;
  QPoint myLastMoveGlobalPos;
  int myLastMoveButton;
  int myLastMoveButtons;
  int myLastMoveModifiers;
  QElapsedTimer myRepaintClock;
  int myTimedPaintCount;
  bool myIsButtonPressed;
  bool myIsDoubleClicked;
  QPoint myPendingClickPos;
  int myPendingClickModifiers;
  int myPendingClickButton;
  /// The widget size the pixel transform was last made for.
  QSize myTransformSize;
  /// Repaints the whole view once scrolling has paused.
  QTimer *mySettleTimer = nullptr;
  /// What the view showed, without its frame (see isPaintedThroughShown).
  QImage myShown;
  /// The parts of myShown the next paint draws afresh.
  QRegion myShownStale;
  /// Whether the next paint is a pan's: it draws only myShownStale.
  bool myIsShownPanned = false;
};

#endif // KXQMAPVIEWWIDGET_H

#ifndef FWEMAPROBOTWITHTRAIL_H
#define FWEMAPROBOTWITHTRAIL_H

#include "KxQCore/KxQDoubleRect.h"
#include "KxQMap/KxQMapRobot.h"

#include <QColor>
#include <QList>
#include <QPolygon>
#include <QVector>

class FWERobotWithTrailData;

/// The robot while a scan log is processed: the glyph at its latest pose
/// and behind it the trail of the positions where scans were taken, each
/// keeping its scan number for tool tips and the scan view's menu.
class FWEMapRobotWithTrail : public KxQMapRobot
{
  Q_OBJECT

public:
  /// Positions per trail segment.
  enum
  {
    SEGMENT_SIZE = 200
  };

  FWEMapRobotWithTrail(KxQCoordDataSubject *robotData, KxQMapItemUserPrefs *prefs,
                       KxQMap *map = nullptr, int layerId = 0);
  ~FWEMapRobotWithTrail() override;

  FWERobotWithTrailData *trailData();

  /// Scan number of the trail position nearest to the map point within
  /// radius pixels of the view, or -1.
  virtual int scanIdAt(double x, double y, KxQMapView *view, int radius);
  virtual int newestScanId();
  virtual void clearTrail();
  virtual void setTrailActive(bool isActive);
  bool isTrailActive() const { return myIsTrailActive; }
  virtual void logTrail();
  /// Whether the robot glyph alone lies within rect.
  virtual bool isPoseInside(const KxQDoubleRect &rect, KxQMapView *view);
  virtual void drawTrailPoints(const QPolygon &points, QPainter *painter, double globalDotSize);
  /// "Scan #n" of the position under point, or empty.
  virtual QString toolTipText(const QPointF &point, KxQMapView *view);

  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  using KxQMapRobot::intersects;
  bool intersects(const KxQDoubleRect &rect, KxQMapView *view, bool isComputed = false) override;
  bool isInside(const KxQDoubleRect &rect) override;
  bool hasToolTipText() override;
  bool isToolTipShown() override;
  /// Without a view there is no tip.
  QString toolTipText() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;

  QColor trailColor() const { return myTrailColor; }
  bool isShowDetails() const { return myIsShowDetails; }
  int segmentCount() const { return mySegments.size(); }
  /// Positions of one segment (empty outside the list).
  QPolygon segmentPoints(int index) const;
  KxQDoubleRect trailBounds() const { return myTrailBounds; }

public slots:
  void handleSubjectChanged() override;
  virtual void handleMapScannerPrefsChanged();
  virtual void handleDataCleared();
  virtual void handleDataRefreshed();

protected:
  virtual void takeNewPoses();

private:
  struct TrailSegment
  {
    KxQDoubleRect bounds;
    QPolygon points;
    QVector<int> scanIds;
  };

  KxQDoubleRect myTrailBounds;
  KxQDoubleRect myRobotBounds;
  int myNewestScanId;
  int myLastTakenScanId;
  QList<TrailSegment *> mySegments;
  QColor myTrailColor;
  bool myIsTrailActive;
  bool myIsShowDetails;
};

#endif // FWEMAPROBOTWITHTRAIL_H

#ifndef KXQMAPVIEWMOUSEPOSEMARKHANDLER_H
#define KXQMAPVIEWMOUSEPOSEMARKHANDLER_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQMap/KxQMapViewMouseSetItemHandler.h"

#include <QPointer>
#include <QString>

class KxQMap;
class KxQMapItemEditorUserPrefs;
class KxQMapItemUserPrefs;
class KxQPoseData;
class KxQRobotCommander;

/// Common part of the handlers that send a robot to, or place it at, a
/// pose the user clicks (and drags for the heading). The mark is a pose
/// item tagged with the mark name; it lives in the view's scene, follows
/// the view to a new scene and stays visible after the command until the
/// robot is sent something else.
class KxQMapViewMousePoseMarkHandler : public KxQMapViewMouseSetItemHandler,
                                       public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  enum MarkShape
  {
    MARK_X,
    MARK_CIRCLE
  };

  ~KxQMapViewMousePoseMarkHandler() override;

  int robotId() const override { return myRobotId; }
  void connectToView(KxQMapView *view) override;

  const QString &markName() const { return myMarkName; }
  /// The mark item the handler drives; null without a scene.
  KxQMapItem *mark() { return markItem(); }

public slots:
  virtual void handleMapSet();
  virtual void handleRobotCommandSent(int commandId) = 0;
  virtual void hideMark();

protected:
  /// The mark's pose is built with the heading mode; colour 2 of the mark
  /// is markColor; snapDistance is the drag in pixels before a heading.
  KxQMapViewMousePoseMarkHandler(int robotId, KxQMapView *view, int button, int modifiers,
                                 bool isListenToCurrentRobot, const char *markName, int headingMode,
                                 const QColor &markColor, MarkShape shape, int snapDistance);

  /// The pose of a completed mark, with the refusals of both handlers.
  KxQPoseData *completedPose(KxQMapItem *item);
  /// Follows the commander of the current robot id: its robotCommandSent
  /// reaches handleRobotCommandSent. Returns it (null when none).
  KxQRobotCommander *followCommander();
  void stopPlacing();

  int myRobotId;
  QString myMarkName;
  QPointer<KxQMap> myMapPtr;
  QPointer<KxQPoseData> myPoseData;
  KxQMapItemUserPrefs *myMapItemPrefs;
  KxQMapItemEditorUserPrefs *myStatePrefs;
  /// Whether the pose data and the mark prefs were made here.
  bool myIsMarkDataOwned;
  MarkShape myShape;
  QPointer<KxQRobotCommander> myCommanderPtr;
};

#endif // KXQMAPVIEWMOUSEPOSEMARKHANDLER_H

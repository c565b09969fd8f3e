#ifndef KXQMAPVIEWMOUSELOCALIZEHANDLER_H
#define KXQMAPVIEWMOUSELOCALIZEHANDLER_H

#include "KxQMap/KxQMapViewMousePoseMarkHandler.h"

#include <QList>

/// Tells the robot where it is: the clicked point, the drag giving the
/// heading (always sent, 0 without a drag).
class KxQMapViewMouseLocalizeHandler : public KxQMapViewMousePoseMarkHandler
{
  Q_OBJECT

public:
  KxQMapViewMouseLocalizeHandler(int robotId, KxQMapView *view, int button, int modifiers,
                                 bool isListenToCurrentRobot);
  ~KxQMapViewMouseLocalizeHandler() override;

  void disconnectFromView(KxQMapView *view) override;
  /// Sends the command; false in every case, so the mark is never taken
  /// for a completed destination.
  bool completeMark(KxQMapItem *item) override;
  bool acceptsButton(int state, int button) override;
  /// A further modifier mask accepted with the button.
  virtual void addAcceptedModifiers(int modifiers);

public slots:
  void handleRobotCommandSent(int commandId) override;
  void setRobotId(int robotId) override;

private:
  QList<int> myAcceptedModifiers;
};

#endif // KXQMAPVIEWMOUSELOCALIZEHANDLER_H

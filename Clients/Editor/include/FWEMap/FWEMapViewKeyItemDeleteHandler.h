#ifndef FWEMAPVIEWKEYITEMDELETEHANDLER_H
#define FWEMAPVIEWKEYITEMDELETEHANDLER_H

#include "KxQMap/KxQMapViewKeyHandler.h"

#include <QPointer>

class FWEEditMapWindow;
class KxQMapViewWidget;

/// Deletes the map window's selected objects on its key.
class FWEMapViewKeyItemDeleteHandler : public KxQMapViewKeyHandler
{
  Q_OBJECT

public:
  FWEMapViewKeyItemDeleteHandler(FWEEditMapWindow *window, KxQMapViewWidget *view, int key,
                                 int state);
  ~FWEMapViewKeyItemDeleteHandler() override;

public slots:
  void handleKeyPressed(const QString &text, int state, int key) override;

private:
  FWEEditMapWindow *myMapWindow;
  QPointer<KxQMapViewWidget> myMapViewPtr;
  int myKey;
  int myState;
};

#endif // FWEMAPVIEWKEYITEMDELETEHANDLER_H

#ifndef FWEMAPVIEWKEYITEMDESELECTHANDLER_H
#define FWEMAPVIEWKEYITEMDESELECTHANDLER_H

#include "KxQMap/KxQMapViewKeyHandler.h"

#include <QPointer>

class KxQMapViewWidget;

/// Clears the map's selection on its key.
class FWEMapViewKeyItemDeselectHandler : public KxQMapViewKeyHandler
{
  Q_OBJECT

public:
  FWEMapViewKeyItemDeselectHandler(KxQMapViewWidget *view, int key, int state);
  ~FWEMapViewKeyItemDeselectHandler() override;

public slots:
  void handleKeyPressed(const QString &text, int state, int key) override;

private:
  QPointer<KxQMapViewWidget> myMapViewPtr;
  int myKey;
  int myState;
};

#endif // FWEMAPVIEWKEYITEMDESELECTHANDLER_H

#ifndef FWEMAPVIEWKEYITEMEDITHANDLER_H
#define FWEMAPVIEWKEYITEMEDITHANDLER_H

#include "KxQMap/KxQMapViewKeyHandler.h"

#include <QPointer>

class FWEEditMapWindow;

/// Opens the map window's item dialog for the first selected object on its
/// key.
class FWEMapViewKeyItemEditHandler : public KxQMapViewKeyHandler
{
  Q_OBJECT

public:
  FWEMapViewKeyItemEditHandler(FWEEditMapWindow *window, int key, int state);
  ~FWEMapViewKeyItemEditHandler() override;

public slots:
  void handleKeyPressed(const QString &text, int state, int key) override;

private:
  QPointer<FWEEditMapWindow> myMapWindowPtr;
  int myKey;
  int myState;
};

#endif // FWEMAPVIEWKEYITEMEDITHANDLER_H

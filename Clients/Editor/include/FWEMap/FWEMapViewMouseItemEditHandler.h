#ifndef FWEMAPVIEWMOUSEITEMEDITHANDLER_H
#define FWEMAPVIEWMOUSEITEMEDITHANDLER_H

#include "FWEMap/FWEMapViewMouseItemPickHandler.h"

/// A double-click opens the map window's "Edit Item" dialog for the object
/// under it (any object, or only an already selected one).
class FWEMapViewMouseItemEditHandler : public FWEMapViewMouseItemPickHandler
{
  Q_OBJECT

public:
  FWEMapViewMouseItemEditHandler(QObject *mapWindow, QObject *view, bool isPickAny, int button,
                                 int state, QObject *parent = nullptr, const char *name = nullptr);
  ~FWEMapViewMouseItemEditHandler() override;

  bool isPickAny() const { return myIsPickAny; }

public slots:
  void handleMouseDoubleClicked(const QPoint &pt, int state, int button) override;

private:
  QPointer<QObject> myMapWindowPtr;
  bool myIsPickAny;
};

#endif // FWEMAPVIEWMOUSEITEMEDITHANDLER_H

#ifndef KXQMAPVIEWKEYHANDLER_H
#define KXQMAPVIEWKEYHANDLER_H

#include "KxQMap/KxQMapViewHandler.h"

class KxQMapView;

/// A handler of the view's key signals. Connecting twice delivers each key
/// signal twice.
class KxQMapViewKeyHandler : public KxQMapViewHandler
{
  Q_OBJECT

public:
  explicit KxQMapViewKeyHandler(QObject *parent = nullptr, const char *name = nullptr);
  ~KxQMapViewKeyHandler() override;

  virtual void setConnectedToView(KxQMapView *view, bool isConnected);
  virtual void connectToView(KxQMapView *view);
  virtual void disconnectFromView(KxQMapView *view);

public slots:
  virtual void handleKeyPressed(const QString &text, int state, int key);
  virtual void handleKeyReleased(const QString &text, int state, int key);
};

#endif // KXQMAPVIEWKEYHANDLER_H

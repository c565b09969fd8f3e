#ifndef KXQMAPVIEWKEYPANHANDLER_H
#define KXQMAPVIEWKEYPANHANDLER_H

#include "KxQMap/KxQMapViewKeyHandler.h"

/// Pans the view by 5 % of its extent per key press; signals the first
/// press and the final release of a direction (not the auto-repeats).
class KxQMapViewKeyPanHandler : public KxQMapViewKeyHandler
{
  Q_OBJECT

public:
  KxQMapViewKeyPanHandler(KxQMapView *view, int upKey, int upModifiers, int downKey,
                          int downModifiers, int rightKey, int rightModifiers, int leftKey,
                          int leftModifiers, int modifierMask);
  ~KxQMapViewKeyPanHandler() override;

  /// Acts only when src is this handler's view.
  virtual void handleKeyPressed(QObject *src, const QString &text, int state, int key);

signals:
  void panDirectionKeyPressed(int direction);
  void panDirectionKeyReleased(int direction);

public slots:
  void handleKeyPressed(const QString &text, int state, int key) override;
  void handleKeyReleased(const QString &text, int state, int key) override;

private:
  /// Direction of a key (and modifiers when given); -1 for none.
  int direction(int key, int state, bool withModifiers) const;
  bool isFirstKeyEvent();

  KxQMapView *myView;
  int myModifierMask;
  int myKeys[4];
  int myModifiers[4];
  bool myIsPressed[4];
};

#endif // KXQMAPVIEWKEYPANHANDLER_H

#ifndef KXQMAPITEMEDITORUSERPREFS_H
#define KXQMAPITEMEDITORUSERPREFS_H

#include "KxQMap/KxQMapItemUserPrefs.h"

/// The look of an item being placed or edited with the mouse: a full set of
/// item preferences for each of three edit states (0 normal, 1 placing,
/// 2 outside the view); colours, brush, pen and dimension answer from the
/// current state. Nothing is stored in the settings.
class KxQMapItemEditorUserPrefs : public KxQMapItemUserPrefs
{
  Q_OBJECT

public:
  static const int STATE_COUNT = 3;

  /// Each state starts as a copy of normalPrefs.
  KxQMapItemEditorUserPrefs(KxQMapItemUserPrefs *normalPrefs, bool isReadState,
                            QObject *parent = nullptr);
  ~KxQMapItemEditorUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  QColor color(int colorId) override;
  int brushStyle() override;
  int penStyle() override;
  int dimension() override;

  virtual int currentState();
  virtual void setCurrentState(int state);
  /// The preferences of a state, for the owner to give it its own look.
  virtual KxQMapItemUserPrefs *itemPrefs(int state);

public slots:
  void setColor(int colorId, QColor color) override;
  void setBrushStyle(Qt::BrushStyle brush) override;
  void setPenStyle(Qt::PenStyle pen) override;
  void setDimension(int dim) override;

private:
  /// The current state's prefs; null (with the assertion) when missing.
  KxQMapItemUserPrefs *current();

  KxQMapItemUserPrefs *myItemPrefsArray[STATE_COUNT];
  int myCurrentState;
};

#endif // KXQMAPITEMEDITORUSERPREFS_H

#ifndef KXQMAPUSERPREFS_H
#define KXQMAPUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"

#include <QColor>
#include <QString>

/// The colours of a map scene (background and grid); the views follow
/// their change signals. Nothing of it is stored in the settings.
class KxQMapUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  /// An empty group becomes "/MapPrefs"; with readState the state is read at
  /// once and saved when the application quits.
  KxQMapUserPrefs(const QString &group, bool readState, QObject *parent = nullptr);
  ~KxQMapUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual QColor backgroundColor();
  virtual QColor gridColor();

public slots:
  virtual void setBackgroundColor(QColor color);
  virtual void setGridColor(QColor color);

signals:
  void backgroundColorChanged(QColor color);
  void gridColorChanged(QColor color);

private:
  QString myGroup;
  QColor myBackgroundColor;
  QColor myGridColor;
};

#endif // KXQMAPUSERPREFS_H

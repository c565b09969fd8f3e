#ifndef KXQWIDGETUSERPREFS_H
#define KXQWIDGETUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"

class QWidget;

/// Position and size of one widget under "/Widget/"<sub group>, kept on the
/// visible desktop. A stored size too small for any window (a side under
/// MIN_STORED_SIZE pixels, zero or negative) gives way to the size given at
/// construction.
class KxQWidgetUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  enum
  {
    MIN_STORED_SIZE = 20
  };

  KxQWidgetUserPrefs(const QString &subGroup, int width, int height, bool isRead = true,
                     QObject *parent = nullptr, const char *name = nullptr);
  KxQWidgetUserPrefs(const QString &subGroup, bool isRead = true, QObject *parent = nullptr,
                     const char *name = nullptr);
  ~KxQWidgetUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;

  virtual int getX();
  virtual int getY();
  virtual int getWidth();
  virtual int getHeight();
  virtual void savePosition(QWidget *widget);
  virtual void saveSize(QWidget *widget);

public slots:
  QString settingsGroup() override;
  virtual void setX(int x);
  virtual void setY(int y);
  virtual void setWidth(int w);
  virtual void setHeight(int h);
  virtual void setPosition(QWidget *widget);
  virtual void setSize(QWidget *widget);

public:
  virtual void fitToDesktop();

protected:
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;
  /// Copies the geometry of another object of the same kind.
  bool copyGeometry(const KxQWidgetUserPrefs *other);

  QString mySettingsSubGroup;
  int myX;
  int myY;
  int myWidth;
  int myHeight;
  /// The size given at construction: what an unusable stored size becomes.
  int myDefaultWidth;
  int myDefaultHeight;
};

/// The same for a dialog, under "/Dialog/"<sub group>.
class KxQDialogUserPrefs : public KxQWidgetUserPrefs
{
  Q_OBJECT

public:
  KxQDialogUserPrefs(const QString &subGroup, int width, int height, bool isRead = true,
                     QObject *parent = nullptr, const char *name = nullptr);
  KxQDialogUserPrefs(const QString &subGroup, bool isRead = true, QObject *parent = nullptr,
                     const char *name = nullptr);
  ~KxQDialogUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;

public slots:
  QString settingsGroup() override;
};

#endif // KXQWIDGETUSERPREFS_H

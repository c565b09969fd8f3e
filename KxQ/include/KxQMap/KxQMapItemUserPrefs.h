#ifndef KXQMAPITEMUSERPREFS_H
#define KXQMAPITEMUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"

#include <QColor>
#include <QFont>
#include <QString>

/// How the items of one map object type are drawn: three colours, brush
/// and pen style, a size figure, whether the name shows and the label font.
/// The settings group is the name.
class KxQMapItemUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  enum ColorId
  {
    COLOR = 0,
    SECONDARY_COLOR = 1,
    TERTIARY_COLOR = 2,
    COLOR_COUNT = 3
  };

  /// Point size of the default scalable label font.
  static const int defaultFontSize = 300;

  KxQMapItemUserPrefs(const QString &name, const QColor &color, const QColor &secondaryColor,
                      int dimension, bool saveOnQuit, QObject *parent = nullptr);
  KxQMapItemUserPrefs(const QString &name, const QColor &color, int dimension, bool saveOnQuit,
                      QObject *parent = nullptr);
  KxQMapItemUserPrefs(const QString &name, const QColor colors[3], int dimension, bool saveOnQuit,
                      QObject *parent = nullptr);
  KxQMapItemUserPrefs(const QString &name, bool readAndSave, QObject *parent = nullptr);
  ~KxQMapItemUserPrefs() override;

  /// Whether scalable fonts are usable (settled with the default font).
  static bool isScalableDefault();
  /// The default label font, settled on the first call.
  static QFont defaultFont();

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual QColor color(int colorId);
  virtual int brushStyle();
  virtual int penStyle();
  virtual int dimension();
  virtual bool isShowName();
  virtual QFont font();
  virtual bool isScalable();
  QString name() const { return myName; }
  /// The font and flag as last given to setFont.
  QFont requestedFont() const { return myRequestedFont; }
  bool isRequestedScalable() const { return myIsRequestedScalable; }

public slots:
  virtual void setColor(int colorId, QColor color);
  virtual void setBrushStyle(Qt::BrushStyle brush);
  virtual void setPenStyle(Qt::PenStyle pen);
  virtual void setDimension(int dim);
  virtual void setShowName(bool isVisible);
  /// Stores the requested font; the drawing font follows the rules for
  /// scalable (multiples of 100) and fixed fonts (at most 48 points).
  void setFont(QFont font, bool isScalable, bool isNotify = false);

private:
  void init(const QString &name, const QColor &c0, const QColor &c1, const QColor &c2,
            int dimension, bool saveOnQuit);

  QString myName;
  QColor myColors[COLOR_COUNT];
  int myBrushStyle;
  int myPenStyle;
  int myDimension;
  bool myIsShowName;
  QFont myFont;
  bool myIsScalable;
  QFont myRequestedFont;
  bool myIsRequestedScalable;
};

#endif // KXQMAPITEMUSERPREFS_H

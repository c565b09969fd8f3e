#ifndef FWEICONLABEL_H
#define FWEICONLABEL_H

#include "KxQGui/KxQLabel.h"

#include <QIcon>

/// A label showing an icon at the style's small icon size, normal or
/// disabled.
class FWEIconLabel : public KxQLabel
{
  Q_OBJECT

public:
  FWEIconLabel(const QIcon &icon, QWidget *parent = nullptr, const char *name = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWEIconLabel() override;

  virtual void setIconEnabled(bool isEnabled);

  /// The icon's pixmap at the small icon size (null when the icon has none).
  static QPixmap smallPixmap(const QIcon &icon, QIcon::Mode mode = QIcon::Normal);

private:
  QIcon myIcon;
};

#endif // FWEICONLABEL_H

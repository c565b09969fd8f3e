#ifndef KXQLABEL_H
#define KXQLABEL_H

#include "KxQGui/KxQRefreshablePixmapInfo.h"

#include <QLabel>

#include <memory>

/// Label whose picture can be named by file; it is reloaded when the icon
/// folder changes.
class KxQLabel : public QLabel
{
  Q_OBJECT

public:
  KxQLabel(const QString &text, QWidget *parent = nullptr, const char *name = nullptr,
           Qt::WindowFlags flags = Qt::WindowFlags());
  explicit KxQLabel(QWidget *parent = nullptr, const char *name = nullptr,
                    Qt::WindowFlags flags = Qt::WindowFlags());
  ~KxQLabel() override;

public slots:
  virtual void setPixmap(QString pixmapName, QString pixmapRelativePathName);
  virtual void setPixmap(const QPixmap &pixmap);
  virtual void refreshPixmaps();

private:
  std::unique_ptr<KxQRefreshablePixmapInfo> myPixmapInfo;
};

#endif // KXQLABEL_H

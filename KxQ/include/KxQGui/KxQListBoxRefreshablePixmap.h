#ifndef KXQLISTBOXREFRESHABLEPIXMAP_H
#define KXQLISTBOXREFRESHABLEPIXMAP_H

#include <QListWidgetItem>

/// A list item whose icon was loaded by name; it keeps the names so that the
/// list can load it again when the icon folder changes.
class KxQListBoxRefreshablePixmap : public QListWidgetItem
{
public:
  KxQListBoxRefreshablePixmap(const QPixmap &pixmap, const QString &pixmapName,
                              const QString &pixmapRelativePath);
  ~KxQListBoxRefreshablePixmap() override;

  virtual QString pixmapName() const;
  virtual QString pixmapRelativePath() const;

private:
  QString myPixmapName;
  QString myPixmapRelativePath;
};

#endif // KXQLISTBOXREFRESHABLEPIXMAP_H

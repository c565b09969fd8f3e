#ifndef KXQLISTBOX_H
#define KXQLISTBOX_H

#include <QListWidget>

class KxQListBoxRefreshablePixmap;

/// List whose items can carry pictures named by file; they are reloaded when
/// the icon folder changes.
class KxQListBox : public QListWidget
{
  Q_OBJECT

public:
  explicit KxQListBox(QWidget *parent = nullptr, const char *name = nullptr,
                      Qt::WindowFlags flags = Qt::WindowFlags());
  ~KxQListBox() override;

  virtual void insertPixmapItem(const QString &pixmapName, const QString &pixmapRelativePath,
                                const QString &text, int index);
  virtual void insertPixmapItem(const QString &pixmapName, const QString &pixmapRelativePath,
                                int index);
  virtual void changePixmapItem(const QString &pixmapName, const QString &pixmapRelativePath,
                                const QString &text, int index);
  virtual void changePixmapItem(const QString &pixmapName, const QString &pixmapRelativePath,
                                int index);
  virtual void updateItem(QListWidgetItem *item);

  /// Reloads the picture of a named item (of any list) from the icon folder.
  static void reloadPixmap(KxQListBoxRefreshablePixmap *item);

public slots:
  virtual void refreshPixmaps();
  virtual void refreshHighlighted();

public:
  virtual void connectIconPath();

private:
  bool myIsConnected;
};

#endif // KXQLISTBOX_H

#ifndef KXQCOMBOBOX_H
#define KXQCOMBOBOX_H

#include <QComboBox>

/// Combo box of fixed size that reports Return and Enter, and whose items can
/// carry a picture named by file, reloaded when the icon folder changes.
class KxQComboBox : public QComboBox
{
  Q_OBJECT

public:
  /// Item data roles that keep a picture's names with its item.
  enum PixmapRole
  {
    PIXMAP_NAME_ROLE = Qt::UserRole + 100,
    PIXMAP_PATH_ROLE,
    PIXMAP_HAS_TEXT_ROLE,
    PIXMAP_TEXT_ROLE
  };

  explicit KxQComboBox(QWidget *parent = nullptr, const char *name = nullptr);
  KxQComboBox(bool editable, QWidget *parent = nullptr, const char *name = nullptr);
  ~KxQComboBox() override;

  virtual void insertPixmapItem(const QString &pixmapName, const QString &pixmapRelativePath,
                                bool hasText, const QString &text);
  virtual void insertPixmapItem(const QString &pixmapName, const QString &pixmapRelativePath,
                                const QString &text);
  virtual void insertPixmapItem(const QString &pixmapName, const QString &pixmapRelativePath);

signals:
  void returnPressed();

public slots:
  virtual void refreshPixmaps();

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  void init(const char *name);

  bool myIsRefreshConnected;
};

#endif // KXQCOMBOBOX_H

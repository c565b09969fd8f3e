#ifndef KXQLISTBOXDIRITEM_H
#define KXQLISTBOXDIRITEM_H

#include <QChar>
#include <QDir>
#include <QListWidgetItem>

/// One folder of a look-in list: its last component, indented by four
/// blanks per separator of its path; index 0 is a root (drive picture).
class KxQListBoxDirItem : public QListWidgetItem
{
public:
  /// separator: the one of the path's file system (a robot's may differ
  /// from ours).
  KxQListBoxDirItem(const QString &path, int index, QListWidget *list = nullptr,
                    int type = QListWidgetItem::UserType, QChar separator = QDir::separator());
  ~KxQListBoxDirItem() override;

  virtual QString path() const;
  virtual int index() const;

private:
  QString myPath;
  int myIndex;
};

#endif // KXQLISTBOXDIRITEM_H

#ifndef KXQTEXTEDIT_H
#define KXQTEXTEDIT_H

#include <QTextEdit>

/// Text edit whose size hints follow its minimum height.
class KxQTextEdit : public QTextEdit
{
  Q_OBJECT

public:
  explicit KxQTextEdit(QWidget *parent = nullptr);
  ~KxQTextEdit() override;

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;
};

#endif // KXQTEXTEDIT_H

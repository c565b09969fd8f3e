#ifndef KXQSCROLLLABEL_H
#define KXQSCROLLLABEL_H

#include <QTextEdit>

/// A read-only, frameless text area on its parent's background: looks like a
/// label, but scrolls.
class KxQScrollLabel : public QTextEdit
{
  Q_OBJECT

public:
  /// With a fixed height, the height of three lines.
  KxQScrollLabel(QWidget *parent = nullptr, bool isFixedHeight = false);
  ~KxQScrollLabel() override;

  /// The widget's palette with the parent's window colour as background.
  static QPalette parentPalette(QWidget *widget);
};

#endif // KXQSCROLLLABEL_H

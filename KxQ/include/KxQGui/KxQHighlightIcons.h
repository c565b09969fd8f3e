#ifndef KXQHIGHLIGHTICONS_H
#define KXQHIGHLIGHTICONS_H

#include <QColor>
#include <QIcon>

class QAbstractButton;
class QWidget;

/// The two icons a button that lights up under the mouse keeps: the first
/// icon it was given, and that icon showing its active picture as normal.
class KxQHighlightIcons
{
public:
  /// Remembers the icon unless one was remembered before.
  void remember(const QIcon &icon, int pixmapSize);
  bool isSet() const { return !myNormalIcon.isNull(); }
  QIcon normal() const { return myNormalIcon; }
  QIcon highlighted() const { return myHighlightedIcon; }
  /// Shows the highlighted or the normal icon on the button, once one is set.
  void show(QAbstractButton *button, bool isHighlighted) const;

  /// Fills the widget's background role with the colour in all groups.
  static void setBackground(QWidget *widget, const QColor &color);

private:
  QIcon myNormalIcon;
  QIcon myHighlightedIcon;
};

#endif // KXQHIGHLIGHTICONS_H

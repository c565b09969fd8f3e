#ifndef KXQTOOL_H
#define KXQTOOL_H

#include <QPixmap>
#include <QString>

/// Interface of a composite widget that sits in a tool bar in place of a
/// plain tool button. An object that implements it is also a QWidget.
class KxQTool
{
public:
  virtual ~KxQTool() = default;
  /// The tool's label.
  virtual QString text() = 0;
  /// A picture that stands for the tool.
  virtual QPixmap pixmap() = 0;
};

#endif // KXQTOOL_H

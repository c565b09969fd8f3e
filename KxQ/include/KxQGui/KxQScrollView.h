#ifndef KXQSCROLLVIEW_H
#define KXQSCROLLVIEW_H

#include <QPointer>
#include <QScrollArea>

/// A scroll area around one widget that can give up its minimum size and
/// reports when it is squeezed to nothing.
class KxQScrollView : public QScrollArea
{
  Q_OBJECT

public:
  KxQScrollView(QWidget *parent = nullptr, const char *name = nullptr,
                Qt::WindowFlags flags = Qt::WindowFlags(), bool noMinimumSize = false);
  ~KxQScrollView() override;

  QSize minimumSizeHint() const override;
  virtual void resizeView(int width, int height);
  virtual void setViewWidget(QWidget *widget);
  /// Takes the scroll area's widget out; the caller owns it.
  virtual QWidget *takeViewWidget(QObject *widget);

  QWidget *viewWidget() const { return myViewWidget; }

signals:
  void collapsed();

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  bool myIsNoMinimumSize;
  QPointer<QWidget> myViewWidget;
};

#endif // KXQSCROLLVIEW_H

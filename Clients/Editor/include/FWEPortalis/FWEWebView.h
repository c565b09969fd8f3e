#ifndef FWEWEBVIEW_H
#define FWEWEBVIEW_H

#include <QWebEngineView>

/// The view of the web configuration window: its only context menu copies
/// the selected text, and Ctrl+C copies too.
class FWEWebView : public QWebEngineView
{
  Q_OBJECT

public:
  explicit FWEWebView(QWidget *parent);
  ~FWEWebView() override;

public slots:
  void handleCopy();

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
};

#endif // FWEWEBVIEW_H

#ifndef FWEMAPERRORDIALOG_H
#define FWEMAPERRORDIALOG_H

#include <QDialog>
#include <QSize>

class KxQLabel;
class KxQMapData;
class KxQPushButton;
class QTextEdit;

/// Tells that a map file was read with problems and, on request, lists the
/// lines it did not recognise or could not parse (as plain text).
class FWEMapErrorDialog : public QDialog
{
  Q_OBJECT

public:
  enum
  {
    MAX_LISTED_LINES = 1000,
    MAX_BLOCKS = 1020
  };

  FWEMapErrorDialog(const QString &message, KxQMapData *mapData, const QString &caption,
                    QWidget *parent = nullptr, const char *name = nullptr, bool isModal = false,
                    Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWEMapErrorDialog() override;

  /// Shows the dialog without blocking.
  virtual void show();
  QTextEdit *detailsView() const { return myDetailsView; }
  KxQPushButton *detailsButton() const { return myDetailsButton; }

public slots:
  virtual void showExtension(bool isShow);

private:
  KxQLabel *myMessageLabel;
  QTextEdit *myDetailsView;
  KxQPushButton *myDetailsButton;
  KxQPushButton *myOkButton;
  /// The size before the details were shown, taken back when they go.
  QSize mySizeWithoutDetails;
};

#endif // FWEMAPERRORDIALOG_H

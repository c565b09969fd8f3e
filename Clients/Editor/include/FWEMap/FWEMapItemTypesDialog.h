#ifndef FWEMAPITEMTYPESDIALOG_H
#define FWEMAPITEMTYPESDIALOG_H

#include <QDialog>

class FWEMapItemTypesBox;
class KxQPushButton;

/// The non-modal dialog of an advanced insert: the item types chooser with
/// "&Insert", which merges, and "&Cancel".
class FWEMapItemTypesDialog : public QDialog
{
  Q_OBJECT

public:
  FWEMapItemTypesDialog(const QString &caption, QWidget *sourceWidget, const char *name = nullptr,
                        bool modal = false, Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWEMapItemTypesDialog() override;

  FWEMapItemTypesBox *legendBox() const { return myLegendBox; }
  KxQPushButton *insertButton() const { return myInsertButton; }
  KxQPushButton *cancelButton() const { return myCancelButton; }

public slots:
  virtual void handleWindowActivated(QWidget *w);
  virtual void handleInsertClicked();
  virtual void handleCancelClicked();

private:
  FWEMapItemTypesBox *myLegendBox;
  KxQPushButton *myInsertButton;
  KxQPushButton *myCancelButton;
};

#endif // FWEMAPITEMTYPESDIALOG_H

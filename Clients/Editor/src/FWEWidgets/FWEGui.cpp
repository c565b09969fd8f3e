#include "FWEWidgets/FWEGui.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include <atomic>

namespace
{
/// The application's own file dialog (not the platform's), named so that
/// callers and tests can find it.
void prepareFileDialog(QFileDialog *dialog, const char *name, const QString &filter,
                       const QString *selectedFilter, bool isResolveSymlinks)
{
  dialog->setObjectName(QLatin1String(name != nullptr ? name : "file_dialog"));
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setOption(QFileDialog::DontResolveSymlinks, !isResolveSymlinks);
  dialog->setNameFilter(filter);
  if (selectedFilter != nullptr && !selectedFilter->isEmpty())
    dialog->selectNameFilter(*selectedFilter);
}
} // namespace

namespace FWEGui
{
QString getOpenFileName(const QString &startFolder, const QString &filter, QWidget *parent,
                        const char *name, const QString &caption, QString *selectedFilter,
                        bool isResolveSymlinks)
{
  QFileDialog dialog(parent, caption, startFolder);
  prepareFileDialog(&dialog, name, filter, selectedFilter, isResolveSymlinks);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  if (selectedFilter != nullptr)
    *selectedFilter = dialog.selectedNameFilter();
  return dialog.selectedFiles().first();
}

QStringList getOpenFileNames(const QString &filter, const QString &startFolder, QWidget *parent,
                             const char *name, const QString &caption, QString *selectedFilter,
                             bool isResolveSymlinks)
{
  QFileDialog dialog(parent, caption, startFolder);
  prepareFileDialog(&dialog, name, filter, selectedFilter, isResolveSymlinks);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (dialog.exec() != QDialog::Accepted)
    return QStringList();
  if (selectedFilter != nullptr)
    *selectedFilter = dialog.selectedNameFilter();
  return dialog.selectedFiles();
}

QString getSaveFileName(const QString &startFolder, const QString &filter, QWidget *parent,
                        const char *name, const QString &caption, QString *selectedFilter,
                        bool isResolveSymlinks)
{
  QFileDialog dialog(parent, caption);
  prepareFileDialog(&dialog, name, filter, selectedFilter, isResolveSymlinks);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The caller asks about the file it will write, whose name may gain an
  // extension after the dialog: a question here would miss that one.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  // The start folder may be a proposed file path.
  const QFileInfo proposed(startFolder);
  if (proposed.isDir())
  {
    dialog.setDirectory(startFolder);
  }
  else
  {
    dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.fileName());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  if (selectedFilter != nullptr)
    *selectedFilter = dialog.selectedNameFilter();
  return dialog.selectedFiles().first();
}

namespace
{
std::atomic<int> ourBeepCount{0};
}

void beep()
{
  ++ourBeepCount;
  QApplication::beep();
}

int beepCount()
{
  return ourBeepCount.load();
}
} // namespace FWEGui

#include "FWEGui/FWEGui.h"

#include <QApplication>
#include <QFileDialog>

#include <atomic>

namespace
{
QFileDialog::Options fileDialogOptions(bool isResolveSymlinks)
{
  return isResolveSymlinks ? QFileDialog::Options() : QFileDialog::DontResolveSymlinks;
}
} // namespace

namespace FWEGui
{
QString getOpenFileName(const QString& startFolder, const QString& filter, QWidget* parent,
                        const char* /*name*/, const QString& caption, QString* selectedFilter,
                        bool isResolveSymlinks)
{
  return QFileDialog::getOpenFileName(parent, caption, startFolder, filter, selectedFilter,
                                      fileDialogOptions(isResolveSymlinks));
}

QStringList getOpenFileNames(const QString& filter, const QString& startFolder, QWidget* parent,
                             const char* /*name*/, const QString& caption,
                             QString* selectedFilter, bool isResolveSymlinks)
{
  return QFileDialog::getOpenFileNames(parent, caption, startFolder, filter, selectedFilter,
                                       fileDialogOptions(isResolveSymlinks));
}

QString getSaveFileName(const QString& startFolder, const QString& filter, QWidget* parent,
                        const char* /*name*/, const QString& caption, QString* selectedFilter,
                        bool isResolveSymlinks)
{
  return QFileDialog::getSaveFileName(parent, caption, startFolder, filter, selectedFilter,
                                      fileDialogOptions(isResolveSymlinks));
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

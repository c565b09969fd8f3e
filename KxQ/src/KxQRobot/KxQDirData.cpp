#include "KxQRobot/KxQDirData.h"

KxQDirData::KxQDirData(QObject *parent, const char *objectName)
    : KxQDataSubject(parent, objectName, nullptr, false)
{
}

KxQDirData::~KxQDirData() = default;

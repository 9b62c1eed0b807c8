#include "app/entry.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellumo"));
    QApplication::setOrganizationName(QStringLiteral("Vellumo"));
    return RunEntry(app);
}

#include "core/entry.h"

#include "core/database.h"
#include "core/firstrun.h"
#include "core/forms.h"

#include <QApplication>
#include <QFont>

void InstallFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    QFont::insertSubstitutions(QStringLiteral("Arabic Transparent"), {QStringLiteral("KacstOne"), QStringLiteral("KacstBook"), QStringLiteral("DejaVu Sans")});
}

int RunEntry(QApplication &app)
{
    InstallFontSubstitutes();
    RegisterForms();
    if (!RunFirstRunIfNeeded())
        return 0;
    EnsureDatabaseOpen();
    return app.exec();
}

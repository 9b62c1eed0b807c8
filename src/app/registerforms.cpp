#include "core/forms.h"

#include "core/backup.h"
#include "core/dateformat.h"
#include "core/reportswindow.h"

#include <QWidget>

// Each window adds its opener here, one line per window.
void RegisterForms()
{
    RegisterFormOpener(QStringLiteral("frmBackup"), OpenBackupWindow);
    RegisterFormOpener(QStringLiteral("frmDate"), OpenDateFormatWindow);
    RegisterFormOpener(QStringLiteral("frmReport"), [](QWidget *, FormShow how) -> QWidget * {
        frmReport *w = frmReport::instance();
        if (how != FormShow::Hidden)
            w->showMaximized();
        return w;
    });
}

/*
 * Checks that a display can be reached before any Qt object exists, names the application and its
 * organization after the program, then hands control to RunEntry, whose result becomes the exit
 * code.
 */
#include "app/entry.h"
#include "base/paths.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {
// Without a display Qt aborts with advice to reinstall; say what is missing instead.
bool displayAvailable(int argc, char *argv[])
{
    // A -platform argument lets Qt choose its platform itself, so no display variable is needed
    // then.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0)
            return true;
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    return false;
}
}

int main(int argc, char *argv[])
{
    if (!displayAvailable(argc, argv)) {
        std::fputs("Vellumo needs a display: start it from a desktop session, or under an X server "
                   "such as Xvfb (for example: xvfb-run ./build/vellumo).\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(ProgramName());
    QApplication::setOrganizationName(ProgramName());
    return RunEntry(app);
}

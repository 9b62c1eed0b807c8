#pragma once
#include <QString>
class QWidget;

// Colours a window and its bottom bar after the named theme.
void ApplyTheme(QWidget *form, QWidget *bottomBar, const QString &themeName);

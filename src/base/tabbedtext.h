#pragma once
// Text copied from a spreadsheet: one line per row, its cells split at TAB.
#include <QList>
#include <QString>
#include <QStringList>

// The lines of the text, each as its cells. A line ends with CR LF or with LF
// alone (a Linux clipboard carries LF), and both give the same cells. The
// piece after the last line end is no line: it goes to *unfinished (without
// a trailing CR) when asked for, and is empty for text that ends its lines.
QList<QStringList> TabbedLines(const QString &text, QString *unfinished = nullptr);

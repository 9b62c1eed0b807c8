#pragma once
// The wait cursor for as long as a scope reads a file, put back however the
// scope is left.
#include <QCursor>
#include <QGuiApplication>

struct BusyCursor
{
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

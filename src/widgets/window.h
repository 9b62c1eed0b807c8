#pragma once
// What every window of the program does the same way: it is found by its
// name, takes the common load steps, hears its activation and resizing, and
// places controls in twips at its own resolution.
//
//   class frmDate : public FormBase<QDialog>, public SingleInstance<frmDate>
#include "widgets/pixels.h"

#include <QEvent>
#include <QFlags>
#include <QPointer>
#include <QResizeEvent>
#include <QString>
#include <QWidget>

// The common steps a window takes when it loads. They run in this order:
// the database first (a failure ends the program before anything shows),
// then the captions, then the colours.
enum class LoadStep { Database = 0x1, Language = 0x2, Theme = 0x4 };
Q_DECLARE_FLAGS(LoadSteps, LoadStep)
Q_DECLARE_OPERATORS_FOR_FLAGS(LoadSteps)

// EnsureDatabaseOpen, ApplyLanguageCaptions, ApplyTheme as asked.
void PrepareForm(QWidget *form, LoadSteps steps, QWidget *bottomBar = nullptr);

template <class Base>
class FormBase : public Base
{
public:
    explicit FormBase(const QString &name, QWidget *parent = nullptr, Qt::WindowFlags flags = {})
        : Base(parent, flags)
    {
        this->setObjectName(name);
    }

protected:
    // Called when the window becomes the active one, and after each resize.
    virtual void Form_Activate() {}
    virtual void Form_Resize() {}

    void prepare(LoadSteps steps, QWidget *bottomBar = nullptr) { PrepareForm(this, steps, bottomBar); }

    // Twips and pixels at this window's resolution.
    int px(double twips) const { return TwipsToPixels(twips, dpiX()); }
    int py(double twips) const { return TwipsToPixels(twips, dpiY()); }
    double twX(int pixels) const { return PixelsToTwips(pixels, dpiX()); }
    double twY(int pixels) const { return PixelsToTwips(pixels, dpiY()); }
    void placeTwips(QWidget *w, double left, double top, double width, double height) const
    {
        w->setGeometry(px(left), py(top), px(width), py(height));
    }

    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::WindowActivate)
            Form_Activate();
        return Base::event(e);
    }
    void resizeEvent(QResizeEvent *e) override
    {
        Base::resizeEvent(e);
        Form_Resize();
    }

private:
    int dpiX() const { return this->logicalDpiX() > 0 ? this->logicalDpiX() : 96; }
    int dpiY() const { return this->logicalDpiY() > 0 ? this->logicalDpiY() : 96; }
};

using Window = FormBase<QWidget>;

// The one instance of a window: each window class W keeps
//   static W *instance(...)   creates and loads it on first use,
// and inherits
//   static W *existing()      the instance when it exists, never creating it.
template <class W>
class SingleInstance
{
public:
    static W *existing() { return s_instance.data(); }

protected:
    static void setInstance(W *w) { s_instance = w; }

private:
    inline static QPointer<W> s_instance;
};

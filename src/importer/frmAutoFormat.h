#pragma once
// The template publisher "Copy to Server": puts a design of the older
// database opened on the upgrade window into the template library as a
// template of a printer series, new or replacing the one of that name.
// Reached only through the upgrade window's gate.
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QDialog>

class QComboBox;

class frmAutoFormat : public FormBase<QDialog>, public SingleInstance<frmAutoFormat>
{
    Q_OBJECT
public:
    static frmAutoFormat *instance();

private:
    frmAutoFormat();
    void load();
    void save(); // Command1

    QComboBox *m_design = nullptr;   // cmbBank
    QComboBox *m_series = nullptr;   // lstP
    QComboBox *m_template = nullptr; // cmbPBank
};

QWidget *OpenTemplatePublisherWindow(QWidget *owner, FormShow how);

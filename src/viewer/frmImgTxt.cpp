#include "frmImgTxt.h"

#include <QCloseEvent>
#include <QLabel>

#include "ScreenTwips.h"

frmImgTxt::frmImgTxt(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setupControls();
}

void frmImgTxt::setupControls()
{
    setWindowTitle(QStringLiteral("Vemo  ビューワ"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setGeometry(ScreenTwips::toPixels(1365, 5340, 4965, 3495));

    lblPath = new QLabel(this);
    lblPath->setObjectName(QStringLiteral("lblPath"));
    lblPath->setAccessibleName(QStringLiteral("ファイル名"));
    lblPath->setWordWrap(true);
    lblPath->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lblPath->setGeometry(ScreenTwips::toPixels(120, 120, 4605, 3000));
}

void frmImgTxt::ImageTextPrint(const QString &path)
{
    m_tag = path;
    lblPath->setText(path);
}

void frmImgTxt::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit unloaded();
}

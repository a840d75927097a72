#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The viewer window. For now it names the file it was asked to show.
class frmImgTxt : public QWidget {
    Q_OBJECT
public:
    explicit frmImgTxt(QWidget *parent = nullptr);

    // Shows the file at path; works while the window is closed, without
    // showing it.
    void ImageTextPrint(const QString &path);
    // The path last given to ImageTextPrint.
    const QString &Tag() const { return m_tag; }

signals:
    // The user closed the window.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setupControls();

    QLabel *lblPath = nullptr;
    QString m_tag;
};

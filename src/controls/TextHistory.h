#pragma once

#include <QObject>
#include <QStringList>

class QAbstractItemView;
class QAction;
class QCompleter;
class QLineEdit;
class QStringListModel;

// A text box's earlier texts as a drop-down: the newest first, at most the
// limit, none twice and none empty. Alt+Down (or F4) in the box or the arrow
// at its end shows them; the one taken replaces the box's text.
class TextHistory : public QObject {
    Q_OBJECT
public:
    TextHistory(QLineEdit &box, int limit);
    ~TextHistory() override;

    // Puts text first, dropping an older copy and what runs past the limit.
    void add(const QString &text);
    QStringList entries() const;
    // Replaces the entries; repeats, empty texts and what runs past the
    // limit are left out.
    void setEntries(const QStringList &entries);

    void showPopup();
    QAbstractItemView *popup() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void take(const QString &text);

    QLineEdit &m_box;
    const int m_limit;
    QStringListModel *m_model = nullptr;
    QCompleter *m_completer = nullptr;
    QAction *m_arrow = nullptr;
};

#pragma once

#include <QTimer>
#include <QWidget>

// Our stand-in for the shell's file-search clip: a magnifier circling over a
// sheet of paper, drawn frame by frame.
class SearchClip : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameCount = 16;

    explicit SearchClip(QWidget *parent);

    // repeat -1 loops for ever; last -1 means the clip's last frame.
    void play(int repeat, int first, int last);
    void stop();
    bool isPlaying() const { return m_timer.isActive(); }
    int currentFrame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void advance();

    QTimer m_timer;
    int m_frame = 0;
    int m_first = 0;
    int m_last = FrameCount - 1;
    int m_repeatsLeft = -1;
};

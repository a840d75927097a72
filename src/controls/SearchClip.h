#pragma once

#include <QTimer>
#include <QWidget>

// Our stand-in for the shell's file-search clip: a magnifier circling over a
// sheet of paper, drawn frame by frame on a timer of its own, so that it
// moves whenever the event loop runs, a walk's yields included.
class SearchClip : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameCount = 16;
    static constexpr int FrameIntervalMs = 100;
    static constexpr QSize ClipSize{72, 50};

    explicit SearchClip(QWidget *parent);

    // An open clip shows its first frame; a closed one shows nothing.
    void open();
    void close();
    bool isOpen() const { return m_open; }
    void setCentered(bool centered);

    // repeat -1 loops for ever, 0 shows the first frame only; last -1 means
    // the clip's last frame.
    void play(int repeat, int first, int last);
    // Halts on the frame it shows.
    void stop();
    bool isPlaying() const { return m_timer.isActive(); }
    int currentFrame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void advance();

    QTimer m_timer;
    bool m_open = false;
    bool m_centered = true;
    int m_frame = 0;
    int m_first = 0;
    int m_last = FrameCount - 1;
    int m_repeatsLeft = -1;
};

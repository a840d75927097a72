#pragma once

#include <deque>
#include <functional>
#include <optional>

#include "app/ExtractionQueue.h"

// What a click or a double-click does with its selected items, one step
// after another in list order: a step that waits for an extraction holds up
// those after it until its end has been reported, so that items still come
// in turn while the window answers input meanwhile.
class ResultSteps {
public:
    explicit ResultSteps(ExtractionQueue &queue) : m_queue(queue) {}
    ResultSteps(const ResultSteps &) = delete;
    ResultSteps &operator=(const ResultSteps &) = delete;

    // A step done on the window's thread when its turn comes.
    void add(std::function<void()> step);
    // A step whose job runs on the queue's thread; done follows on the window's.
    void add(ExtractionQueue::Job job, ExtractionQueue::Done done);
    // Runs the steps added, up to the first that must wait.
    void run();
    // Drops the steps not run yet, and the end of a job under way: it is
    // never reported. A job not started is taken back from the queue.
    void clear();

private:
    struct Step {
        std::function<void()> now;
        ExtractionQueue::Job job;
        ExtractionQueue::Done done;
    };

    ExtractionQueue &m_queue;
    std::deque<Step> m_steps;
    std::optional<quint64> m_waitingFor;
    quint64 m_generation = 0;
};

/*
 * Runs steps in the order added, pausing at each job until the queue reports its end, which
 * resumes the run.
 */
#include "app/ResultSteps.h"

void ResultSteps::add(std::function<void()> step)
{
    m_steps.push_back({std::move(step), {}, {}});
}

void ResultSteps::add(ExtractionQueue::Job job, ExtractionQueue::Done done)
{
    m_steps.push_back({{}, std::move(job), std::move(done)});
}

void ResultSteps::run()
{
    // clear() raises the count, so a loop or callback begun earlier sees the difference and stops
    // without touching newer steps.
    const quint64 generation = m_generation;
    while (!m_waitingFor && !m_steps.empty()) {
        // Taken off before it runs, as a step may itself add steps or clear them.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        if (step.job) {
            m_waitingFor = m_queue.enqueue(std::move(step.job), [this, generation, done = std::move(step.done)] {
                if (generation != m_generation)
                    return;
                // Reset before done, which may call run() itself.
                m_waitingFor.reset();
                if (done)
                    done();
                if (generation == m_generation)
                    run();
            });
            return;
        }
        step.now();
        // A step that ran the event loop (a message box) may have started a new run.
        if (generation != m_generation)
            return;
    }
}

void ResultSteps::clear()
{
    ++m_generation;
    m_steps.clear();
    if (m_waitingFor)
        m_queue.cancel(*m_waitingFor);
    m_waitingFor.reset();
}

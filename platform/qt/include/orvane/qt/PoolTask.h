#pragma once
#include <QThreadPool>

#include <functional>
#include <utility>

#include "orvane/qt/UiHandOver.h"

namespace orvane::qt {

// Runs `task` on Qt's global thread pool. Its captures travel as a queued call's do: the pool
// hands tasks to its threads inside Qt's own library, where a race checker cannot see the order,
// so the task publishes what it carries itself. The task must be copyable (the pool's own
// requirement). Any thread.
template <class F>
void startOnThreadPool(F task)
{
    QThreadPool::globalInstance()->start(std::function<void()>(detail::QueuedCall<F>(std::move(task))));
}

} // namespace orvane::qt

// The content build's jobs run side by side: each job makes files of its own (a model, a picture, the
// music) and shares nothing with the others, so the bytes made do not depend on how many run at once.
#pragma once

#include <functional>
#include <vector>

// `threads` as a setting gives it (ShowSettings::threads): 0 takes the machine's cores.
unsigned workerThreads(unsigned threads);

// Runs every job, in list order of starting, on up to `threads` workers, the calling thread one of them:
// a job that takes long goes first in the list. After a failure no further job starts; the first failure
// is rethrown once every running job has stopped.
void runJobs(const std::vector<std::function<void()>>& jobs, unsigned threads);

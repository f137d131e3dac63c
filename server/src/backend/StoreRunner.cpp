/*
 * Runs database jobs on threads of its own: several readers, each with its own connection, and one
 * writer. Read() and Write() queue a job, a loop takes it and runs its work in a transaction, and
 * its done callback then gets the Answer on that same thread. The writer gathers waiting jobs into
 * one transaction and runs them one by one if that fails. Start() must succeed before jobs are
 * served, and Stop() finishes the queued ones before the connections close.
 */
#include "StoreRunner.h"

#include "Schema.h"

#include <chrono>
#include <iostream>

namespace server::backend {

namespace {
// The most jobs one write transaction takes; what is left waits for the next round.
constexpr std::size_t kMaxBatch = 512;
constexpr std::int64_t kPurgeEveryMs = 60'000;
} // namespace

StoreRunner::StoreRunner(Opener opener, int readers, int maxQueue, BackendMetrics& metrics)
    : mOpener(std::move(opener)), mReaders(readers), mMaxQueue(maxQueue), mMetrics(metrics) {}

StoreRunner::~StoreRunner() { Stop(); }

std::int64_t StoreRunner::NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The writer creates and migrates the database before readers open it. Threads start only once all
// connections exist, so a failure leaves none to join, and mReaderDbs no longer grows while the
// loops hold references into it.
bool StoreRunner::Start(std::string& error) {
    try {
        mWriter = mOpener(true);
        if (!Migrate(*mWriter, SchemaSteps(), error)) return false;
        for (int i = 0; i < mReaders; ++i) mReaderDbs.push_back(mOpener(false));
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    mThreads.emplace_back([this] { WriterLoop(); });
    for (int i = 0; i < mReaders; ++i) mThreads.emplace_back([this, i] { ReaderLoop(i); });
    return true;
}

// The flag is set under each queue's mutex, so a thread about to wait cannot miss the wake-up. The
// loops return only on an empty queue, so join waits for the jobs already taken in. It must not be
// called from a done callback, which would make a thread join itself.
void StoreRunner::Stop() {
    for (Queue* q : {&mReads, &mWrites}) {
        std::lock_guard lock(q->mMutex);
        mStopping = true;
        q->mReady.notify_all();
    }
    for (auto& t : mThreads) t.join();
    mThreads.clear();
    mReaderDbs.clear();
    mWriter.reset();
}

bool StoreRunner::Push(Queue& q, Job job) {
    // One limit covers both queues. Counting first and undoing on refusal keeps simultaneous
    // callers within it: with a limit of 100, the caller that finds 99 gets in and the one that
    // finds 100 does not. On false, neither work nor done is called.
    if (mQueued.fetch_add(1, std::memory_order_relaxed) >= mMaxQueue) {
        mQueued.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    {
        std::lock_guard lock(q.mMutex);
        // Checked under the queue's mutex, so a job is either queued in time to be run or refused.
        if (mStopping) {
            mQueued.fetch_sub(1, std::memory_order_relaxed);
            return false;
        }
        q.mJobs.push_back(std::move(job));
    }
    mMetrics.mDbQueue.Add();
    q.mReady.notify_one();
    return true;
}

bool StoreRunner::Read(Work work, Done done) { return Push(mReads, Job{std::move(work), std::move(done)}); }
bool StoreRunner::Write(Work work, Done done) { return Push(mWrites, Job{std::move(work), std::move(done)}); }

void StoreRunner::Reopen(std::unique_ptr<SqlConnection>& db, bool writer) {
    try {
        // db changes only if the opener succeeds; otherwise the old connection stays, and the next
        // storage error tries again.
        db = mOpener(writer);
    } catch (const std::exception& e) {
        std::cerr << "tollaro-server: backend: cannot reopen the database: " << e.what() << "\n";
    }
}

// Only an exception rolls back. An error Answer that work returns is still committed, so work must
// throw to undo its changes.
Answer StoreRunner::RunAlone(SqlConnection& db, const Work& work, bool write) {
    AccountStore store(db);
    try {
        db.Begin(write);
        Answer a = work(store);
        db.Commit();
        return a;
    } catch (const std::exception& e) {
        db.Rollback();
        mMetrics.mDbErrors.Add();
        std::cerr << "tollaro-server: backend: database error: " << e.what() << "\n";
        return Error(ApiError::StorageError, "the player store is not available; try again", 1);
    }
}

void StoreRunner::ReaderLoop(int index) {
    // A reference to the slot, so Reopen() replaces the connection in place.
    std::unique_ptr<SqlConnection>& db = mReaderDbs[static_cast<std::size_t>(index)];
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mReads.mMutex);
            mReads.mReady.wait(lock, [&] { return mStopping || !mReads.mJobs.empty(); });
            // The wait ends with an empty queue only when stopping, so queued jobs are run first.
            if (mReads.mJobs.empty()) return;
            job = std::move(mReads.mJobs.front());
            mReads.mJobs.pop_front();
        }
        mQueued.fetch_sub(1, std::memory_order_relaxed);
        mMetrics.mDbQueue.Sub();
        Answer a = RunAlone(*db, job.mWork, false);
        // A storage error may mean a lost connection, so the next job gets a new one.
        if (a.mIsError && a.mError == ApiError::StorageError) Reopen(db, false);
        mMetrics.mDbReads.Add();
        job.mDone(std::move(a));
    }
}

void StoreRunner::WriterLoop() {
    std::int64_t lastPurge = 0;
    std::vector<Job> batch;
    std::vector<Answer> answers;
    for (;;) {
        batch.clear();
        {
            std::unique_lock lock(mWrites.mMutex);
            // The time limit wakes an idle writer for the purge; the batch is then empty.
            mWrites.mReady.wait_for(lock, std::chrono::milliseconds(kPurgeEveryMs), [&] { return mStopping || !mWrites.mJobs.empty(); });
            if (mStopping && mWrites.mJobs.empty()) return;
            // Waiting jobs share one commit: of 700, the first round takes 512 and the next 188.
            while (!mWrites.mJobs.empty() && batch.size() < kMaxBatch) {
                batch.push_back(std::move(mWrites.mJobs.front()));
                mWrites.mJobs.pop_front();
            }
        }
        mQueued.fetch_sub(static_cast<int>(batch.size()), std::memory_order_relaxed);
        mMetrics.mDbQueue.Sub(batch.size());

        std::int64_t now = NowMs();
        if (now - lastPurge >= kPurgeEveryMs) {
            lastPurge = now;
            // The purge has its own transaction, so its failure does not touch the batch.
            // lastPurge is already set, so a failed purge also waits a full interval.
            Answer purged = RunAlone(*mWriter, [&](AccountStore& s) {
                mMetrics.mSessionsPurged.Add(static_cast<std::uint64_t>(s.PurgeExpired(now, 10000)));
                return Ok("{}");
            }, true);
            if (purged.mIsError) Reopen(mWriter, true);
        }
        if (batch.empty()) continue;

        answers.clear();
        bool batchFailed = false;
        {
            // The store refers to *mWriter, so its scope ends before Reopen() can replace that
            // connection.
            AccountStore store(*mWriter);
            try {
                mWriter->Begin(true);
                // Jobs run in queue order, and each sees the changes of those before it. If one
                // throws, all are rolled back and run again below, so work must bear being called
                // twice.
                for (Job& job : batch) answers.push_back(job.mWork(store));
                mWriter->Commit();
                mMetrics.mDbBatches.Add();
            } catch (const std::exception& e) {
                mWriter->Rollback();
                batchFailed = true;
                std::cerr << "tollaro-server: backend: a batch of " << batch.size() << " writes failed (" << e.what()
                          << "); trying each alone\n";
            }
        }
        if (batchFailed) {
            // Answers from the failed batch describe changes that were undone; none has been sent
            // yet.
            answers.clear();
            bool anyFailed = false;
            for (Job& job : batch) {
                answers.push_back(RunAlone(*mWriter, job.mWork, true));
                mMetrics.mDbBatches.Add();
                anyFailed = anyFailed || (answers.back().mIsError && answers.back().mError == ApiError::StorageError);
            }
            if (anyFailed) Reopen(mWriter, true);
        }
        mMetrics.mDbWrites.Add(batch.size());
        // Callbacks run only after the commit or the lone retries, so no caller hears of success
        // for a write that could still be undone. answers[i] belongs to batch[i].
        for (std::size_t i = 0; i < batch.size(); ++i) batch[i].mDone(std::move(answers[i]));
    }
}

} // namespace server::backend

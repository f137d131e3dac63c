#pragma once
// The backend's database threads. Reads run on a pool of connections, each job in its own
// read transaction (one snapshot for all its statements). Writes go to one writer that commits
// whatever has queued up in one transaction, and only then answers each job: an answered write
// is on disk, and the commit's cost is shared by every job in the batch. A job whose batch failed
// is tried again alone, so one bad job cannot fail its neighbours.
//
// Jobs are run again after a failed batch, so they must not change anything outside the
// database before they are answered.
#include "AccountStore.h"
#include "Answer.h"
#include "BackendMetrics.h"
#include "SqlConnection.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace server::backend {

class StoreRunner {
public:
    using Work = std::function<Answer(AccountStore&)>;
    using Done = std::function<void(Answer)>;
    using Opener = std::function<std::unique_ptr<SqlConnection>(bool writer)>;

    StoreRunner(Opener opener, int readers, int maxQueue, BackendMetrics& metrics);
    ~StoreRunner();
    StoreRunner(const StoreRunner&) = delete;
    StoreRunner& operator=(const StoreRunner&) = delete;

    // Opens the connections and brings the schema up to date; false with a message.
    bool Start(std::string& error);
    // Finishes the queued jobs, then joins the threads.
    void Stop();

    // False when the queue is full (the job is not taken).
    bool Read(Work work, Done done);
    bool Write(Work work, Done done);

    // Time-stamps used by the jobs, in milliseconds since the epoch.
    static std::int64_t NowMs();

private:
    struct Job {
        Work mWork;
        Done mDone;
    };
    struct Queue {
        std::mutex mMutex;
        std::condition_variable mReady;
        std::deque<Job> mJobs;
    };
    bool Push(Queue& q, Job job);
    void ReaderLoop(int index);
    void WriterLoop();
    Answer RunAlone(SqlConnection& db, const Work& work, bool write);
    void Reopen(std::unique_ptr<SqlConnection>& db, bool writer);

    Opener mOpener;
    int mReaders;
    int mMaxQueue;
    BackendMetrics& mMetrics;
    std::atomic<int> mQueued{0};
    std::atomic<bool> mStopping{false};
    Queue mReads;
    Queue mWrites;
    std::unique_ptr<SqlConnection> mWriter;
    std::vector<std::unique_ptr<SqlConnection>> mReaderDbs;
    std::vector<std::thread> mThreads;
};

} // namespace server::backend

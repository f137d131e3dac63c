#pragma once
// Fails the test when a completion callback is invoked other than exactly once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class Completion {
public:
    explicit Completion(std::string what = "completion") : mWhat(std::move(what)), mCount(std::make_shared<int>(0)) {}
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;
    ~Completion() {
        if (mChecked) return;
        EXPECT_EQ(*mCount, 1) << mWhat << " was invoked " << *mCount << " times";
    }

    std::function<void()> Callback() {
        auto count = mCount;
        return [count] { ++*count; };
    }
    int Count() const { return *mCount; }
    // Checks now (the destructor then checks nothing).
    void ExpectOnce() {
        mChecked = true;
        EXPECT_EQ(*mCount, 1) << mWhat << " was invoked " << *mCount << " times";
    }

private:
    std::string mWhat;
    std::shared_ptr<int> mCount;
    bool mChecked = false;
};

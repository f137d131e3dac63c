/*
 * Puts a small lambda, a large one and a wrapped std::function through the same moves, calls and
 * resets, and counts the owners of a shared token to see that captures are neither leaked nor
 * released twice. A second test checks which sources give an empty function.
 */
#include "platform/InlineFunction.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace {

using platform::InlineFunction;

TEST(InlineFunction, CallsMovesAndReleasesSmallAndLargeCallablesAlike) {
    // A small capture stays inside; a large one goes to the heap; both behave the same.
    auto token = std::make_shared<int>(0);
    std::array<char, 200> big{};
    big[0] = 'x';
    std::vector<InlineFunction<int(int)>> fns;
    fns.emplace_back([token](int v) { return v + 1 + *token; });
    fns.emplace_back([token, big](int v) { return v + big[0] + *token; });
    fns.emplace_back(std::function<int(int)>([token](int v) { return v * 2; }));
    // Each is called with 10 while the token holds 0: 10 + 1, 10 + 'x' and 10 * 2.
    const std::array<int, 3> expected = {11, 10 + 'x', 20};
    for (std::size_t i = 0; i < fns.size(); ++i) {
        ASSERT_TRUE(fns[i]) << i;
        InlineFunction<int(int)> moved = std::move(fns[i]);
        EXPECT_FALSE(fns[i]) << i << ": a moved-from function is empty";
        EXPECT_EQ(moved(10), expected[i]) << i;
        fns[i] = std::move(moved);
        EXPECT_EQ(fns[i](10), expected[i]) << i;
    }
    // The local token and one capture in each of the three functions; a move that left a copy
    // behind would make it more.
    EXPECT_EQ(token.use_count(), 4);
    fns[0] = nullptr;
    EXPECT_FALSE(fns[0]);
    fns.clear();
    EXPECT_EQ(token.use_count(), 1) << "every capture released once";
}

TEST(InlineFunction, EmptyStdFunctionsAndNullPointersStayEmpty) {
    EXPECT_FALSE(InlineFunction<void()>(std::function<void()>()));
    void (*none)() = nullptr;
    EXPECT_FALSE(InlineFunction<void()>(none));
    EXPECT_FALSE(InlineFunction<void()>{});
    EXPECT_TRUE(InlineFunction<void()>([] {}));
    std::string seen;
    InlineFunction<void(const std::string&)> f = [&seen](const std::string& s) { seen = s; };
    f("hop");
    EXPECT_EQ(seen, "hop");
}

} // namespace

/*
 * Erases the type of a callable by keeping it in a fixed buffer next to a pointer to a table of
 * call, move and destroy functions made for the stored type. The constructor decides whether the
 * buffer holds the callable itself or a Boxed pointer to it, and later operations go through the
 * table without knowing which. A null table pointer means empty, and the buffer then holds no
 * object.
 */
#pragma once
// A move-only callable kept inside the object when it is small, so making one allocates nothing;
// a larger one goes to the heap as std::function's would. The frame loop makes thousands of them
// a second (every tween's step and completion). An empty std::function or null pointer given to
// it leaves it empty.
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace platform {

template <class Sig, std::size_t Capacity = 48>
class InlineFunction;

template <class R, class... A, std::size_t Capacity>
class InlineFunction<R(A...), Capacity> {
public:
    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, A...>>>
    InlineFunction(F&& f) {
        if constexpr (IsStdFunction<D>::value || std::is_pointer_v<D>) {
            if (!f) return;
        }
        // Moving the wrapper is noexcept, so a type whose own move may throw is boxed even when it
        // is small, and then only a pointer moves. With the default capacity, a lambda holding 64
        // bytes of captures is boxed for its size.
        if constexpr (sizeof(D) <= Capacity && alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>) {
            ::new (static_cast<void*>(mBuffer)) D(std::forward<F>(f));
            mOps = &kOps<D>;
        } else {
            ::new (static_cast<void*>(mBuffer)) Boxed<D>{std::make_unique<D>(std::forward<F>(f))};
            mOps = &kOps<Boxed<D>>;
        }
    }
    InlineFunction(InlineFunction&& other) noexcept { Take(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            Take(other);
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    explicit operator bool() const noexcept { return mOps != nullptr; }
    // Must not be called while empty, since mOps is null then; test with operator bool first.
    R operator()(A... args) { return mOps->mCall(mBuffer, std::forward<A>(args)...); }

private:
    template <class T>
    struct IsStdFunction : std::false_type {};
    template <class S>
    struct IsStdFunction<std::function<S>> : std::true_type {};

    template <class D>
    struct Boxed {
        std::unique_ptr<D> mFn;
        R operator()(A... args) { return (*mFn)(std::forward<A>(args)...); }
    };

    struct Ops {
        R (*mCall)(void*, A&&...);
        void (*mMove)(void* from, void* to) noexcept; // into `to`, leaving `from` destroyed
        void (*mDestroy)(void*) noexcept;
    };
    template <class D>
    static constexpr Ops kOps = {
        [](void* p, A&&... args) -> R { return (*static_cast<D*>(p))(std::forward<A>(args)...); },
        [](void* from, void* to) noexcept {
            ::new (to) D(std::move(*static_cast<D*>(from)));
            // The source is destroyed here because Take then clears its table, and its own
            // destructor does nothing.
            static_cast<D*>(from)->~D();
        },
        [](void* p) noexcept { static_cast<D*>(p)->~D(); },
    };

    // Expects this object to be empty: the buffer is overwritten without destroying what it held.
    void Take(InlineFunction& other) noexcept {
        if (!other.mOps) return;
        other.mOps->mMove(other.mBuffer, mBuffer);
        mOps = other.mOps;
        other.mOps = nullptr;
    }
    void Reset() noexcept {
        if (!mOps) return;
        const Ops* ops = mOps;
        // Cleared before the destroy call, so a destructor that reaches back to this wrapper finds
        // it empty.
        mOps = nullptr;
        ops->mDestroy(mBuffer);
    }

    alignas(std::max_align_t) unsigned char mBuffer[Capacity];
    const Ops* mOps = nullptr;
};

} // namespace platform

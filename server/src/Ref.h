#pragma once
// A single-threaded intrusive reference: objects that never leave their room thread (connections,
// output frames) are counted without atomic operations.
#include <utility>

namespace server {

template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : mP(p) { if (mP) ++mP->mRefs; }
    Ref(const Ref& o) : mP(o.mP) { if (mP) ++mP->mRefs; }
    Ref(Ref&& o) noexcept : mP(std::exchange(o.mP, nullptr)) {}
    Ref& operator=(Ref o) noexcept { std::swap(mP, o.mP); return *this; }
    ~Ref() { if (mP && --mP->mRefs == 0) delete mP; }
    T* get() const { return mP; }
    T* operator->() const { return mP; }
    T& operator*() const { return *mP; }
    explicit operator bool() const { return mP != nullptr; }

private:
    T* mP = nullptr;
};

template <class T, class... A>
Ref<T> MakeRef(A&&... a) { return Ref<T>(new T(std::forward<A>(a)...)); } // counted from birth

} // namespace server

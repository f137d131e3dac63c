#pragma once
// A field of a controller that is an entry of the match state, for controllers made before
// they know their entry (a deed learns its square when the board links it). Until it is bound
// it holds a value of its own; once bound, reads and writes reach the entry. `Stored` is the
// entry's type when the controller names the value another way (a mortgage flag read as a
// card state).
namespace Quarn::Vexil::Tollaro {

template <class T, class Stored = T>
class StoreRef {
public:
    StoreRef() = default;
    explicit StoreRef(T value) : mOwn(static_cast<Stored>(value)) {}
    StoreRef(const StoreRef&) = delete;
    StoreRef& operator=(const StoreRef& other) { return *this = static_cast<T>(other); }

    void Bind(Stored& entry) { mAt = &entry; }

    operator T() const { return static_cast<T>(*mAt); }
    StoreRef& operator=(T value) {
        *mAt = static_cast<Stored>(value);
        return *this;
    }

private:
    Stored mOwn{};
    Stored* mAt = &mOwn;
};

} // namespace Quarn::Vexil::Tollaro

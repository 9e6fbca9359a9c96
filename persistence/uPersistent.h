#pragma once

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

// Base of every class whose properties the project or settings file keeps (instruments,
// ports, sheets, settings holders). Section entries hold getters and setters that act on a
// TPersistent*; each binding casts it back to the class that declared the accessor.
class TPersistent {
public:
    virtual ~TPersistent() = default;
};

namespace flbinding {

template <class From, class To>
concept BraceConvertible = requires {
    To{std::declval<From>()};
};

template <class From, class To>
concept EnumIndex = (std::is_enum_v<std::remove_cvref_t<From>> && std::is_integral_v<To>) ||
                    (std::is_integral_v<std::remove_cvref_t<From>> && std::is_enum_v<To>);

// A value of type From may be handed to an accessor of type To without narrowing; enums pass
// to and from integers (list indexes of enumeration keys).
template <class From, class To>
concept Transferable = BraceConvertible<From, To> || EnumIndex<From, To>;

// Calls a member function through a pointer to it. The pointer may name a member of a second
// base, converted to the derived class (the web visualisation port binds its settings so);
// GCC's vptr check takes that well-defined call for one on an object of the wrong type.
template <class C, class M, class... A>
__attribute__((no_sanitize("vptr"))) decltype(auto) CallMember(C& c, M member, A&&... args) {
    return (c.*member)(std::forward<A>(args)...);
}

template <class To, class From> decltype(auto) Transfer(From&& value) {
    using F = std::remove_cvref_t<From>;
    if constexpr (std::is_same_v<F, To>)
        return std::forward<From>(value);
    else if constexpr (std::is_enum_v<F> || std::is_enum_v<To>)
        return static_cast<To>(value);
    else
        return To{std::forward<From>(value)};
}

template <class C>
concept PersistentClass = std::derived_from<C, TPersistent>;

// A getter result R that gives a T.
template <class R, class T>
concept GetterResult = Transferable<R, T>;

// A setter parameter P that takes a T.
template <class P, class T>
concept SetterParameter = Transferable<const T&, std::remove_cvref_t<P>>;

// A data member of type F that both gives and takes a T.
template <class F, class T>
concept FieldFor = std::is_object_v<F> && Transferable<const F&, T> && Transferable<const T&, F>;

} // namespace flbinding

// Reads a value of type T from a persistent object. Made from a member function
// (R C::Get() const, or non-const) or a data member (T C::*). Calling it on an object that
// is not a C reads nothing and returns false.
template <class T> class TFLGetter {
public:
    TFLGetter() = default;

    template <flbinding::PersistentClass C, flbinding::GetterResult<T> R, bool NoExcept>
    TFLGetter(R (C::*get)() const noexcept(NoExcept))
        : call(Bind<C>([get](C& c) -> decltype(auto) { return flbinding::CallMember(c, get); })) {}

    template <flbinding::PersistentClass C, flbinding::GetterResult<T> R, bool NoExcept>
    TFLGetter(R (C::*get)() noexcept(NoExcept))
        : call(Bind<C>([get](C& c) -> decltype(auto) { return flbinding::CallMember(c, get); })) {}

    template <flbinding::PersistentClass C, flbinding::FieldFor<T> F>
    TFLGetter(F C::*field) : call(Bind<C>([field](C& c) -> const F& { return c.*field; })) {}

    bool operator()(TPersistent* object, T& out) const { return object && call && call(*object, out); }
    explicit operator bool() const { return bool(call); }

private:
    template <class C, class G> static std::function<bool(TPersistent&, T&)> Bind(G get) {
        return [get](TPersistent& object, T& out) {
            C* c = dynamic_cast<C*>(&object);
            if (!c) return false;
            out = flbinding::Transfer<T>(get(*c));
            return true;
        };
    }

    std::function<bool(TPersistent&, T&)> call;
};

// Hands a value of type T to a persistent object. Made from a member function taking one
// argument (any return type is ignored) or a data member. Calling it on an object that is
// not a C changes nothing and returns false.
template <class T> class TFLSetter {
public:
    TFLSetter() = default;

    template <flbinding::PersistentClass C, class R, flbinding::SetterParameter<T> P, bool NoExcept>
    TFLSetter(R (C::*set)(P) noexcept(NoExcept))
        : call(Bind<C>([set](C& c, const T& v) {
              flbinding::CallMember(c, set, flbinding::Transfer<std::remove_cvref_t<P>>(v));
          })) {}

    template <flbinding::PersistentClass C, flbinding::FieldFor<T> F>
    TFLSetter(F C::*field)
        : call(Bind<C>([field](C& c, const T& v) { c.*field = flbinding::Transfer<F>(v); })) {}

    bool operator()(TPersistent* object, const T& value) const {
        return object && call && call(*object, value);
    }
    explicit operator bool() const { return bool(call); }

private:
    template <class C, class S> static std::function<bool(TPersistent&, const T&)> Bind(S set) {
        return [set](TPersistent& object, const T& value) {
            C* c = dynamic_cast<C*>(&object);
            if (!c) return false;
            set(*c, value);
            return true;
        };
    }

    std::function<bool(TPersistent&, const T&)> call;
};

// A value with one writing thread at a time and readers on any thread.
//
// The search thread bumps its counters and the console thread shows them
// while the search runs; a relaxed atomic load and store make that free of
// data races without the locked read-modify-write that fetch_add would cost
// on every node. Increments are therefore only safe while a single thread
// writes the value, which is how every user of this type works.
#pragma once

#include <atomic>

template <class T> class Relaxed {
  public:
    constexpr Relaxed(T initial = T()) : value_(initial) {}
    Relaxed(const Relaxed &) = delete;
    Relaxed &operator=(const Relaxed &other) {
        store(other.load());
        return *this;
    }

    T load() const { return value_.load(std::memory_order_relaxed); }
    void store(T v) { value_.store(v, std::memory_order_relaxed); }

    operator T() const { return load(); }
    Relaxed &operator=(T v) {
        store(v);
        return *this;
    }
    Relaxed &operator+=(T n) {
        store(load() + n);
        return *this;
    }
    Relaxed &operator-=(T n) {
        store(load() - n);
        return *this;
    }
    Relaxed &operator++() { return *this += T(1); }
    T operator++(int) {
        T old = load();
        store(old + T(1));
        return old;
    }

  private:
    std::atomic<T> value_;
};

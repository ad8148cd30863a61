/*
 * Supplies the current local date and time, either from the system clock or from a replaceable
 * clock function. The replacement is kept in a static guarded by a mutex, and SetClock swaps it.
 * ScopedClock pins the clock to one fixed value for its lifetime.
 */
#include "platform/os/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace os {

namespace {

rtl::TDateTime SystemNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Milliseconds come from the same instant as t, taken modulo 1000; for example, 1712345678234
    // ms gives 234.
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    // tm_sec is clamped because it can be 60 during a leap second.
    return rtl::EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           rtl::EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), ms);
}

std::mutex& ClockMutex() {
    static std::mutex m;
    return m;
}

std::function<rtl::TDateTime()>& CurrentClock() {
    static std::function<rtl::TDateTime()> clock;
    return clock;
}

}  // namespace

rtl::TDateTime Now() {
    std::function<rtl::TDateTime()> clock;
    {
        std::lock_guard lock(ClockMutex());
        // The clock is copied under the lock and called after the lock is released, so a clock
        // that takes long or calls SetClock does not block or deadlock.
        clock = CurrentClock();
    }
    return clock ? clock() : SystemNow();
}

// std::trunc keeps only the whole-day part, which drops the time of day.
rtl::TDateTime Date() { return std::trunc(Now()); }

void SetClock(std::function<rtl::TDateTime()> clock) {
    std::lock_guard lock(ClockMutex());
    CurrentClock() = std::move(clock);
}

ScopedClock::ScopedClock(rtl::TDateTime fixed) {
    SetClock([fixed] { return fixed; });
}

// The destructor resets to the system clock, not to whatever clock was set before, so nesting one
// ScopedClock inside another does not restore the outer one.
ScopedClock::~ScopedClock() { SetClock({}); }

}  // namespace os

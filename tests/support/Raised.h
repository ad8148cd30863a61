// What a call raises, for the tests of refusals and failures.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace kpatest {

// The exception of class E that `call` raises; nothing, and a test failure, when it raises none.
template <class E, class F>
std::optional<E> Caught(F&& call) {
    try {
        call();
    } catch (const E& e) {
        return e;
    }
    ADD_FAILURE() << "no exception";
    return std::nullopt;
}

// The message of the exception of class E that `call` raises; `none` when it raises none. Other
// exceptions go on.
template <class E = std::exception, class F>
std::string MessageOf(F&& call, const std::string& none = "(no exception)") {
    try {
        call();
    } catch (const E& e) {
        return e.what();
    }
    return none;
}

}  // namespace kpatest

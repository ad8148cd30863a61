/*
 * Shows a message through a replaceable handler kept in a static guarded by a mutex. Without a
 * handler, the message goes to stderr and, when stdin is a terminal, waits for Enter.
 */
#include "platform/os/MessageBox.h"

#include <unistd.h>

#include <iostream>
#include <mutex>
#include <string>

namespace os {

namespace {
std::mutex& HandlerMutex() {
    static std::mutex m;
    return m;
}
std::function<void(const std::string&)>& Handler() {
    static std::function<void(const std::string&)> h;
    return h;
}
}  // namespace

void ShowMessage(const std::string& text) {
    std::function<void(const std::string&)> h;
    {
        std::lock_guard lock(HandlerMutex());
        // The handler is copied under the lock and called outside it, so a handler may call
        // SetMessageHandler without deadlocking.
        h = Handler();
    }
    if (h) {
        h(text);
        return;
    }
    std::cerr << text << std::endl;
    // When stdin is not a terminal, nothing waits, so runs without a user do not block.
    if (isatty(STDIN_FILENO)) {
        std::cerr << "[OK: press Enter]" << std::flush;
        std::string line;
        std::getline(std::cin, line);
    }
}

void SetMessageHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(HandlerMutex());
    Handler() = std::move(handler);
}

}  // namespace os

// Controls for a test, owned by one panel without a parent and freed with it at the end.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/ExtCtrls.h"

namespace kpatest {

class OwnedControls : public ::testing::Test {
protected:
    ui::TPanel* root = nullptr;
    // What the handlers of Logger wrote, in order.
    std::vector<std::string> log;
    void SetUp() override { root = new ui::TPanel(nullptr); }
    void TearDown() override { root->Free(); }
    template <typename T>
    T* Make(ui::TWinControl* parent, const char* name = nullptr) {
        T* c = new T(root);
        if (name) c->SetName(name);
        if (parent) c->SetParent(parent);
        return c;
    }
    // A handler that writes `what` to the log.
    rtl::TNotifyEvent Logger(const std::string& what) {
        return rtl::TNotifyEvent::Lambda([this, what](rtl::TObject*) { log.push_back(what); });
    }
};

}  // namespace kpatest
